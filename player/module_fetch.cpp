#include "player/module_fetch.h"

#include <memory>
#include <optional>

#include "engine/module_examiner.h"
#include "player/module_bytes.h"
#include "player/module_player.h"

namespace zendrow::player {
namespace {

constexpr const char* kFileChanged = "the file has changed";

bool samePlace(const ArchivePlace& a, const ArchivePlace& b) {
    return a.kind == b.kind && a.method == b.method && a.name == b.name && a.offset == b.offset;
}

bool sameModule(const ModuleResult& a, const ModuleResult& b) {
    if (a.kind != b.kind || a.offset != b.offset || a.length != b.length || a.inside.size() != b.inside.size())
        return false;
    for (std::size_t i = 0; i < a.inside.size(); ++i)
        if (!samePlace(a.inside[i], b.inside[i]))
            return false;
    return true;
}

// The run looks at each module it can name, in the order it reports them, while the member that
// holds it is unpacked: the one moment its bytes exist. This copies those of one call. The run
// it serves has one job, so the calls never overlap.
class ModuleCopier : public ModuleExaminer {
public:
    explicit ModuleCopier(std::size_t call) : m_call(call) {}

    ModuleDetails examine(InputFile& bytes, std::uint64_t offset, std::uint64_t length) override {
        if (m_calls++ == m_call) {
            m_copied = true;
            if (length > ModulePlayer::kMaxBytes)
                m_error = "larger than " + std::to_string(ModulePlayer::kMaxBytes >> 20) + " MiB";
            else if (!readModuleBytes(bytes, offset, length, m_bytes, m_error))
                m_error = "cannot read: " + m_error;
        }
        return {};
    }

    std::size_t m_call;
    std::size_t m_calls = 0;
    bool m_copied = false;
    std::vector<std::uint8_t> m_bytes;
    std::string m_error;
};

// The one file as the run's list, and the record of what became of it.
class OneFile : public RunItems, public RunObserver {
public:
    OneFile(std::string folder, std::string name) : m_item{std::move(folder), std::move(name)} {}

    int count() override { return 1; }
    bool isSelected(int) override { return true; }
    RunItem item(int) override { return m_item; }
    int selectedCount() override { return 1; }
    void fileDone(const FileResult& result, const RunCounts&) override { m_result = result; }

    RunItem m_item;
    std::optional<FileResult> m_result;
};

RunItem splitPath(const std::string& path) {
#ifdef _WIN32
    const std::size_t slash = path.find_last_of("/\\");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    if (slash == std::string::npos)
        return {"", path};
    // The root keeps its separator: "/game.dat" is "game.dat" in "/".
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

FetchedModule notFetched(std::string error) {
    return {false, {}, std::move(error)};
}

FetchedModule readFromFile(FileSystem& fs, const std::string& path, const ModuleResult& module) {
    std::string error;
    const std::unique_ptr<InputFile> file = fs.openForReading(path, error);
    if (!file)
        return notFetched("cannot open: " + error);
    std::uint64_t size = 0;
    if (!file->size(size, error))
        return notFetched("cannot read: " + error);
    if (size < module.offset || size - module.offset < module.length)
        return notFetched(kFileChanged);
    FetchedModule fetched;
    if (!readModuleBytes(*file, module.offset, module.length, fetched.bytes, error))
        return notFetched("cannot read: " + error);
    fetched.fetched = true;
    return fetched;
}

// Lists the file once with a copier of examiner call number call; the modules the run reported
// and what the copier holds.
struct Listing {
    std::optional<FileResult> result;
    ModuleCopier copier;
};

std::unique_ptr<Listing> listFile(FileSystem& fs, const RunItem& item, const FileSettings& search, std::size_t call) {
    auto listing = std::make_unique<Listing>(Listing{std::nullopt, ModuleCopier(call)});
    FileSettings settings = search;
    // Only the names depend on the destination, and a listing creates nothing there.
    if (settings.destination.empty())
        settings.destination = item.folder.empty() ? std::string(".") : item.folder;
    // The run holds the examiner shared; the listing outlives it.
    settings.examiner = std::shared_ptr<ModuleExaminer>(std::shared_ptr<void>(), &listing->copier);
    OneFile oneFile(item.folder, item.name);
    runConversion(
        oneFile, RunSettings{.listOnly = true, .jobs = 1}, [&] { return settings; }, oneFile, fs);
    listing->result = std::move(oneFile.m_result);
    return listing;
}

} // namespace

FetchedModule fetchModuleBytes(FileSystem& fs, const ModuleSource& source) {
    const ModuleResult& module = source.module;
    if (module.length > ModulePlayer::kMaxBytes)
        return notFetched("larger than " + std::to_string(ModulePlayer::kMaxBytes >> 20) + " MiB");
    if (module.inside.empty())
        return readFromFile(fs, source.path, module);

    const RunItem item = splitPath(source.path);
    const std::size_t indexInFile = source.indexInFile;
    // Module number indexInFile is the examiner's call of that number unless an earlier module
    // could not be named (the run then does not look at it): a second listing copies the right call.
    std::size_t call = indexInFile;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::unique_ptr<Listing> listing = listFile(fs, item, source.search, call);
        if (!listing->result)
            return notFetched("cannot read: the listing was stopped");
        const FileResult& result = *listing->result;
        if (result.failedItself())
            return notFetched(result.reason);
        if (result.modules.size() <= indexInFile || !sameModule(result.modules[indexInFile], module))
            return notFetched(kFileChanged);
        if (!result.modules[indexInFile].details)
            return notFetched("cannot read: " + result.modules[indexInFile].reason);
        std::size_t examined = 0;
        for (std::size_t i = 0; i < indexInFile; ++i)
            examined += result.modules[i].details ? 1 : 0;
        if (examined != call) {
            call = examined;
            continue;
        }
        if (!listing->copier.m_copied)
            return notFetched(kFileChanged);
        if (!listing->copier.m_error.empty())
            return notFetched(listing->copier.m_error);
        return {true, std::move(listing->copier.m_bytes), {}};
    }
    return notFetched(kFileChanged);
}

} // namespace zendrow::player
