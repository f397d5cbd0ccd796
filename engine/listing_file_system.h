#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace zendrow {

/// The disk as a listing sees it: a dry run goes through the very steps of a real run, and this
/// makes them write nothing. Reads and looks go to the real file system; a temporary holds nothing
/// and a copy into it does nothing; moving aside and publishing only record the names they take
/// and free, so that later looks see the names earlier modules of the listing would have taken.
/// Names that no disk takes (longer than kMaxNameBytes) are refused, as the real disk refuses them.
///
/// createTemporary and copy may be called from several threads at once; the rest from one thread.
class ListingFileSystem : public FileSystem {
public:
    explicit ListingFileSystem(FileSystem& disk) : m_disk(disk) {}

    std::unique_ptr<InputFile> openForReading(const std::string& path, std::string& error) override;
    EntryType entryType(const std::string& path) override;
    bool isDirectory(const std::string& path) override;
    bool isSameFile(const std::string& path, InputFile& file) override;
    bool identity(const std::string& path, FileIdentity& identity, bool followLink = false) override;
    bool renameNoReplace(const std::string& from, const std::string& to, std::string& error) override;
    std::unique_ptr<OutputFile> createTemporary(const std::string& folder, std::string& error) override;
    bool publish(OutputFile& file, const std::string& path, std::string& error) override;
    bool createDirectory(const std::string& path, std::string& error) override;
    bool createDirectories(const std::string& path, std::string& error) override;
    bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) override;
    bool copy(InputFile& from, std::uint64_t offset, std::uint64_t length, OutputFile& to, std::string& error) override;

private:
    /// True when the listing has taken or freed path: what is on the disk there no longer counts.
    bool recorded(const std::string& path) const { return m_taken.contains(path) || m_freed.contains(path); }

    FileSystem& m_disk;
    std::set<std::string> m_taken; ///< names the listing gave out, or moved something aside to
    std::set<std::string> m_freed; ///< names whose file the listing moved aside
};

} // namespace zendrow
