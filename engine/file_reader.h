#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/conversion_run.h"
#include "engine/file_system.h"
#include "engine/module_writer.h"

namespace zendrow {

/// Where the reading of one file sends what it finds, in the order one job acts on it.
class Outlet {
public:
    virtual ~Outlet() = default;
    /// How far the search or the copy has got, in bytes of the file; false abandons the file.
    virtual bool progress(std::uint64_t done, std::uint64_t total) = 0;
    /// True once the run is stopping; tells nothing, so it may be asked as often as need be.
    virtual bool stopping() = 0;
    /// A module copied into its temporary (or one that could not be); false abandons the file.
    virtual bool module(ModuleResult module, PreparedModule prepared) = 0;
    /// An archive member that was not searched; false abandons the file.
    virtual bool notOpened(NotOpenedMember member) = 0;
    /// More members that were not searched, only counted.
    virtual void notOpenedUnlisted(std::uint64_t count) = 0;
};

/// Room for the head of a file that the default search reads: one byte more than is ever read.
using HeadWindow = std::array<std::uint8_t, kHeadWindowSize + 1>;

/// Opens the file of item for reading, noting its names in result; none when it cannot be opened,
/// and result then says why.
std::unique_ptr<InputFile> openItem(FileSystem& fs, const RunItem& item, FileResult& result);

/// How the reading of a file ended.
struct ReadEnd {
    bool abandoned = false; ///< given up for a stop
    std::string failure;    ///< why the file could not be read to its end, when it could not
};

/// Where a module lies: the bytes that hold it (the file itself, or a member unpacked from it), the
/// members around those bytes, and the name its output takes when its title gives none.
struct ModulePlace {
    InputFile& bytes;
    const InsidePath& inside;
    const std::string& itemName;
};

/// A module found in its place: what to copy, and what to report of it.
struct ModuleFound {
    ModuleToWrite toWrite;
    std::uint64_t length = 0;  ///< bytes the output holds
    std::uint64_t missing = 0; ///< bytes that lie past the end of its place's bytes
};

/// The reading of one open file into results: its search, and each module found copied into its
/// temporary and handed to the outlet. It looks at no output name and touches nothing of the run
/// but the outlet, so files are read on several threads at once.
class FileReader {
public:
    /// The writer's prepare only is used; listOnly measures the modules instead of copying them.
    FileReader(InputFile& source, const std::string& itemName, const FileSettings& settings, bool listOnly,
               ModuleWriter& writer, Outlet& outlet)
        : m_source(source), m_itemName(itemName), m_settings(settings), m_listOnly(listOnly), m_writer(writer),
          m_outlet(outlet) {}

    /// Reads the file through head, the room of its default search.
    ReadEnd read(std::span<std::uint8_t> head);

private:
    class WholeFileSearch;

    ReadEnd readFileStart(std::span<std::uint8_t> head);
    ReadEnd readWholeFile();
    bool prepareModule(const ModulePlace& place, const ModuleFound& found, const CopyProgress& progress);

    InputFile& m_source;
    const std::string& m_itemName;
    const FileSettings& m_settings;
    const bool m_listOnly;
    ModuleWriter& m_writer;
    Outlet& m_outlet;
};

/// Fills in the file's outcome from its modules once they are published: failed as soon as one of
/// them failed, or when the file could not be read to its end (readFailure).
void settleOutcome(FileResult& result, const std::string& readFailure);

} // namespace zendrow
