/*
 * Keeps the scratch file on Windows as a HANDLE stored in m_handle, with -1 for none. open names a
 * unique file in the temporary folder and reopens it to be deleted when closed. writeAt and readAt
 * pass each offset in an OVERLAPPED, so no shared file position is used, and loop until every byte
 * has moved.
 */
#include "archive/scratch_file.h"

#include <windows.h>

#include <string>

namespace zendrow::archive {

namespace {

std::string lastErrorText() {
    return "system error " + std::to_string(::GetLastError());
}

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

ScratchFile::~ScratchFile() {
    // Closing the handle deletes the file, since it was opened with FILE_FLAG_DELETE_ON_CLOSE.
    if (m_handle != -1)
        ::CloseHandle(handleOf(m_handle));
}

bool ScratchFile::open(std::string& error) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    // With 0 as its number, GetTempFileNameW creates an empty file under a unique name;
    // CreateFileW below opens it again with CREATE_ALWAYS.
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"zdr", 0, name) == 0) {
        error = "cannot make a scratch file: " + lastErrorText();
        return false;
    }
    // Deleted when closed, also by the system when the program is killed.
    const HANDLE file = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // The empty file that GetTempFileNameW made is deleted here, as nothing else would remove it.
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot make a scratch file: " + lastErrorText();
        ::DeleteFileW(name);
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    return true;
}

bool ScratchFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, std::string& error) {
    const std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        OVERLAPPED at{};
        // The 64-bit offset goes in two halves: 5 GiB gives OffsetHigh 1 and Offset 1 GiB.
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD put = 0;
        // At most 1 GiB per call, as the count is a DWORD: 3 GiB left takes three calls.
        const DWORD want = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        // A call that moves no byte counts as a failure, else the loop would never end.
        if (!::WriteFile(handleOf(m_handle), data, want, &put, &at) || put == 0) {
            error = "cannot write a scratch file: " + lastErrorText();
            return false;
        }
        data += put;
        offset += put;
        left -= put;
    }
    return true;
}

bool ScratchFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::string& error) {
    std::uint8_t* data = buffer.data();
    std::size_t left = buffer.size();
    while (left > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        // Asking past what was written yields no bytes, which ends the read with an error.
        if (!::ReadFile(handleOf(m_handle), data, want, &got, &at) || got == 0) {
            error = "cannot read a scratch file: " + lastErrorText();
            return false;
        }
        data += got;
        offset += got;
        left -= got;
    }
    return true;
}

} // namespace zendrow::archive
