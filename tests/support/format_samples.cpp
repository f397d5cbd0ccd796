/*
 * Gathers each format's FormatSamples row into one static table, built by expanding
 * module_formats.def so the rows follow that file's order. It also answers lookups by kind, gives
 * the title the search reports, adds cut copies of fuzz seeds and joins all the crafted inputs.
 */
#include "tests/support/format_samples.h"

#include "engine/formats/module_formats.h"

namespace zendrow::test {

const std::vector<FormatSamples>& formatSamplesTable() {
    static const std::vector<FormatSamples> table = {
#define ZENDROW_FORMAT(kind, row) formatSamples<ModuleKind::kind>(),
#include "engine/formats/module_formats.def"
    };
    return table;
}

const FormatSamples& samplesOf(ModuleKind kind) {
    // The kind's numeric value is the row index, and at throws for a value past the table's end.
    return formatSamplesTable().at(static_cast<std::size_t>(kind));
}

std::string foundTitle(ModuleKind kind, const std::string& title) {
    return moduleFormat(kind).titleWidth > 0 ? title : std::string();
}

std::vector<FuzzSeed> withCuts(std::vector<FuzzSeed> seeds) {
    std::vector<FuzzSeed> out;
    for (FuzzSeed& seed : seeds) {
        // The cut copy is taken before seed is moved into out, and it is the seed's bytes without
        // the last 7.
        Bytes cut = seed.bytes.substr(0, seed.bytes.size() - 7);
        std::string name = seed.name + "_cut";
        out.push_back(std::move(seed));
        out.push_back({std::move(name), std::move(cut)});
    }
    return out;
}

std::vector<CraftedInput> craftedInputs() {
    std::vector<CraftedInput> inputs;
    for (const FormatSamples& samples : formatSamplesTable())
        inputs.insert(inputs.end(), samples.crafted.begin(), samples.crafted.end());
    return inputs;
}

} // namespace zendrow::test
