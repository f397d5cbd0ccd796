#include "engine/formats/module_formats.h"

#include <set>

#include <gtest/gtest.h>

#include "engine/output_naming.h"
#include "tests/support/format_cases.h"
#include "tests/support/format_samples.h"

namespace zendrow {
namespace {

class ModuleFormatsTest : public testing::TestWithParam<ModuleKind> {};

TEST_P(ModuleFormatsTest, RowDescribesModulesOfItsKind) {
    const ModuleKind kind = GetParam();
    const ModuleFormat& format = moduleFormat(kind);
    // A module of the kind as its tracker lays it out: the row must describe it.
    const test::Bytes module = test::samplesOf(kind).plain("Row");
    int signatures = 0;
    for (const Signature& signature : format.signatures)
        signatures += module.compare(signature.offset, signature.bytes.size(), signature.bytes) == 0 ? 1 : 0;
    EXPECT_EQ(signatures, 1) << "exactly one of the row's signatures lies where the row says";
    EXPECT_EQ(extensionOf(kind), format.extension);
    EXPECT_EQ(nameFromTitle("Row", kind), "Row" + std::string(format.extension));
    // The code page decides how a high byte reads: é in ISO 8859-1, Θ in code page 437.
    EXPECT_EQ(titleToUtf8("\xe9", kind), format.codePage == CodePage::Latin1 ? "\xc3\xa9" : "\xce\x98");
    // The search finds it whole, with its title: the other tables place it beside their own modules.
    test::expectModules(test::scanAll(module), {{kind, 0, module.size(), 0, test::foundTitle(kind, "Row")}});
}

std::vector<ModuleKind> everyKind() {
    std::vector<ModuleKind> kinds;
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i)
        kinds.push_back(moduleKindAt(i));
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(Rows, ModuleFormatsTest, testing::ValuesIn(everyKind()),
                         [](const testing::TestParamInfo<ModuleKind>& info) {
                             return std::string(moduleFormat(info.param).name);
                         });

TEST(ModuleFormats, EachFormatHasAHueOfItsOwnInTheStrip) {
    std::set<int> hues;
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i) {
        const ModuleFormat& format = kModuleFormats[i];
        EXPECT_TRUE(hues.insert(format.stripHue).second) << format.name << " has another format's hue";
        // The first 22 keep the colours they had when the hues were spread over 22 kinds.
        if (i < 22) {
            EXPECT_EQ(format.stripHue, static_cast<int>(i) * 360 / 22) << format.name;
        }
    }
}

TEST(ModuleFormats, NamesPhraseListsEveryRow) {
    // The help text's phrase: the rows' names in the table's order, commas between them and "and"
    // before the last, so that a format added needs no change here.
    const std::string names = formatNamesText();
    EXPECT_TRUE(names.starts_with("IT, S3M, XM, MOD, MTM, 669, STM, STX, ULT, PTM, GDM, IMF, AMF, PSM, DSM, MDL, MT2, "
                                  "J2B, OKT, MED, DBM"))
        << names;
    const ModuleFormat& last = kModuleFormats.back();
    EXPECT_TRUE(names.ends_with(" and " + std::string(last.name))) << names;
    std::size_t commas = 0;
    for (std::size_t at = names.find(", "); at != std::string::npos; at = names.find(", ", at + 1))
        ++commas;
    EXPECT_EQ(commas, kModuleFormats.size() - 2) << names;
}

} // namespace
} // namespace zendrow
