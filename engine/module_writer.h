#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/file_system.h"
#include "engine/listing_file_system.h"
#include "engine/module_locator.h"
#include "engine/output_naming.h"

namespace zendrow {

/// One module to write: where it lies in its source and what it is.
struct ModuleToWrite {
    ModuleKind kind = ModuleKind::IT;
    std::uint64_t offset = 0;
    std::optional<std::uint64_t> length; ///< none: up to the end of the source
    std::string title;                   ///< the title's raw bytes
    /// The source's size as the caller has just measured it; none: measured when the copy starts.
    std::optional<std::uint64_t> sourceSize{};
};

/// What to do when something is already at an output's name.
enum class NameClash {
    MoveAside,  ///< keep it as NAME.old, then the source-based name (the default search)
    NextNumber, ///< never touch it: take the first free of NAME, "NAME (2)", "NAME (3)", ... (whole-file search)
};

/// What became of one module.
struct WriteResult {
    bool written = false;
    bool stopped = false;   ///< abandoned because progress asked to stop; nothing of it was published
    std::string outputPath; ///< where the module went (or, in a listing, would go)
    std::string reason;     ///< why not, when not written
};

/// Bytes of the module copied so far; false abandons the module.
using CopyProgress = std::function<bool(std::uint64_t copied)>;

/// How a module's output is named: after what, where, and what to do with a file in the way.
struct OutputNames {
    std::string itemName;
    NamingRule rule = NamingRule::Original;
    std::string destination;
    NameClash clash = NameClash::MoveAside;
};

/// The first half of a write: the module copied whole into a temporary beside its destination, that
/// no name leads to yet (in a listing, only measured). Destroying it unpublished removes the temporary.
struct PreparedModule {
    std::unique_ptr<OutputFile> file; ///< none when it could not be prepared
    ModuleKind kind = ModuleKind::IT;
    std::vector<std::string> paths; ///< the names to try, in order
    NameClash clash = NameClash::MoveAside;
    bool listOnly = false;
    bool stopped = false; ///< abandoned because progress asked to stop
    std::string reason;   ///< why it could not be prepared
};

/// Writes modules into a destination folder.
///
/// A module is written beside its final name first, into a temporary that no name leads to, and
/// is published (named) only once it is complete; a failure, a stop or a kill before then leaves
/// the destination as it was, and the clean-up takes away only that temporary, never a name.
///
/// The name comes from the title under NamingRule::Original (when the title makes a plain file
/// name), else from itemName. With NameClash::MoveAside a file in the way is moved aside to its
/// name plus ".old" at the moment of publishing, never replacing anything; when that cannot be
/// done, when the file in the way is one of the run's sources (see setIsRunSource) or the source
/// itself, or when publishing fails, the source-based name is tried next. With
/// NameClash::NextNumber nothing in the way is ever moved: anything at a name (a file, a folder,
/// a link, even a dangling one) makes it taken, and the next number is tried. Nothing is ever
/// truncated or overwritten.
class ModuleWriter {
public:
    explicit ModuleWriter(FileSystem& fs) : m_fs(fs), m_listing(fs) {}

    /// Says whether the file at a path is one of the files the run converts, which must stay where
    /// the run will look for it. By default no file is.
    void setIsRunSource(std::function<bool(const std::string& path)> isRunSource) {
        m_isRunSource = std::move(isRunSource);
    }

    /// prepare, then publish.
    WriteResult write(InputFile& source, const ModuleToWrite& module, const std::string& itemName, NamingRule rule,
                      const std::string& destination, NameClash clash, const CopyProgress& progress = {});

    /// Copies the module into a temporary beside its names (with listOnly, only measures it: its
    /// publish then takes the very steps of a real one on a disk that only records names,
    /// ListingFileSystem, where the names given by earlier listed modules count as taken). Looks
    /// at no name and changes none, so it may run on several threads at once, and beside publish.
    PreparedModule prepare(InputFile& source, const ModuleToWrite& module, const OutputNames& names, bool listOnly,
                           const CopyProgress& progress = {});

    /// Names a prepared module and publishes it (with listOnly, records the name it would get). Names
    /// depend on what earlier modules took: modules are published one at a time, in the run's order.
    WriteResult publish(InputFile& source, PreparedModule& prepared);

private:
    bool moduleLength(InputFile& source, const ModuleToWrite& module, std::uint64_t& length, std::string& reason);
    bool copyModule(FileSystem& fs, InputFile& source, const ModuleToWrite& module, std::uint64_t length,
                    OutputFile& file, const CopyProgress& progress, PreparedModule& prepared);
    bool publishAt(FileSystem& fs, InputFile& source, OutputFile& file, const std::string& path, std::string& reason);
    bool publishNumbered(FileSystem& fs, OutputFile& file, const std::string& firstPath, ModuleKind kind,
                         std::string& path, std::string& reason);
    /// The first number of firstPath's series that may be free on fs.
    int& nextNumber(FileSystem& fs, const std::string& firstPath);
    /// Why the file at path must stay where it is, or nothing when it may be moved aside.
    std::optional<std::string> mustStay(FileSystem& fs, InputFile& source, const std::string& path);
    FileSystem& fileSystem(bool listOnly) { return listOnly ? static_cast<FileSystem&>(m_listing) : m_fs; }

    FileSystem& m_fs;
    ListingFileSystem m_listing; ///< the disk as listings see it, with the names they gave
    /// Per numbered series, the number after the last one taken, on the real disk and on the
    /// listing's: the numbers before it were taken when looked at, so that a file of many modules of
    /// one title does not look at the whole series again for each (time quadratic in their count).
    std::unordered_map<std::string, int> m_nextOnDisk;
    std::unordered_map<std::string, int> m_nextInListing;
    std::function<bool(const std::string& path)> m_isRunSource;
};

/// The n-th name of a numbered series: "Song.it", "Song (2).it", "Song (3).it", ...; the number goes
/// before the kind's extension.
std::string numberedName(const std::string& name, ModuleKind kind, int number);

} // namespace zendrow
