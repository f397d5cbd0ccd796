#pragma once

#include <string>
#include <string_view>

// Lists of the formats written from the table kModuleFormats (engine/formats/module_formats.h) for
// the files that name them: the README, the fuzz dictionary, the benchmark's signature list.
namespace zendrow::test {

/// bytes in double quotes, as the README and libFuzzer's dictionaries write them: printable ASCII as
/// it is, any other byte, the quote and the backslash as \xNN.
std::string quoted(std::string_view bytes);

/// Every signature and other token of every format, each once, in the table's order: one quoted
/// token a line, a libFuzzer dictionary.
std::string dictionaryTokens();

/// Every signature of every format, one a line, as grep -F -f takes them.
std::string signatureLines();

/// The README's list of the formats and their signatures: one bullet a format, wrapped at 100 columns.
std::string readmeFormatList();

/// The README's summary of the formats: "22 tracker formats (IT, S3M, XM and MOD, and the DOS and
/// Amiga formats games also used: MTM, ..., DBM and FAR)".
std::string readmeFormatSummary();

} // namespace zendrow::test
