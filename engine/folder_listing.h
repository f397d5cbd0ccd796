#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/file_system.h"

namespace zendrow {

/// The mask the file list starts with.
inline constexpr std::string_view kDefaultMask = "*.vnr";

/// True when name matches mask, where "*" stands for any run of characters and "?" for one;
/// letters match ignoring case, the same on every platform.
bool matchesMask(std::string_view name, std::string_view mask);

/// Less-than on file names, ignoring letter case: the order the file list shows.
bool lessIgnoringCase(std::string_view a, std::string_view b);

/// The names of the plain files in folder that match mask, hidden ones left out, in the list's
/// order. False with error set when the folder cannot be read.
bool listMatchingFiles(FileSystem& fs, const std::string& folder, std::string_view mask,
                       std::vector<std::string>& names, std::string& error);

/// What a walk through a folder tree reports: each file it takes, and each folder it cannot read.
struct FolderTreeVisitor {
    std::function<void(const std::string& folder, std::string name)> file;
    std::function<void(const std::string& folder, const std::string& error)> unreadableFolder;
};

/// Walks folder and every folder below it, to any depth: at each level the files that match mask
/// and the folders, together in the list's order, each folder's contents at its place. Hidden files
/// and folders are left out; links to folders are not followed, and a folder reached again (a bind
/// mount inside itself) is not walked twice, so no tree makes the walk loop. A file reached twice,
/// through hard links or a link to a file, is taken once, where it is first reached. Folders below
/// folder are given to the visitor as folder joined with their names.
void walkFolderTree(FileSystem& fs, const std::string& folder, std::string_view mask, const FolderTreeVisitor& visitor);

} // namespace zendrow
