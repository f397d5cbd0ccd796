#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// Farandole Composer: "FAR" and 0xFE at the start, then the title, then CR, LF and 0x1A.
///
/// A candidate is a module when its default tempo is below 16, its header (whose stored length
/// counts from the module's start) holds at least the fixed part, the song text and the order
/// header, every stored pattern has 1 to 256 rows of 16 channels (a size of 2 + 64 per row), and
/// every sample is at most 64 KiB with its loop inside that. The header, the patterns' sizes and
/// the samples' headers must be in the file.
///
/// The module ends after the last sample: the header, the patterns (their sizes from the order
/// header), the map of used samples, then each used sample's header and data. A cut in the samples
/// counts a header's 48 bytes as missing for each sample still to come.
Verdict checkFar(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kFarSignatures = {{{"FAR\xFE", 0, 0}}};

inline constexpr std::array<std::string_view, 1> kFarFuzzTokens = {"\r\n\x1A"};

inline constexpr ModuleFormat kFarFormat{
    .kind = ModuleKind::FAR,
    .name = "FAR",
    .longName = "Farandole Composer",
    .kindName = "far",
    .extension = ".far",
    .codePage = CodePage::Cp437,
    .titleWidth = 40,
    .signatures = kFarSignatures,
    .signatureNote = "with CR, LF, 0x1A at 44, patterns of 1 to 256 rows and samples of at most 64 KiB",
    .fuzzTokens = kFarFuzzTokens,
    .check = checkFar,
};

} // namespace zendrow
