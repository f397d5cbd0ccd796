/*
 * Builds the file names that outputs get and joins them to folders. A name comes either from a
 * module's title bytes, or from a source file or archive member name with the kind's extension in
 * place of its own. A title is refused whole when any byte, or the finished name, could not be a
 * plain file name. isRefusedByte and isReservedDeviceName hold the character and device-name rules
 * used by both ways, and the code page and extension come from the kind's row of the module
 * formats.
 */
#include "engine/output_naming.h"

#include <algorithm>

#include "engine/ascii_text.h"
#include "engine/code_page.h"
#include "engine/formats/module_formats.h"

namespace zendrow {

namespace {

// Only kinds read in the Latin1 code page refuse 0x80 to 0x9F; other kinds pass those bytes on to
// the code-page conversion.
bool isRefusedByte(unsigned char c, ModuleKind kind) {
    if (c < 0x20 || c == 0x7F)
        return true;
    if (moduleFormat(kind).codePage == CodePage::Latin1 && c >= 0x80 && c <= 0x9F)
        return true;
    // Both path separators are in this list, so a title holding either gives no name and can never
    // reach into another folder.
    constexpr std::string_view refused = "<>:\"|?*/\\";
    return refused.find(static_cast<char>(c)) != std::string_view::npos;
}

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

} // namespace

// Any index but 0, negative ones too, gives FromSourceFiles.
NamingRule namingRuleFromIndex(int index) {
    return index == 0 ? NamingRule::Original : NamingRule::FromSourceFiles;
}

std::string titleToUtf8(std::string_view titleBytes, ModuleKind kind) {
    return toUtf8(titleBytes, moduleFormat(kind).codePage);
}

bool isReservedDeviceName(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    // Windows drops trailing spaces before it looks: "CON .it" is the console too.
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (equalsIgnoringAsciiCase(stem, device))
            return true;
    // A stem under four bytes cannot be COM or LPT with a number; "COM10" gets past this test but
    // is not reserved, since its number is two bytes long.
    if (stem.size() < 4 ||
        !(equalsIgnoringAsciiCase(stem.substr(0, 3), "COM") || equalsIgnoringAsciiCase(stem.substr(0, 3), "LPT")))
        return false;
    // COM0 to COM9 (Windows now reserves 0 too), and the superscript digits that Windows takes as
    // 1 to 3 (code page 437 has "²").
    const std::string_view number = stem.substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xc2\xb9" ||
           number == "\xc2\xb2" || number == "\xc2\xb3";
}

std::optional<std::string> nameFromTitle(std::string_view titleBytes, ModuleKind kind) {
    // A title of only spaces and dots has no usable stem, so it gives no name rather than an
    // extension alone.
    const bool onlySpacesAndDots = titleBytes.find_first_not_of(" .") == std::string_view::npos; // also true when empty
    if (onlySpacesAndDots)
        return std::nullopt;
    if (std::any_of(titleBytes.begin(), titleBytes.end(),
                    [kind](char c) { return isRefusedByte(static_cast<unsigned char>(c), kind); }))
        return std::nullopt;
    // The device check runs after conversion and after the extension is added, since
    // isReservedDeviceName looks only before the first dot and compares the UTF-8 form of the
    // superscript digits.
    std::string name = titleToUtf8(titleBytes, kind);
    name += extensionOf(kind);
    if (isReservedDeviceName(name))
        return std::nullopt;
    return name;
}

std::string nameFromSource(std::string_view itemName, ModuleKind kind) {
    // With no dot, rfind gives npos and the whole name is kept: "song.mod" and "song" both become
    // "song" plus the extension, while a name whose only dot is its first byte leaves the
    // extension alone.
    std::string name(itemName.substr(0, itemName.rfind('.')));
    name += extensionOf(kind);
    return name;
}

namespace {

// Member names long enough to run past a disk's name limit are no use as a name.
constexpr std::size_t kLongestMemberStem = 200;

// Gives the last path part, extension kept, when its stem before the last dot is not blank, at
// most 200 bytes, valid UTF-8, free of control and refused characters and not a device name.
// Slashes need no test, since the base holds none.
std::optional<std::string> usableMemberName(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? base : base.substr(0, dot);
    if (stem.find_first_not_of(" .") == std::string_view::npos || stem.size() > kLongestMemberStem ||
        !isUtf8(stem))
        return std::nullopt;
    for (const char ch : stem) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || std::string_view("<>:\"|?*").find(ch) != std::string_view::npos)
            return std::nullopt;
    }
    if (isReservedDeviceName(stem))
        return std::nullopt;
    return std::string(base);
}

} // namespace

std::string memberItemName(const InsidePath& inside, const std::string& containerName) {
    // Walks from the innermost member outwards, so the nearest usable name wins; an empty path, or
    // one with no usable name, gives the container's name.
    for (auto place = inside.rbegin(); place != inside.rend(); ++place)
        if (std::optional<std::string> name = usableMemberName(place->name))
            return *name;
    return containerName;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder yields the name alone; otherwise a separator is added only when the folder
    // does not already end in one, so "out" and "a.it" give "out/a.it" where kSeparator is a
    // slash.
    if (!path.empty() && !isPathSeparator(path.back()))
        path += kSeparator;
    path += name;
    return path;
}

} // namespace zendrow
