#include "tests/support/pt36_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildPt36(const Pt36Layout& layout) {
    // ProTracker counts each chunk's header in its size, and "MODL" in the first chunk's.
    Bytes version(10, '\0');
    putRaw(version, 4, "PT3.61");
    const Bytes vers = "VERS" + u32be(4 + 8 + version.size()) + version;

    Bytes info(64, '\0');
    putText(info, 0, layout.name, 32);
    putBe16(info, 32, 31);  // samples
    putBe16(info, 34, static_cast<unsigned>(layout.module.orders.size()));
    putBe16(info, 38, 64);  // volume
    putBe16(info, 40, 125); // tempo
    putBe16(info, 46, 6);   // the date: 1.6.1995, 12:00:00
    putBe16(info, 44, 1);
    putBe16(info, 48, 95);
    putBe16(info, 50, 12);
    const Bytes infoChunk = "INFO" + u32be(8 + info.size()) + info;

    Bytes comment(32, '\0');
    putText(comment, 0, layout.author, 32);
    const Bytes cmnt = "CMNT" + u32be(8 + comment.size()) + comment;

    const Bytes module = buildMod(layout.module);
    const Bytes ptdt = "PTDT" + u32be(module.size() + (layout.ptdtSizeCountsItsHeader ? 8 : 0)) + module;

    const Bytes body = "MODL" + vers + infoChunk + layout.extraChunk + cmnt + ptdt;
    return "FORM" + u32be(body.size()) + body;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A FORM as long as the file of empty chunks after "VERS": its candidate walks 8 bytes at a time
/// to the end of the file, where no "PTDT" is found.
Bytes craftedPt36Chunks(std::size_t size) {
    Bytes out = "FORM" + u32be(size - 8) + "MODL" + "VERS" + u32be(12);
    while (out.size() + 8 <= size)
        out += "CMNT" + u32be(8);
    out.resize(size, '\0');
    return out;
}

/// "MODL" over and over: a candidate every 4 bytes, each turned down at its first chunk.
Bytes craftedPt36Tags(std::size_t size) {
    return repeated("MODL", size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::PT36>() {
    return {
        .plain = [](const std::string& title) { return buildPt36({.name = title}); },
        // libopenmpt 0.6.9 reads them with its ProTracker loader and names their type "mod".
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"ProTracker 3.6, the song's name in INFO",
                     buildPt36({.name = "Song of thirty-two characters!!",
                                .module = {.title = "Inner", .orders = {0, 2, 1}, .sampleWords = {100, 0, 50}}}),
                     "mod", "Song of thirty-two characters!!"},
                    {"ProTracker 3.6, no name in INFO: the module's title",
                     buildPt36({.module = {.title = "Inner title"}}), "mod", "Inner title"},
                    {"ProTracker 3.6, PTDT's size counting its header",
                     buildPt36({.name = "Counted", .ptdtSizeCountsItsHeader = true}), "mod", "Counted"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"pt36", buildPt36({.name = "Seed PT36", .module = {.orders = {0, 1}, .sampleWords = {8, 0, 5}}})},
                });
            },
        .crafted = {{"pt36_chunks", craftedPt36Chunks}, {"pt36_tags", craftedPt36Tags}},
    };
}

} // namespace zendrow::test
