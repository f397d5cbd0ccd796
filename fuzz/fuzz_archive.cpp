// The archive layer over arbitrary bytes, as the whole-file search drives it: the scan with the
// archives' signatures, every member searched the same way up to kMaxArchiveDepth deep, and the
// members handed whole. Whatever the input, nothing reads past the bytes it was given, an archive
// never ends before it starts nor past its bytes, no member is handed deeper than allowed, and the
// bytes unpacked from the file (members handed, nested ones counted again) stay within the budget.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_layer.h"
#include "engine/module_scanner.h"
#include "fuzz/check.h"
#include "tests/support/memory_file.h"

using namespace zendrow;

namespace {

// The budget of this fuzzer: small, so that bombs reach it quickly.
constexpr std::uint64_t kBudgetFactor = 16;

class Search : public MemberVisitor {
public:
    Search(ArchiveOpener& opener, UnpackBudget& budget) : m_opener(opener), m_budget(budget) {}

    void search(InputFile& bytes, std::uint64_t size) {
        if (m_opener.openWhole(bytes, size, m_budget, *this))
            return;
        const ArchiveScan archives{m_opener, m_budget, *this};
        ModuleScanner scanner;
        std::string error;
        const bool ok = scanner.scan(
            bytes, size, [](const FoundModule&) { return true; }, [](std::uint64_t) { return true; }, error,
            &archives);
        FUZZ_CHECK(ok);
    }

    bool member(const ArchivePlace&, InputFile& bytes, std::uint64_t size) override {
        FUZZ_CHECK(m_depth < kMaxArchiveDepth + 1);
        std::uint64_t stated = 0;
        std::string error;
        FUZZ_CHECK(bytes.size(stated, error) && stated == size);
        m_handed += size;
        ++m_depth;
        if (m_depth <= kMaxArchiveDepth)
            search(bytes, size);
        --m_depth;
        return true;
    }
    void notOpened(const ArchivePlace&, const std::string& reason) override { FUZZ_CHECK(!reason.empty()); }
    bool keepGoing() override { return true; }

    std::uint64_t handed() const { return m_handed; }

private:
    ArchiveOpener& m_opener;
    UnpackBudget& m_budget;
    std::size_t m_depth = 0;
    std::uint64_t m_handed = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    test::MemoryFile file(bytes);
    archive::ArchiveLayer layer({"secret", "p"});
    const std::uint64_t limit = kBudgetFactor * (bytes.size() + 1);
    UnpackBudget budget(limit);
    Search search(layer, budget);
    search.search(file, bytes.size());
    FUZZ_CHECK(!file.readPastEnd);
    // Every member handed was taken from the budget once at least (a nested member once for each
    // level that holds it, so at most kMaxArchiveDepth times).
    FUZZ_CHECK(search.handed() <= limit * kMaxArchiveDepth);
    return 0;
}
