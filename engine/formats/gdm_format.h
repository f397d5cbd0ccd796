#pragma once

#include <array>
#include <string_view>

#include "engine/formats/module_format.h"

namespace zendrow {

/// General DigiMusic (BWSB's 2GDM): "GDM\xFE" at the start, "GMFS" at 71 after the bytes 13, 10, 26.
///
/// A candidate is a module when its header is sane (format version 1.0, an original format of 1 to
/// 9, at least one channel in the panning map) and its order table and sample headers lie whole in
/// the file; every offset that is followed (orders, patterns, sample headers, sample data with any
/// bytes, the message, scrolly script and text graphic with a length) must land inside the file and
/// past the 157-byte header.
///
/// The module ends just after the last of its structures: orders, sample headers, the patterns
/// walked one length after the other, the sample data (the samples' byte lengths back to back),
/// and the three texts; a pattern whose length is cut by the file's end counts 2 bytes for it and
/// each pattern still to come as missing.
Verdict checkGdm(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found);

inline constexpr std::array<Signature, 1> kGdmSignatures = {{{"GDM\xFE", 0, 0}}};

inline constexpr std::array<std::string_view, 2> kGdmFuzzTokens = {"GMFS", "\r\n\x1a"};

inline constexpr ModuleFormat kGdmFormat{
    .kind = ModuleKind::GDM,
    .name = "GDM",
    .longName = "General DigiMusic",
    .kindName = "gdm",
    .extension = ".gdm",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kGdmSignatures,
    .signatureNote = "with \"GMFS\" at 71, version 1.0",
    .fuzzTokens = kGdmFuzzTokens,
    .check = checkGdm,
};

} // namespace zendrow
