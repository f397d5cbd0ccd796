#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/code_page.h"
#include "engine/formats/byte_source.h"
#include "engine/module_scanner.h"

namespace zendrow {

/// What a format's check says of one candidate.
enum class Verdict { Module, NoModule, Failed };

/// One signature of a format: bytes that lie at a fixed offset from the start of every module of it.
struct Signature {
    std::string_view bytes;
    std::uint16_t offset = 0; ///< from the module's first byte
    std::uint8_t variant = 0; ///< handed to the check: a MOD tag's channel count, else 0
};

/// Decides whether the candidate at start is a module of the format (the signature with variant
/// matched there). On Module fills found's offset, length, missing and title (the search fills in
/// its kind). Reads only through source; NoModule when a structure it needs lies past the end or
/// the source's allowance runs out, Failed when a read failed.
using FormatCheck = Verdict(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

// --- The parts every row must give ------------------------------------------------------------------
// None of these types has a default constructor, so a row that leaves one out does not compile; each
// is made by a consteval constructor that refuses an empty or malformed value, so a row that botches
// one does not compile either: the error points at the throw that says what is wrong.

namespace row_parts {

consteval bool isCapitalOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
consteval bool isSmallOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
consteval bool isPrintable(char c) {
    return c >= 0x20 && c < 0x7F;
}

} // namespace row_parts

/// The short name of the help text and the README: "IT", "669". 2 to 8 capitals or digits.
struct FormatName : std::string_view {
    consteval FormatName(const char* name) : std::string_view(name) {
        if (size() < 2 || size() > 8)
            throw "a format's name has 2 to 8 characters";
        for (char c : *this)
            if (!row_parts::isCapitalOrDigit(c))
                throw "a format's name is capitals and digits";
    }
};

/// The format's full name: "Impulse Tracker". Printable ASCII, neither empty nor padded.
struct FormatLongName : std::string_view {
    consteval FormatLongName(const char* name) : std::string_view(name) {
        if (empty() || front() == ' ' || back() == ' ')
            throw "a format's long name is neither empty nor padded with spaces";
        for (char c : *this)
            if (!row_parts::isPrintable(c))
                throw "a format's long name is printable ASCII";
    }
};

/// The JSON "kind": "it". 1 to 8 small letters or digits.
struct KindName : std::string_view {
    consteval KindName(const char* name) : std::string_view(name) {
        if (empty() || size() > 8)
            throw "a format's JSON kind has 1 to 8 characters";
        for (char c : *this)
            if (!row_parts::isSmallOrDigit(c))
                throw "a format's JSON kind is small letters and digits";
    }
};

/// The extension of the format's outputs, with its dot: ".it". 1 to 8 small letters or digits after it.
struct OutputExtension : std::string_view {
    consteval OutputExtension(const char* extension) : std::string_view(extension) {
        if (size() < 2 || size() > 9 || front() != '.')
            throw "a format's extension is a dot and 1 to 8 characters";
        for (char c : substr(1))
            if (!row_parts::isSmallOrDigit(c))
                throw "a format's extension is small letters and digits after its dot";
    }
};

/// The code page the format's titles are written in.
struct TitleCodePage {
    consteval TitleCodePage(CodePage codePage) : page(codePage) {
        if (page != CodePage::Cp437 && page != CodePage::Latin1)
            throw "a format's titles are in code page 437 or ISO 8859-1";
    }
    constexpr operator CodePage() const { return page; }
    CodePage page;
};

/// The signatures of a format, any one of which marks a candidate: one or more, each of 2 to 32 bytes.
struct SignatureList : std::span<const Signature> {
    template <std::size_t N>
    consteval SignatureList(const Signature (&signatures)[N]) : std::span<const Signature>(signatures) {
        for (const Signature& signature : signatures)
            if (signature.bytes.size() < 2 || signature.bytes.size() > 32)
                throw "a signature has 2 to 32 bytes";
    }
};

/// The hue of the format's modules in the window's strip of a container, in degrees (0 to 359).
/// Each format keeps its own, so that adding one changes no other's colour.
struct StripHue {
    consteval StripHue(int degrees) : hue(degrees) {
        if (hue < 0 || hue >= 360)
            throw "a hue is 0 to 359 degrees";
    }
    constexpr operator int() const { return hue; }
    int hue;
};

/// Everything the program knows of one module format: one row of kModuleFormats
/// (engine/formats/module_formats.h), defined in the format's own file.
struct ModuleFormat {
    FormatName name;
    FormatLongName longName;
    KindName kindName;
    OutputExtension extension;
    TitleCodePage codePage;
    std::size_t titleWidth = 0;                     ///< bytes of the title field; 0: none the check can read
    SignatureList signatures;                       ///< any one marks a candidate
    std::string_view signatureNote{};               ///< what the check looks at besides the signature, for the README
    std::span<const std::string_view> fuzzTokens{}; ///< other bytes its check looks for, for the fuzz dictionary
    FormatCheck& check;                             ///< a reference: it cannot be null
    StripHue stripHue;
};

// --- Helpers the checks share ----------------------------------------------------------------------

inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

/// The raw title: the field up to its first NUL, trailing spaces dropped.
std::string titleOf(const std::uint8_t* field, std::size_t width);

/// Where a candidate's structures end (a file offset, possibly past the file's end).
struct Extent {
    std::uint64_t end = 0;
    void cover(std::uint64_t structureEnd) {
        if (structureEnd > end)
            end = structureEnd;
    }
};

/// The verdict on a candidate that is turned down: Failed when a read failed, else NoModule.
Verdict rejection(const ByteSource& source);

/// Fills found for a module at start that ends at extent.end: the bytes present and those missing
/// past the file's end. Module when every read went well, else rejection(source).
Verdict accept(const ByteSource& source, std::uint64_t start, const Extent& extent, std::string title,
               FoundModule& found);

} // namespace zendrow
