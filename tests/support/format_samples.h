#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "engine/module_locator.h"
#include "tests/support/fixtures.h"

// The tests' table of formats: one row for each line of engine/formats/module_formats.def, defined
// in the format's builder file (tests/support/<format>_builder.cpp) as formatSamples<ModuleKind::X>();
// a format without its row does not link. The table test, the read-back tests, the search's bound
// on work, the fuzz seeds and the benchmarks' corpora all read it.
namespace zendrow::test {

/// A module that libopenmpt must load with the type and title given.
struct ReadBackModule {
    std::string description;
    Bytes module;
    std::string type;  ///< libopenmpt's name of the format
    std::string title; ///< the title libopenmpt reads
};

inline void PrintTo(const ReadBackModule& module, std::ostream* os) {
    *os << module.description;
}

/// A file of candidates that make the format's check work as hard as the format lets it; make
/// returns exactly size bytes (a few KiB at the least).
struct CraftedInput {
    const char* name;
    Bytes (*make)(std::size_t size);
};

/// A small module the fuzzers start from: of one layout of the format, whole or cut.
struct FuzzSeed {
    std::string name;
    Bytes bytes;
};

/// seeds, each followed by itself cut 7 bytes short as NAME_cut.
std::vector<FuzzSeed> withCuts(std::vector<FuzzSeed> seeds);

/// What the tests hold of one format.
struct FormatSamples {
    /// A small module of the format as its tracker lays it out, titled title (a format whose
    /// modules have no title the search reads leaves it out).
    Bytes (*plain)(const std::string& title);
    /// Modules of each layout and variant of the format, which libopenmpt must load; made when asked,
    /// as some are large.
    std::vector<ReadBackModule> (*readBack)();
    /// Small modules of its layouts, whole and cut, that the fuzzers start from (fuzz/make_seeds.cpp).
    std::vector<FuzzSeed> (*fuzzSeeds)();
    /// The files that make the format's check work hardest.
    std::vector<CraftedInput> crafted;
};

template <ModuleKind kind> FormatSamples formatSamples();

#define ZENDROW_FORMAT(kind, row) template <> FormatSamples formatSamples<ModuleKind::kind>();
#include "engine/formats/module_formats.def"

/// Every format's row, in the table's order.
const std::vector<FormatSamples>& formatSamplesTable();

/// The row of kind.
const FormatSamples& samplesOf(ModuleKind kind);

/// The title the search reports for a module of kind titled title: none when the format has no
/// title the search reads.
std::string foundTitle(ModuleKind kind, const std::string& title);

/// Every format's crafted inputs, in the table's order.
std::vector<CraftedInput> craftedInputs();

} // namespace zendrow::test
