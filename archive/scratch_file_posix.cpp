/*
 * Keeps the scratch file on POSIX systems as a descriptor in m_handle, with -1 for none. open
 * makes a file in the temporary folder that no name leads to; writeAt and readAt then move bytes
 * at explicit offsets with pwrite and pread, so the descriptor's own position is never used and
 * calls after open may come in any order.
 */
#include "archive/scratch_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zendrow::archive {

namespace {

// An empty TMPDIR counts as unset, since it would put the file at the root.
std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

} // namespace

ScratchFile::~ScratchFile() {
    // Closing the only descriptor of an unnamed or unlinked file also frees its space.
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

bool ScratchFile::open(std::string& error) {
    const std::string folder = temporaryFolder();
#ifdef O_TMPFILE
    // O_TMPFILE makes a file in the folder with no name at all; it fails where the file system
    // lacks it, which falls through to mkstemp below.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
#else
    int fd = -1;
#endif
    if (fd < 0) {
        // No unnamed files here: a named one, unlinked at once.
        std::string name = folder + "/.zendrow-scratch-XXXXXX";
        // mkstemp replaces the trailing XXXXXX in place, which is why the string's writable data()
        // is passed.
        fd = ::mkstemp(name.data());
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0) {
        error = "cannot make a scratch file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    m_handle = fd;
    return true;
}

bool ScratchFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, std::string& error) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    // pwrite may move fewer bytes than asked, so the loop advances by what it wrote; EINTR retries
    // the same piece.
    while (left > 0) {
        const ssize_t put = ::pwrite(static_cast<int>(m_handle), data, left, static_cast<off_t>(offset));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("cannot write a scratch file: ") + std::strerror(errno);
            return false;
        }
        data += put;
        offset += static_cast<std::uint64_t>(put);
        left -= static_cast<std::size_t>(put);
    }
    return true;
}

bool ScratchFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::string& error) {
    std::uint8_t* data = buffer.data();
    std::size_t left = buffer.size();
    while (left > 0) {
        const ssize_t got = ::pread(static_cast<int>(m_handle), data, left, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // A read of 0 bytes is the file's end: that range was never written.
        if (got <= 0) {
            error = got == 0 ? "a scratch file ended early"
                             : std::string("cannot read a scratch file: ") + std::strerror(errno);
            return false;
        }
        data += got;
        offset += static_cast<std::uint64_t>(got);
        left -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace zendrow::archive
