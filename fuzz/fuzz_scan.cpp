// Scan mode over arbitrary bytes. Whatever the input, the scan reads only inside the file, in
// bounded reads, and reports modules in order of their starts, each inside the file, none
// overlapping another, each starting with its kind's signature, with a title that fits its field;
// and the checks' work stays within the scanner's bound for the file's size.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/formats/module_formats.h"
#include "engine/module_scanner.h"
#include "fuzz/check.h"
#include "tests/support/memory_file.h"

using namespace zendrow;

namespace {

constexpr std::uint64_t kLargestRead = 2u << 20;

/// One of the signatures of the module's format lies in its place.
bool startsWithSignature(const std::string& file, const FoundModule& module) {
    for (const Signature& signature : moduleFormat(module.kind).signatures) {
        const std::uint64_t at = module.offset + signature.offset;
        if (at + signature.bytes.size() <= file.size() &&
            file.compare(static_cast<std::size_t>(at), signature.bytes.size(), signature.bytes) == 0)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    test::MemoryFile file(bytes);
    std::vector<FoundModule> found;
    std::uint64_t lastProgress = 0;
    std::string error;
    ModuleScanner scanner;
    const bool ok = scanner.scan(
        file, bytes.size(),
        [&](const FoundModule& module) {
            found.push_back(module);
            return true;
        },
        [&](std::uint64_t scanned) {
            FUZZ_CHECK(scanned >= lastProgress && scanned <= bytes.size());
            lastProgress = scanned;
            return true;
        },
        error);
    FUZZ_CHECK(ok);
    // The checks' work is bounded by the file's size, whatever the bytes.
    FUZZ_CHECK(scanner.steps() <= ModuleScanner::kStepsUpFront + ModuleScanner::kStepsPerByte * bytes.size());
    FUZZ_CHECK(!file.readPastEnd);
    FUZZ_CHECK(file.largestRead <= kLargestRead);

    std::uint64_t end = 0;
    for (const FoundModule& module : found) {
        FUZZ_CHECK(module.offset >= end); // in order, never overlapping
        FUZZ_CHECK(module.length > 0);
        FUZZ_CHECK(module.length <= bytes.size() && module.offset <= bytes.size() - module.length);
        // Bytes are missing only from a module that runs to the end of the file.
        FUZZ_CHECK(module.missing == 0 || module.offset + module.length == bytes.size());
        FUZZ_CHECK(startsWithSignature(bytes, module));
        FUZZ_CHECK(module.title.size() <= moduleFormat(module.kind).titleWidth);
        FUZZ_CHECK(module.title.find('\0') == std::string::npos);
        FUZZ_CHECK(module.title.empty() || module.title.back() != ' ');
        end = module.offset + module.length;
    }
    return 0;
}
