/*
 * Shared helpers that end every format check: titleOf cuts a title field at its first NUL within
 * width and drops trailing spaces, rejection turns the source's read status into a verdict, and
 * accept turns a candidate's extent into found's offset, length and missing bytes.
 */
#include "engine/formats/module_format.h"

#include <algorithm>

namespace zendrow {

std::string titleOf(const std::uint8_t* field, std::size_t width) {
    const std::uint8_t* end = std::find(field, field + width, std::uint8_t{0});
    while (end != field && end[-1] == ' ')
        --end;
    return std::string(field, end);
}

Verdict rejection(const ByteSource& source) {
    return source.status() == ReadStatus::Failed ? Verdict::Failed : Verdict::NoModule;
}

Verdict accept(const ByteSource& source, std::uint64_t start, const Extent& extent, std::string title,
               FoundModule& found) {
    if (source.status() != ReadStatus::Ok)
        return rejection(source);
    // Bytes past the file's end count as missing: with start 100, extent.end 500 and a 400-byte
    // file, length is 300 and missing is 100.
    const std::uint64_t present = std::min(extent.end, source.size());
    found.offset = start;
    found.length = present - start;
    found.missing = extent.end - present;
    found.title = std::move(title);
    return Verdict::Module;
}

} // namespace zendrow
