#include "engine/formats/it_walk.h"
#include "engine/formats/module_formats.h"

namespace zendrow {

namespace {

/// OpenMPT's own format: "IMPM", Impulse Tracker's layout made with OpenMPT's MPTM version (0x889 to
/// 0xFFF), then OpenMPT's trailer.
///
/// A candidate is a module when its IT layout is a module as the IT row checks it, its version is
/// MPTM's and, just after that layout and OpenMPT's properties, OpenMPT's trailer lies: a serialized
/// block with its map, then a u32 that points back at the block. The module ends after that pointer,
/// as OpenMPT writes it; a trailer cut by the file's end counts as missing, at least as far as the
/// block's header says it reaches.
Verdict checkMptm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    ItWalk walk;
    if (const Verdict verdict = walkItLayout(source, start, walk); verdict != Verdict::Module)
        return verdict;
    const std::optional<std::uint64_t> end = mptmEnd(source, start, walk);
    if (!end)
        return rejection(source);
    walk.extent.cover(*end);
    return accept(source, start, walk.extent, std::move(walk.title), found);
}

constexpr Signature kSignatures[] = {{"IMPM", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"228"};

} // namespace

constexpr ModuleFormat kMptmFormat{
    .name = "MPTM",
    .longName = "OpenMPT",
    .kindName = "mptm",
    .extension = ".mptm",
    .codePage = CodePage::Cp437,
    .titleWidth = 26,
    .signatures = kSignatures,
    .signatureNote = "with OpenMPT's MPTM version and its trailer after the IT layout",
    .fuzzTokens = kFuzzTokens,
    .check = checkMptm,
    .stripHue = 286,
};

} // namespace zendrow
