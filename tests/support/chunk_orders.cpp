/*
 * Gathers one or two modules for each chunked format, with their chunks laid out in an order other
 * than their tracker's. Each module is built by that format's builder from a layout that names the
 * order. Six layouts give an explicit list of chunk IDs in chunkOrder, while PSM, DSM and MED take
 * a flag that moves the song tables, the patterns or the instruments. Each entry carries a
 * description, the format kind, the bytes, libopenmpt's name for the format and the title it
 * should read.
 */
#include "tests/support/chunk_orders.h"

#include "tests/support/dbm_builder.h"
#include "tests/support/dsm_builder.h"
#include "tests/support/j2b_builder.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/med_builder.h"
#include "tests/support/okt_builder.h"
#include "tests/support/psm_builder.h"

namespace zendrow::test {

// The two OKT entries give buildOkt no title, so the title they expect is empty. J2B appears once
// with its AMFF layout and once with .am set, each with its own title.
std::vector<ReorderedModule> reorderedModules() {
    // The list is built anew on each call, so each caller owns fresh bytes.
    return {
        {"DBM, sample data before the info chunk, its name last", ModuleKind::DBM,
         buildDbm({.title = "Reordered",
                   .samples = {{.length = 64}, {.length = 32, .bytesPerFrame = 2}},
                   .chunkOrder = {"SMPL", "PATT", "INST", "SONG", "INFO", "NAME"}}),
         "dbm", "Reordered"},
        {"MDL, sample data first, its info chunk last", ModuleKind::MDL,
         buildMdl({.title = "Reordered", .samples = {500}, .message = "m", .chunkOrder = {"SA", "IS", "ME", "IN"}}),
         "mdl", "Reordered"},
        {"chunked PSM, the song after the patterns and samples", ModuleKind::PSM,
         buildPsm({.title = "Reordered", .patterns = 2, .samples = {10}, .tablesLast = true}), "psm", "Reordered"},
        {"J2B AMFF, the patterns before the orders and the main chunk", ModuleKind::J2B,
         buildJ2b({.title = "Reordered", .patterns = 2, .chunkOrder = {"PATT", "ORDR", "MAIN"}}), "j2b", "Reordered"},
        {"J2B AM, the patterns before the orders and the init chunk", ModuleKind::J2B,
         buildJ2b({.title = "Reordered AM", .am = true, .patterns = 2, .chunkOrder = {"PATT", "ORDR", "INIT"}}), "j2b",
         "Reordered AM"},
        // The song must be DSM's first chunk, as players read it; the others come in any order.
        {"DSM, the patterns before the samples", ModuleKind::DSM,
         buildDsm({.title = "Reordered", .patterns = 2, .samples = {500}, .patternsFirst = true}), "dsm", "Reordered"},
        {"OKT, sample data and patterns first, the channel modes last", ModuleKind::OKT,
         buildOkt({.patterns = 2,
                   .samples = {{.length = 100}, {.length = 50}},
                   .chunkOrder = {"SBOD", "PBOD", "PATT", "PLEN", "SLEN", "SPEE", "SAMP", "CMOD"}}),
         "okt", ""},
        {"OKT, the song's chunks between the patterns", ModuleKind::OKT,
         buildOkt({.patterns = 2, .samples = {{.length = 100}}, .chunkOrder = {"PBOD", "CMOD", "SBOD"}}), "okt", ""},
        // MED's structures lie where its offsets say.
        {"MED, the instruments before the song and blocks", ModuleKind::MED,
         buildMed({.title = "Reordered", .version = 1, .samples = {{.length = 64}}, .samplesFirst = true}), "med",
         "Reordered"},
    };
}

} // namespace zendrow::test
