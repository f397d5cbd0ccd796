#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/file_system.h"

namespace zendrow::test {

/// The real disk, with faults on demand: a copy that stops after N bytes as a full disk does,
/// and renames, temporaries or publishing that are refused. Everything else goes through unchanged.
class FaultyFileSystem : public FileSystem {
public:
    /// unnamedTemporaries as for DiskFileSystem: false writes through named hidden temporaries.
    explicit FaultyFileSystem(bool unnamedTemporaries = true) : m_disk(unnamedTemporaries) {}

    std::optional<std::uint64_t> failCopyAfter; ///< bytes written before "No space left on device"
    std::function<bool(const std::string& folder)> refuseTemporary;
    std::function<bool(const std::string& path)> refusePublish;
    std::function<bool(const std::string& folder)> refuseListing; ///< a folder that cannot be read, even by root
    std::function<bool(const std::string& from, const std::string& to)> refuseRename;
    std::function<void()> beforeCopy; ///< runs just before a module is copied: the source may change
    std::function<void(const std::string& path)> beforePublish; ///< another program may take the name
    /// Reads of the files it says yes to fail past the offset given, with an I/O error.
    std::function<bool(const std::string& path, std::uint64_t& from)> failReads;
    int opened = 0; ///< how many files were opened for reading
    int looked = 0; ///< how many names entryType looked at

    std::unique_ptr<InputFile> openForReading(const std::string& path, std::string& error) override {
        ++opened;
        std::unique_ptr<InputFile> file = m_disk.openForReading(path, error);
        std::uint64_t from = 0;
        if (file && failReads && failReads(path, from))
            return std::make_unique<FailingReads>(std::move(file), from);
        return file;
    }
    EntryType entryType(const std::string& path) override {
        ++looked;
        return m_disk.entryType(path);
    }
    bool isDirectory(const std::string& path) override { return m_disk.isDirectory(path); }
    bool isSameFile(const std::string& path, InputFile& file) override {
        return m_disk.isSameFile(path, diskFile(file));
    }
    bool identity(const std::string& path, FileIdentity& identity, bool followLink = false) override {
        return m_disk.identity(path, identity, followLink);
    }
    bool renameNoReplace(const std::string& from, const std::string& to, std::string& error) override {
        if (refuseRename && refuseRename(from, to)) {
            error = "Operation not permitted";
            return false;
        }
        return m_disk.renameNoReplace(from, to, error);
    }
    std::unique_ptr<OutputFile> createTemporary(const std::string& folder, std::string& error) override {
        if (refuseTemporary && refuseTemporary(folder)) {
            error = "Permission denied";
            return nullptr;
        }
        return m_disk.createTemporary(folder, error);
    }
    bool publish(OutputFile& file, const std::string& path, std::string& error) override {
        if (beforePublish)
            beforePublish(path);
        if (refusePublish && refusePublish(path)) {
            error = "Permission denied";
            return false;
        }
        return m_disk.publish(file, path, error);
    }
    bool createDirectory(const std::string& path, std::string& error) override {
        return m_disk.createDirectory(path, error);
    }
    bool createDirectories(const std::string& path, std::string& error) override {
        return m_disk.createDirectories(path, error);
    }
    bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) override {
        if (refuseListing && refuseListing(folder)) {
            error = "Permission denied";
            return false;
        }
        return m_disk.listFolder(folder, entries, error);
    }
    bool copy(InputFile& from, std::uint64_t offset, std::uint64_t length, OutputFile& to,
              std::string& error) override {
        if (beforeCopy)
            beforeCopy();
        if (!failCopyAfter || *failCopyAfter >= length)
            return m_disk.copy(diskFile(from), offset, length, to, error);
        if (!m_disk.copy(diskFile(from), offset, *failCopyAfter, to, error))
            return false;
        error = "No space left on device";
        return false;
    }

private:
    // A file whose reads fail from an offset on, as a disk with a bad sector there does.
    class FailingReads : public InputFile {
    public:
        FailingReads(std::unique_ptr<InputFile> file, std::uint64_t from) : m_file(std::move(file)), m_from(from) {}
        std::int64_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::string& error) override {
            if (offset + buffer.size() > m_from) {
                error = "Input/output error";
                return -1;
            }
            return m_file->readAt(offset, buffer, error);
        }
        bool size(std::uint64_t& size, std::string& error) override { return m_file->size(size, error); }
        InputFile& disk() { return *m_file; }

    private:
        std::unique_ptr<InputFile> m_file;
        std::uint64_t m_from;
    };

    // The disk's own file: its copies go by the kernel, which reads no bad sector.
    static InputFile& diskFile(InputFile& file) {
        auto* failing = dynamic_cast<FailingReads*>(&file);
        return failing ? failing->disk() : file;
    }

    DiskFileSystem m_disk;
};

} // namespace zendrow::test
