#pragma once

#include <string>
#include <string_view>

namespace zendrow {

/// The character sets that module titles and archive member names were written in.
enum class CodePage {
    Cp437,  ///< DOS and Windows' OEM set: IT, S3M, XM titles; zip names without the UTF-8 flag
    Latin1, ///< ISO 8859-1, the Amiga's set: MOD titles, gzip names
};

/// bytes read in page, as UTF-8 text: each byte one character.
std::string toUtf8(std::string_view bytes, CodePage page);

/// Whether text is well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(std::string_view text);

/// bytes as they are when they are well-formed UTF-8, else read in fallback: names that archives
/// may store either way.
std::string utf8OrCodePage(std::string_view bytes, CodePage fallback);

} // namespace zendrow
