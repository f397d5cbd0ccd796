#include "engine/file_reader.h"

#include <optional>

#include "engine/failure_reasons.h"
#include "engine/module_locator.h"
#include "engine/module_scanner.h"
#include "engine/output_naming.h"

namespace zendrow {

std::unique_ptr<InputFile> openItem(FileSystem& fs, const RunItem& item, FileResult& result) {
    result.itemName = item.name;
    result.sourcePath = joinPath(item.folder, item.name);
    std::string error;
    std::unique_ptr<InputFile> source = fs.openForReading(result.sourcePath, error);
    if (!source) {
        result.outcome = FileResult::Outcome::Failed;
        result.reason = reasonText(kCannotOpen, {error});
    }
    return source;
}

ReadEnd FileReader::read(std::span<std::uint8_t> head) {
    if (m_settings.search == SearchMode::WholeFile)
        return readWholeFile();
    return readFileStart(head);
}

// The default search: one IT or S3M module in the file's head, running to the end of the file.
ReadEnd FileReader::readFileStart(std::span<std::uint8_t> head) {
    std::string error;
    const std::int64_t got = m_source.readAt(0, head, error);
    if (got < 0)
        return {false, reasonText(kCannotRead, {error})};
    const auto window = head.first(static_cast<std::size_t>(got));
    const LocateResult located = locateModule(window);
    if (!located.found || (m_settings.chosen && !m_settings.chosen->contains(m_itemName, {}, located.start)))
        return {};
    std::uint64_t size = 0;
    const bool measured = m_source.size(size, error);
    const std::uint64_t length = measured && size >= located.start ? size - located.start : 0;
    // The copy runs to the end of the file as measured here: measuring it again tells nothing new.
    const ModuleFound found{{located.kind, located.start, std::nullopt, moduleTitle(window, located),
                             measured ? std::optional(size) : std::nullopt},
                            length};
    const bool going = prepareModule({m_source, {}, m_itemName}, found, [&](std::uint64_t copied) {
        return m_outlet.progress(located.start + copied, size);
    });
    return {!going, {}};
}

// The whole-file search of one file: its bytes, and the members of the archives met in them, each
// searched the same way, up to kMaxArchiveDepth archives deep and within one budget of unpacking.
class FileReader::WholeFileSearch : public MemberVisitor {
public:
    WholeFileSearch(FileReader& reader, std::uint64_t fileSize)
        : m_reader(reader), m_settings(reader.m_settings), m_outlet(reader.m_outlet), m_fileSize(fileSize),
          m_budget(m_settings.maxUnpacked > 0 ? m_settings.maxUnpacked : UnpackBudget::defaultLimit(fileSize)) {}

    /// Searches bytes[0, size): the file, or the member at the end of m_inside. False with error
    /// when they cannot be read; a stop is told by going().
    bool search(InputFile& bytes, std::uint64_t size, std::string& error) {
        ArchiveOpener* opener = m_settings.archives.get();
        if (opener && opener->openWhole(bytes, size, m_budget, *this))
            return true;
        if (!m_going)
            return true;
        std::optional<ArchiveScan> archives;
        if (opener)
            archives.emplace(ArchiveScan{*opener, m_budget, *this});
        const bool inFile = m_inside.empty();
        const std::string& fileName = m_reader.m_itemName;
        const std::string& itemName = inFile ? fileName : memberItemName(m_inside, fileName);
        ModuleScanner scanner;
        return scanner.scan(
            bytes, size,
            [&](const FoundModule& found) {
                if (m_settings.chosen && !m_settings.chosen->contains(fileName, m_inside, found.offset))
                    return true;
                const ModuleFound module{
                    {found.kind, found.offset, found.length, found.title}, found.length, found.missing};
                m_going = m_reader.prepareModule({bytes, m_inside, itemName}, module, [&](std::uint64_t copied) {
                    return m_outlet.progress(inFile ? found.offset + copied : m_done, m_fileSize);
                });
                return m_going;
            },
            [&](std::uint64_t done) {
                if (inFile)
                    m_done = done;
                m_going = m_going && m_outlet.progress(m_done, m_fileSize);
                return m_going;
            },
            error, archives ? &*archives : nullptr);
    }

    bool going() const { return m_going; }

    bool member(const ArchivePlace& place, InputFile& bytes, std::uint64_t size) override {
        if (!m_going)
            return false;
        if (m_inside.size() >= kMaxArchiveDepth) {
            notOpened(place, kNestedTooDeep);
            return m_going;
        }
        m_inside.push_back(place);
        std::string error;
        const bool read = search(bytes, size, error);
        m_inside.pop_back();
        if (!read && m_going)
            notOpened(place, reasonText(kCannotRead, {error}));
        return m_going;
    }

    void notOpened(const ArchivePlace& place, const std::string& reason) override {
        if (m_listed == kMostNotOpenedListed) {
            ++m_unlisted;
            return;
        }
        ++m_listed;
        NotOpenedMember member{m_inside, reason};
        member.inside.push_back(place);
        m_going = m_going && m_outlet.notOpened(std::move(member));
    }

    /// Tells the members not opened that were only counted; once, when the file is searched.
    void tellUnlisted() {
        if (m_unlisted > 0)
            m_outlet.notOpenedUnlisted(m_unlisted);
    }

    // Asked after every archive and every MiB a reader unpacks: a question only, never a report,
    // so that a file of many small archives does not queue a progress event for each.
    bool keepGoing() override {
        m_going = m_going && !m_outlet.stopping();
        return m_going;
    }

private:
    FileReader& m_reader;
    const FileSettings& m_settings;
    Outlet& m_outlet;
    const std::uint64_t m_fileSize;
    UnpackBudget m_budget;
    InsidePath m_inside;      ///< the members around the bytes being searched
    std::uint64_t m_done = 0; ///< how far the search of the file itself has got
    bool m_going = true;
    std::size_t m_listed = 0;     ///< members not opened, told one by one
    std::uint64_t m_unlisted = 0; ///< and those beyond kMostNotOpenedListed
};

// The whole-file search: every module anywhere in the file, each exactly as long as it is.
ReadEnd FileReader::readWholeFile() {
    std::string error;
    std::uint64_t size = 0;
    if (!m_source.size(size, error))
        return {false, reasonText(kCannotRead, {error})};
    WholeFileSearch search(*this, size);
    const bool scanned = search.search(m_source, size, error);
    if (!search.going())
        return {true, {}};
    search.tellUnlisted();
    if (!scanned)
        return {false, reasonText(kCannotRead, {error})};
    return {};
}

// Copies one module into its temporary and hands it on; false when the file is abandoned.
bool FileReader::prepareModule(const ModulePlace& place, const ModuleFound& found, const CopyProgress& progress) {
    const ModuleToWrite& toWrite = found.toWrite;
    ModuleResult module;
    module.kind = toWrite.kind;
    module.inside = place.inside;
    module.offset = toWrite.offset;
    module.length = found.length;
    module.missing = found.missing;
    module.title = titleToUtf8(toWrite.title, toWrite.kind);
    PreparedModule prepared;
    if (m_settings.destination.empty()) {
        prepared.reason = kModuleWithoutDestination;
    } else {
        const NameClash clash =
            m_settings.search == SearchMode::WholeFile ? NameClash::NextNumber : NameClash::MoveAside;
        prepared =
            m_writer.prepare(place.bytes, toWrite, {place.itemName, m_settings.naming, m_settings.destination, clash},
                             m_listOnly, progress);
        if (prepared.stopped)
            return false;
        // Only modules that will be written (or listed) are worth a look; a player's load is the
        // dearest step of a module after its copy.
        if (m_settings.examiner && prepared.reason.empty())
            module.details = m_settings.examiner->examine(place.bytes, toWrite.offset, found.length);
    }
    return m_outlet.module(std::move(module), std::move(prepared));
}

void settleOutcome(FileResult& result, const std::string& readFailure) {
    if (!readFailure.empty()) {
        result.outcome = FileResult::Outcome::Failed;
        result.reason = readFailure;
        return;
    }
    if (result.modules.empty()) {
        result.outcome = FileResult::Outcome::Skipped;
        return;
    }
    result.outcome = FileResult::Outcome::Converted;
    for (const ModuleResult& module : result.modules) {
        if (module.status == ModuleResult::Status::Failed) {
            result.outcome = FileResult::Outcome::Failed;
            result.reason = module.reason;
            return;
        }
    }
    result.outputPath = result.modules.front().outputPath;
}

} // namespace zendrow
