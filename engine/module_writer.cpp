/*
 * Copies a module out of its source into a temporary, then gives the temporary a name in the
 * destination, in two steps that may be called apart. prepare measures the module, builds its
 * candidate paths and fills the temporary. publish tries the paths in order, either moving a file
 * in the way aside to NAME.old or walking a numbered series. With listOnly both steps run on
 * m_listing, whose recorded names decide what later listed modules get.
 */
#include "engine/module_writer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/ascii_text.h"
#include "engine/failure_reasons.h"

namespace zendrow {

namespace {

// Long modules are copied in pieces, so that a stop is heard within a second or so.
constexpr std::uint64_t kCopyPiece = std::uint64_t{64} << 20;
// Past this many numbers, the name is taken as unusable rather than searched further.
constexpr int kMaxNumber = 10000;

// The title-based name comes first only under Original and only when nameFromTitle gives one; the
// source-based name is always last, so publish falls back to it.
std::vector<std::string> candidateNames(const ModuleToWrite& module, const std::string& itemName, NamingRule rule) {
    std::vector<std::string> names;
    if (rule == NamingRule::Original)
        if (const std::optional<std::string> titleName = nameFromTitle(module.title, module.kind))
            names.push_back(*titleName);
    names.push_back(nameFromSource(itemName, module.kind));
    return names;
}

} // namespace

// The number goes before the extension only when the name ends with the kind's extension:
// "Song.it" with IT and number 3 gives "Song (3).it", while any other name gets the number at its
// end.
std::string numberedName(const std::string& name, ModuleKind kind, int number) {
    if (number <= 1)
        return name;
    const std::string_view extension = extensionOf(kind);
    const std::size_t stemLength =
        name.size() >= extension.size() && name.ends_with(extension) ? name.size() - extension.size() : name.size();
    return name.substr(0, stemLength) + " (" + std::to_string(number) + ")" + name.substr(stemLength);
}

std::optional<std::string> ModuleWriter::mustStay(FileSystem& fs, InputFile& source, const std::string& path) {
    if (fs.isSameFile(path, source))
        return reasonText(kIsTheSourceFile, {path});
    if (m_isRunSource && m_isRunSource(path))
        return reasonText(kIsBeingConverted, {path});
    return std::nullopt;
}

bool ModuleWriter::publishAt(FileSystem& fs, InputFile& source, OutputFile& file, const std::string& path,
                             std::string& reason) {
    std::string error;
    std::string movedAsideTo;
    // Only an Other entry is moved aside, and only when mustStay allows it; a folder at path is
    // left alone, and publish then fails there.
    switch (fs.entryType(path)) {
    case FileSystem::EntryType::None:
    case FileSystem::EntryType::Directory: // never moved aside: publishing there fails
        break;
    case FileSystem::EntryType::Other: {
        if (const std::optional<std::string> why = mustStay(fs, source, path)) {
            reason = *why;
            return false;
        }
        const std::string backup = path + ".old";
        // This refuses when path.old already exists, so an earlier backup is never replaced; that
        // failure sends publish on to the next candidate name.
        if (!fs.renameNoReplace(path, backup, error)) {
            reason = reasonText(kCannotMoveAside, {path, backup, error});
            return false;
        }
        movedAsideTo = backup;
        break;
    }
    }
    if (fs.publish(file, path, error))
        return true;
    reason = reasonText(kCannotCreate, {path, error});
    if (!movedAsideTo.empty()) {
        // Someone took the name meanwhile, or it was refused: the file moved aside goes back if it can,
        // and otherwise stays whole under its ".old" name.
        std::string ignored;
        fs.renameNoReplace(movedAsideTo, path, ignored);
    }
    return false;
}

bool ModuleWriter::publishNumbered(FileSystem& fs, OutputFile& file, const std::string& firstPath, ModuleKind kind,
                                   std::string& path, std::string& reason) {
    // next refers into the per-series map, so each assignment below carries over to the next
    // module with the same first path.
    int& next = nextNumber(fs, firstPath);
    // For example, with next at 1 and both "Song.it" and "Song (2).it" present, numbers 1 and 2
    // are skipped, "Song (3).it" is published, and next becomes 4.
    for (int number = next; number <= kMaxNumber; ++number) {
        next = number + 1;
        path = numberedName(firstPath, kind, number);
        if (fs.entryType(path) != FileSystem::EntryType::None)
            continue;
        std::string error;
        if (fs.publish(file, path, error))
            return true;
        // Another program took the name between the look and the publishing: the next number.
        if (fs.entryType(path) != FileSystem::EntryType::None)
            continue;
        next = number; // still free: the next module tries it again
        reason = reasonText(kCannotCreate, {path, error});
        return false;
    }
    // This is reached only when every number up to kMaxNumber was taken; next is then kMaxNumber +
    // 1, so later modules of this series skip the loop and fail at once.
    reason = reasonText(kNoFreeName, {numberedName(firstPath, kind, kMaxNumber)});
    return false;
}

int& ModuleWriter::nextNumber(FileSystem& fs, const std::string& firstPath) {
    // The series is chosen by the file system's address, so a dry run never advances the numbers
    // that real writes use.
    auto& series = &fs == &m_listing ? m_nextInListing : m_nextOnDisk;
    return series.try_emplace(firstPath, 1).first->second;
}

bool ModuleWriter::moduleLength(InputFile& source, const ModuleToWrite& module, std::uint64_t& length,
                                std::string& reason) {
    std::uint64_t sourceSize = module.sourceSize.value_or(0);
    // The size is measured here only when the caller gave none; a failure's text is wrapped in
    // kCannotReadSource.
    if (!module.sourceSize && !source.size(sourceSize, reason)) {
        reason = reasonText(kCannotReadSource, {reason});
        return false;
    }
    const std::uint64_t end = module.length ? module.offset + *module.length : sourceSize;
    // A missing length means up to the source's end. For example, offset 100 with length 50 needs
    // at least 150 bytes, and a shorter source is reported as having shrunk.
    if (sourceSize < end || sourceSize < module.offset) {
        reason = kSourceBecameShorter;
        return false;
    }
    length = end - module.offset;
    return true;
}

bool ModuleWriter::copyModule(FileSystem& fs, InputFile& source, const ModuleToWrite& module, std::uint64_t length,
                              OutputFile& file, const CopyProgress& progress, PreparedModule& prepared) {
    std::uint64_t copied = 0;
    do {
        // Without progress the module is copied in one piece, and the do loop still calls copy
        // once for a zero-length module. With progress it is copied in kCopyPiece pieces: 150 MiB
        // goes as 64, 64 and 22.
        const std::uint64_t piece = progress ? std::min(kCopyPiece, length - copied) : length - copied;
        std::string error;
        if (!fs.copy(source, module.offset + copied, piece, file, error)) {
            prepared.reason = reasonText(kCannotWrite, {prepared.paths.front(), error});
            return false;
        }
        copied += piece;
        // A module copied whole is published even when a stop came meanwhile: nothing is gained by
        // throwing it away.
        if (progress && !progress(copied) && copied < length) {
            prepared.stopped = true;
            prepared.reason = kStopped;
            return false;
        }
    } while (copied < length);
    return true;
}

PreparedModule ModuleWriter::prepare(InputFile& source, const ModuleToWrite& module, const OutputNames& names,
                                     bool listOnly, const CopyProgress& progress) {
    PreparedModule prepared;
    prepared.kind = module.kind;
    prepared.clash = names.clash;
    prepared.listOnly = listOnly;
    std::uint64_t length = 0;
    if (!moduleLength(source, module, length, prepared.reason))
        return prepared;
    for (const std::string& name : candidateNames(module, names.itemName, names.rule))
        prepared.paths.push_back(joinPath(names.destination, name));

    FileSystem& fs = fileSystem(listOnly);
    std::string error;
    std::unique_ptr<OutputFile> file = fs.createTemporary(names.destination, error);
    if (!file) {
        prepared.reason = reasonText(kCannotCreateIn, {names.destination, error});
        return prepared;
    }
    // The temporary is kept only when the copy completed; otherwise it is destroyed on return, and
    // prepared keeps the reason.
    if (copyModule(fs, source, module, length, *file, progress, prepared))
        prepared.file = std::move(file);
    return prepared;
}

WriteResult ModuleWriter::publish(InputFile& source, PreparedModule& prepared) {
    WriteResult result;
    if (!prepared.file) {
        result.stopped = prepared.stopped;
        result.reason = prepared.reason;
        return result;
    }
    FileSystem& fs = fileSystem(prepared.listOnly);
    for (const std::string& path : prepared.paths) {
        std::string published = path;
        // When every path fails, reason holds the last path's failure; a success clears it.
        const bool ok = prepared.clash == NameClash::MoveAside
                            ? publishAt(fs, source, *prepared.file, path, result.reason)
                            : publishNumbered(fs, *prepared.file, path, prepared.kind, published, result.reason);
        if (ok) {
            result.written = true;
            result.outputPath = published;
            result.reason.clear();
            return result;
        }
    }
    return result;
}

WriteResult ModuleWriter::write(InputFile& source, const ModuleToWrite& module, const std::string& itemName,
                                NamingRule rule, const std::string& destination, NameClash clash,
                                const CopyProgress& progress) {
    PreparedModule prepared = prepare(source, module, {itemName, rule, destination, clash}, false, progress);
    return publish(source, prepared);
}

} // namespace zendrow
