#include "engine/module_scanner.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/formats/byte_source.h"
#include "engine/formats/module_formats.h"
#include "engine/signature_search.h"

namespace zendrow {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20; // module starts looked at per read
constexpr std::uint64_t kProgressStep = std::uint64_t{8} << 20;
/// What handling one candidate costs beyond its reads.
constexpr std::uint64_t kStepsPerCandidate = 32;

/// Where one signature of the search leads: a format and its place in the module, or an archive.
struct SignatureOrigin {
    ModuleKind kind;
    std::uint16_t offset;
    std::uint8_t variant;
    bool archive;                   ///< an archive opener's signature rather than a module's
    std::uint16_t archiveSignature; ///< with archive: its index in the opener's signatures
};

/// The search for every signature of the table, and for an archive opener's when there is one;
/// made once for each set.
class FormatSearch {
public:
    explicit FormatSearch(std::span<const ArchiveSignature> archives) : m_search(signatureBytes(archives)) {
        for (std::size_t i = 0; i < kModuleFormats.size(); ++i)
            for (const Signature& signature : kModuleFormats[i].get().signatures)
                m_origins.push_back({moduleKindAt(i), signature.offset, signature.variant, false, 0});
        for (std::size_t i = 0; i < archives.size(); ++i)
            m_origins.push_back({ModuleKind::IT, archives[i].offset, 0, true, static_cast<std::uint16_t>(i)});
    }

    const SignatureSearch& search() const { return m_search; }
    const SignatureOrigin& origin(std::uint16_t signature) const { return m_origins[signature]; }

private:
    static std::vector<std::string_view> signatureBytes(std::span<const ArchiveSignature> archives) {
        std::vector<std::string_view> bytes;
        for (const ModuleFormat& format : kModuleFormats)
            for (const Signature& signature : format.signatures)
                bytes.push_back(signature.bytes);
        for (const ArchiveSignature& signature : archives)
            bytes.push_back(signature.bytes);
        return bytes;
    }

    SignatureSearch m_search;
    std::vector<SignatureOrigin> m_origins;
};

/// The search for the table's signatures and those of archives: an opener's list stays the same
/// for its life, so each list is made into a search once, the first time it is met.
const FormatSearch& formatSearch(std::span<const ArchiveSignature> archives) {
    static std::mutex mutex;
    static std::map<std::pair<const void*, std::size_t>, std::unique_ptr<FormatSearch>> searches;
    const std::lock_guard lock(mutex);
    std::unique_ptr<FormatSearch>& search = searches[{archives.data(), archives.size()}];
    if (!search)
        search = std::make_unique<FormatSearch>(archives);
    return *search;
}

/// A candidate: where its module would start, relative to the chunk, and which signature marks it.
struct Candidate {
    std::uint32_t start = 0;
    ModuleKind kind = ModuleKind::IT;
    bool archive = false;
    std::uint16_t signature = 0;
};

} // namespace

bool ModuleScanner::scan(InputFile& file, std::uint64_t fileSize,
                         const std::function<bool(const FoundModule&)>& onModule,
                         const std::function<bool(std::uint64_t scanned)>& onProgress, std::string& error,
                         const ArchiveScan* archives) {
    const FormatSearch& search =
        formatSearch(archives ? archives->opener.signatures() : std::span<const ArchiveSignature>());
    ByteSource source(file, fileSize, error);
    m_steps = 0;
    // A small file needs no more than its own size.
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk + signatureReach(), fileSize)));
    std::vector<SignatureHit> hits;
    std::vector<Candidate> candidates;
    std::uint64_t chunkStart = 0;
    std::uint64_t resumeAt = 0; // the end of the last accepted module: nothing starts before it
    std::uint64_t nextProgress = kProgressStep;
    FoundModule found;

    while (chunkStart < fileSize) {
        const std::size_t starts = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, fileSize - chunkStart));
        const std::size_t filled =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), fileSize - chunkStart));
        source.setWindow(nullptr, 0, 0);
        if (!source.readFully(chunkStart, buffer.data(), filled))
            return false;
        source.setWindow(buffer.data(), chunkStart, filled);

        hits.clear();
        search.search().find({buffer.data(), filled}, hits);
        candidates.clear();
        for (const SignatureHit& hit : hits) {
            const SignatureOrigin& origin = search.origin(hit.signature);
            if (hit.position < origin.offset)
                continue; // the module would start before the chunk: the chunk before had it
            const std::uint32_t start = hit.position - origin.offset;
            if (start >= starts)
                continue; // the next chunk's candidate
            candidates.push_back({start, origin.kind, origin.archive, hit.signature});
        }
        // Order by start, then modules in the table's order, then archives. The hits come in the
        // order of their signatures' places, so the candidates of a chunk where one signature
        // repeats (the costliest chunks) are in order already.
        const auto before = [](const Candidate& a, const Candidate& b) {
            if (a.start != b.start)
                return a.start < b.start;
            if (a.archive != b.archive)
                return b.archive;
            return a.archive ? a.signature < b.signature : a.kind < b.kind;
        };
        if (!std::is_sorted(candidates.begin(), candidates.end(), before))
            std::sort(candidates.begin(), candidates.end(), before);

        // The checks may take kStepsPerByte steps for each byte up to the end of this chunk.
        const std::uint64_t allowed = kStepsUpFront + kStepsPerByte * (chunkStart + filled);
        for (const Candidate& candidate : candidates) {
            const std::uint64_t start = chunkStart + candidate.start;
            if (start < resumeAt)
                continue; // inside an accepted module: a sample can hold any bytes
            if (candidate.archive) {
                const std::optional<std::uint64_t> end = archives->opener.open(
                    file, fileSize, start, search.origin(candidate.signature).archiveSignature,
                    {buffer.data() + candidate.start, filled - candidate.start}, archives->budget, archives->visitor);
                if (!archives->visitor.keepGoing())
                    return true;
                if (end && *end > start)
                    resumeAt = std::min(*end, fileSize);
                continue;
            }
            source.beginCandidate(allowed > source.steps() ? allowed - source.steps() : 0);
            if (!source.charge(kStepsPerCandidate))
                continue;
            const ModuleFormat& format = moduleFormat(candidate.kind);
            const Verdict verdict = format.check(source, start, search.origin(candidate.signature).variant, found);
            m_steps = source.steps();
            if (verdict == Verdict::Failed)
                return false;
            if (verdict != Verdict::Module)
                continue;
            found.kind = candidate.kind;
            resumeAt = found.offset + found.length;
            if (!onModule(found))
                return true;
        }

        chunkStart = std::max(chunkStart + starts, resumeAt);
        if (chunkStart >= nextProgress && chunkStart < fileSize) {
            if (!onProgress(chunkStart))
                return true;
            nextProgress = chunkStart + kProgressStep;
        }
    }
    m_steps = source.steps();
    onProgress(fileSize);
    return true;
}

} // namespace zendrow
