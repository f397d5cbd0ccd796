#include "engine/folder_listing.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "engine/ascii_text.h"
#include "engine/file_system.h"
#include "engine/output_naming.h"

namespace zendrow {

bool matchesMask(std::string_view name, std::string_view mask) {
    // Greedy matching with one backtrack point: the last "*" seen.
    std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || asciiLower(mask[m]) == asciiLower(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    // Bytes compare unsigned, so that names in UTF-8 beyond ASCII come after the ASCII ones.
    const auto folded = [](char x, char y) {
        return static_cast<unsigned char>(asciiLower(x)) < static_cast<unsigned char>(asciiLower(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded))
        return false;
    return a < b; // names that differ only in case keep a stable order
}

namespace {

// The order of lessIgnoringCase, with each name folded once instead of at every comparison, and
// only indexes moved while sorting: a folder of 100,000 names sorts several times faster.
template <typename T, typename Name>
void sortByName(std::vector<T>& items, Name nameOf) {
    std::vector<std::string> keys(items.size());
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& name = nameOf(items[i]);
        keys[i].resize(name.size());
        std::transform(name.begin(), name.end(), keys[i].begin(), asciiLower);
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        // Folded bytes compare unsigned; names that differ only in case keep a stable order.
        const int folded = keys[a].compare(keys[b]);
        return folded != 0 ? folded < 0 : nameOf(items[a]) < nameOf(items[b]);
    });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const std::uint32_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

} // namespace

bool listMatchingFiles(FileSystem& fs, const std::string& folder, std::string_view mask,
                       std::vector<std::string>& names, std::string& error) {
    names.clear();
    std::vector<FileSystem::FolderEntry> entries;
    if (!fs.listFolder(folder.empty() ? "." : folder, entries, error))
        return false;
    for (FileSystem::FolderEntry& entry : entries)
        if (entry.regularFile && !entry.hidden && matchesMask(entry.name, mask))
            names.push_back(std::move(entry.name));
    sortByName(names, [](const std::string& name) -> const std::string& { return name; });
    return true;
}

void walkFolderTree(FileSystem& fs, const std::string& folder, std::string_view mask, const FolderTreeVisitor& visitor) {
    std::set<FileIdentity> foldersSeen;
    std::set<FileIdentity> filesSeen;
    // Depth first with a stack of our own: a deep tree must not use up the thread's stack. Each
    // level's entries are pushed in reverse, so that they come off in the list's order.
    struct Pending {
        std::string folder;
        std::string name; ///< empty for a folder still to be read
    };
    std::vector<Pending> pending{{folder, {}}};
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        if (!next.name.empty()) {
            FileIdentity identity;
            const std::string path = joinPath(next.folder, next.name);
            if (fs.identity(path, identity, true) && !filesSeen.insert(identity).second)
                continue;
            visitor.file(next.folder, std::move(next.name));
            continue;
        }
        FileIdentity identity;
        if (fs.identity(next.folder.empty() ? "." : next.folder, identity, true) &&
            !foldersSeen.insert(identity).second)
            continue;
        std::vector<FileSystem::FolderEntry> entries;
        std::string error;
        if (!fs.listFolder(next.folder.empty() ? "." : next.folder, entries, error)) {
            visitor.unreadableFolder(next.folder, error);
            continue;
        }
        std::erase_if(entries, [&](const FileSystem::FolderEntry& entry) {
            return entry.hidden || !(entry.folder || (entry.regularFile && matchesMask(entry.name, mask)));
        });
        sortByName(entries, [](const FileSystem::FolderEntry& entry) -> const std::string& { return entry.name; });
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (entry->folder)
                pending.push_back({joinPath(next.folder, entry->name), {}});
            else
                pending.push_back({next.folder, std::move(entry->name)});
        }
    }
}

} // namespace zendrow
