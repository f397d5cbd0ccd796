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
/// matched there). On Module fills found (kind, offset, length, missing, title). Reads only
/// through source; NoModule when a structure it needs lies past the end or the source's
/// allowance runs out, Failed when a read failed.
using FormatCheck = Verdict(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

/// Everything the program knows of one module format; one row of kModuleFormats.
struct ModuleFormat {
    ModuleKind kind{};
    std::string_view name;      ///< short, as in the help text: "IT"
    std::string_view longName;  ///< "Impulse Tracker"
    std::string_view kindName;  ///< the JSON "kind": "it"
    std::string_view extension; ///< of its outputs, with the dot: ".it"
    CodePage codePage = CodePage::Cp437;           ///< of its titles
    std::size_t titleWidth = 0;                   ///< bytes of the title field; 0: none the check can read
    std::span<const Signature> signatures;        ///< any one marks a candidate
    std::string_view signatureNote;               ///< what the check looks at besides the signature, for the README
    std::span<const std::string_view> fuzzTokens; ///< other bytes its check looks for, for the fuzz dictionary
    FormatCheck& check;                           ///< a reference: a row without its check does not compile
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

/// Fills found for a module of kind at start that ends at extent.end: the bytes present and those
/// missing past the file's end. Module when every read went well, else rejection(source).
Verdict accept(const ByteSource& source, ModuleKind kind, std::uint64_t start, const Extent& extent, std::string title,
               FoundModule& found);

} // namespace zendrow
