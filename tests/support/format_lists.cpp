/*
 * Renders text listings from the kModuleFormats table: lines for a libFuzzer dictionary, plain
 * signature lines, the README's bullet list and its one-line summary. quoted escapes bytes for
 * both the dictionary and the README. readmeFormatList wraps each format's signature words onto a
 * new line whenever a word would pass column 100.
 */
#include "tests/support/format_lists.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <span>

#include "engine/formats/module_formats.h"

namespace zendrow::test {

namespace {

std::string placeText(std::uint16_t offset) {
    // Offset 0 reads as "at the start", and 12 reads as "12 bytes in".
    return offset == 0 ? "at the start" : std::to_string(offset) + " bytes in";
}

/// The short names of the rows from first on as a phrase: "MTM, 669 and STM".
std::string namesFrom(std::size_t first, std::size_t end) {
    std::string text;
    for (std::size_t i = first; i < end; ++i) {
        // The separator before the last name is " and " and all others are ", ", so rows 0 to 2
        // give "A, B and C".
        if (i > first)
            text += i + 1 == end ? " and " : ", ";
        text += kModuleFormats[i].get().name;
    }
    return text;
}

} // namespace

std::string quoted(std::string_view bytes) {
    std::string text = "\"";
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes, bytes from 0x7F up, the quote and the backslash become \xNN. The 5-byte
        // buffer holds those four characters plus the terminator.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        } else {
            text += ch;
        }
    }
    return text + "\"";
}

std::string dictionaryTokens() {
    std::string text;
    // Signatures are added before fuzz tokens, and a repeated token is skipped, so a token that is
    // both keeps the signature's place.
    std::set<std::string_view> seen;
    auto add = [&](std::string_view token) {
        if (seen.insert(token).second)
            text += quoted(token) + "\n";
    };
    for (const ModuleFormat& format : kModuleFormats)
        for (const Signature& signature : format.signatures)
            add(signature.bytes);
    for (const ModuleFormat& format : kModuleFormats)
        for (std::string_view token : format.fuzzTokens)
            add(token);
    return text;
}

std::string signatureLines() {
    std::string text;
    // The raw bytes are written without escaping, one signature per line.
    for (const ModuleFormat& format : kModuleFormats)
        for (const Signature& signature : format.signatures)
            text += std::string(signature.bytes) + "\n";
    return text;
}

std::string readmeFormatList() {
    std::string text;
    for (const ModuleFormat& format : kModuleFormats) {
        std::string line = "  - " + std::string(format.name) + " (" + std::string(format.longName) + ", `" +
                           std::string(format.extension) + "`): ";
        const std::span<const Signature> signatures = format.signatures;
        // oneOffset is also true for a single signature, but that case takes the first branch.
        const bool oneOffset = std::all_of(signatures.begin(), signatures.end(), [&](const Signature& signature) {
            return signature.offset == signatures[0].offset;
        });
        if (signatures.size() == 1) {
            line += quoted(signatures[0].bytes) + " " + placeText(signatures[0].offset);
        } else {
            // Signatures at one offset are listed once with it; others each with their own.
            line += oneOffset ? "one of " : "";
            for (std::size_t i = 0; i < signatures.size(); ++i) {
                const bool last = i + 1 == signatures.size();
                std::string word = quoted(signatures[i].bytes);
                if (!oneOffset)
                    word += " " + placeText(signatures[i].offset);
                // A list at one shared offset joins its words with commas only, because "one of"
                // already reads as a choice. A list with its own offsets puts " or" after the
                // second-to-last word: "\"A\" at the start, \"B\" 4 bytes in or \"C\" 8 bytes in".
                word += last ? "" : (oneOffset ? "," : (i + 2 == signatures.size() ? " or" : ","));
                // A word that would reach past column 100, counting the space before it, starts a
                // new line indented by four spaces.
                if (line.size() + 1 + word.size() > 100) {
                    text += line + "\n";
                    line = "    " + word;
                } else {
                    // No space is added after a line that already ends in one, as after "one of "
                    // or "): ".
                    line += (line.back() == ' ' ? "" : " ") + word;
                }
            }
            if (oneOffset)
                line += " " + placeText(signatures[0].offset);
        }
        if (!format.signatureNote.empty())
            line += ", " + std::string(format.signatureNote);
        text += line + "\n";
    }
    return text;
}

std::string readmeFormatSummary() {
    // The first four are the formats of the first search; the others came after.
    constexpr std::size_t kFirst = 4;
    // kFirst splits the table into rows 0 to 3 and rows 4 to the end; each group is phrased by
    // namesFrom with " and " before its last name.
    return std::to_string(kModuleFormats.size()) + " tracker formats (" + namesFrom(0, kFirst) +
           ", and the DOS and Amiga formats games also used: " + namesFrom(kFirst, kModuleFormats.size()) + ")";
}

} // namespace zendrow::test
