#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// The two formats that share the name AMF: DSMI's Advanced Music Format ("AMF" and a version of
/// 1 or 8 to 14 at the start; kDsmiVariant) and the ASYLUM Music Format (its 25-byte signature at
/// the start; variant 0), which has no title.
///
/// DSMI: a candidate is a module when it has samples, orders and tracks (and 1 to 16 channels
/// before version 12, 1 to 32 from it, 4 before version 9), each sample header says a type of 0
/// or 1 and an index up to the sample count, and its header, orders, sample headers (59 bytes
/// before version 10, 65 from it, 59 in version 10 when read as 65 they are not sane) and track
/// map lie whole in the file. The module ends after the tracks, walked one count after the other
/// (a count cut by the file's end counts 3 bytes for it and each track still to come as missing),
/// and the sample data: for each sample index, the length of the last header that names it.
///
/// ASYLUM: a candidate is a module when it has at most 64 samples and its header, orders and 64
/// sample headers (2662 bytes) lie whole in the file; it ends after its patterns (2048 bytes each)
/// and its samples' data.
Verdict checkAmf(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::uint8_t kDsmiVariant = 1;

/// DSMI's version byte is read by the check: one of its values is a line feed, which a signature
/// list of one signature a line cannot hold.
inline constexpr std::array<Signature, 2> kAmfSignatures = {{
    {"AMF", 0, kDsmiVariant},
    {{"ASYLUM Music Format V1.0\0", 25}, 0, 0},
}};

inline constexpr std::array<std::string_view, 3> kAmfFuzzTokens = {"AMF\x01", "AMF\x0a", "AMF\x0e"};

inline constexpr ModuleFormat kAmfFormat{
    .kind = ModuleKind::AMF,
    .name = "AMF",
    .longName = "DSMI Advanced Music Format, ASYLUM Music Format",
    .kindName = "amf",
    .extension = ".amf",
    .codePage = CodePage::Cp437,
    .titleWidth = 32, // DSMI's; ASYLUM modules have no title
    .signatures = kAmfSignatures,
    .signatureNote = "the first with a version of 1 or 8 to 14 after it",
    .fuzzTokens = kAmfFuzzTokens,
    .check = checkAmf,
};

} // namespace zendrow
