/*
 * Lets a dry run take the steps of a real run without writing anything. Reads, folder listings and
 * identity looks go to the wrapped disk. Writes only move names between m_taken and m_freed.
 * entryType, isDirectory, isSameFile and identity check those two sets before the disk, so a name
 * recorded earlier hides whatever the disk holds there.
 */
#include "engine/listing_file_system.h"

#include <algorithm>

#include "engine/ascii_text.h"

namespace zendrow {

namespace {

// Stands for a temporary: a listing writes nothing.
class NoOutput : public OutputFile {};

constexpr const char* kNameTooLong = "File name too long";
constexpr const char* kNameTaken = "File exists";
constexpr const char* kNothingThere = "No such file or directory";
constexpr const char* kWritesNothing = "a listing writes nothing";

// Measures only the part after the last separator, or the whole path when there is none: for
// "a/bcd" the reverse search stops after three bytes, so "bcd" alone is compared with
// kMaxNameBytes.
bool nameTooLong(const std::string& path) {
    const auto slash = std::find_if(path.rbegin(), path.rend(), isPathSeparator);
    return static_cast<std::size_t>(slash - path.rbegin()) > kMaxNameBytes;
}

} // namespace

std::unique_ptr<InputFile> ListingFileSystem::openForReading(const std::string& path, std::string& error) {
    return m_disk.openForReading(path, error);
}

FileSystem::EntryType ListingFileSystem::entryType(const std::string& path) {
    // A taken name reports Other whatever the disk holds, so a later publish or rename onto it is
    // refused as an existing file would be; a freed name reports None even though the disk still
    // has the file.
    if (m_taken.contains(path))
        return EntryType::Other;
    if (m_freed.contains(path))
        return EntryType::None;
    return m_disk.entryType(path);
}

bool ListingFileSystem::isDirectory(const std::string& path) {
    return !recorded(path) && m_disk.isDirectory(path);
}

bool ListingFileSystem::isSameFile(const std::string& path, InputFile& file) {
    // A name the listing took would hold one of its outputs, never a source.
    return !recorded(path) && m_disk.isSameFile(path, file);
}

bool ListingFileSystem::identity(const std::string& path, FileIdentity& identity, bool followLink) {
    return !recorded(path) && m_disk.identity(path, identity, followLink);
}

// The checks run in the same order as on a real disk, each as seen through the sets; afterwards
// from is freed, so a second rename of the same source fails with kNothingThere.
bool ListingFileSystem::renameNoReplace(const std::string& from, const std::string& to, std::string& error) {
    if (nameTooLong(to)) {
        error = kNameTooLong;
        return false;
    }
    if (entryType(to) != EntryType::None) {
        error = kNameTaken;
        return false;
    }
    if (entryType(from) == EntryType::None) {
        error = kNothingThere;
        return false;
    }
    m_taken.erase(from);
    m_freed.insert(from);
    m_freed.erase(to);
    m_taken.insert(to);
    return true;
}

std::unique_ptr<OutputFile> ListingFileSystem::createTemporary(const std::string&, std::string&) {
    return std::make_unique<NoOutput>();
}

bool ListingFileSystem::publish(OutputFile&, const std::string& path, std::string& error) {
    if (nameTooLong(path)) {
        error = kNameTooLong;
        return false;
    }
    if (entryType(path) != EntryType::None) {
        error = kNameTaken;
        return false;
    }
    m_freed.erase(path);
    m_taken.insert(path);
    return true;
}

bool ListingFileSystem::createDirectory(const std::string&, std::string& error) {
    error = kWritesNothing;
    return false;
}

bool ListingFileSystem::createDirectories(const std::string&, std::string& error) {
    error = kWritesNothing;
    return false;
}

bool ListingFileSystem::listFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) {
    return m_disk.listFolder(folder, entries, error);
}

bool ListingFileSystem::copy(InputFile&, std::uint64_t, std::uint64_t, OutputFile&, std::string&) {
    return true;
}

} // namespace zendrow
