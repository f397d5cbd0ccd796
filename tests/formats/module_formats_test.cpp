#include "engine/formats/module_formats.h"

#include <set>

#include <gtest/gtest.h>

#include "engine/output_naming.h"
#include "tests/support/amf_builder.h"
#include "tests/support/composer669_builder.h"
#include "tests/support/dbm_builder.h"
#include "tests/support/dsm_builder.h"
#include "tests/support/far_builder.h"
#include "tests/support/gdm_builder.h"
#include "tests/support/imf_builder.h"
#include "tests/support/j2b_builder.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/med_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/mt2_builder.h"
#include "tests/support/mtm_builder.h"
#include "tests/support/okt_builder.h"
#include "tests/support/psm_builder.h"
#include "tests/support/ptm_builder.h"
#include "tests/support/stm_builder.h"
#include "tests/support/stx_builder.h"
#include "tests/support/ult_builder.h"

namespace zendrow {
namespace {

// A module of each kind as the trackers lay it out; the table must describe it.
test::Bytes moduleOf(ModuleKind kind) {
    switch (kind) {
    case ModuleKind::IT:
        return test::buildIt({.title = "Row"});
    case ModuleKind::S3M:
        return test::buildS3m({.title = "Row"});
    case ModuleKind::XM:
        return test::buildXm({.title = "Row"});
    case ModuleKind::MOD:
        return test::buildMod({.title = "Row", .channels = 6});
    case ModuleKind::MTM:
        return test::buildMtm({.title = "Row"});
    case ModuleKind::Composer669:
        return test::buildComposer669({.title = "Row"});
    case ModuleKind::STM:
        return test::buildStm({.title = "Row"});
    case ModuleKind::STX:
        return test::buildStx({.title = "Row"});
    case ModuleKind::ULT:
        return test::buildUlt({.title = "Row"});
    case ModuleKind::PTM:
        return test::buildPtm({.title = "Row"});
    case ModuleKind::GDM:
        return test::buildGdm({.title = "Row"});
    case ModuleKind::IMF:
        return test::buildImf({.title = "Row"});
    case ModuleKind::AMF:
        return test::buildAmf({.title = "Row"});
    case ModuleKind::PSM:
        return test::buildPsm16({.title = "Row"});
    case ModuleKind::DSM:
        return test::buildDsm({.title = "Row"});
    case ModuleKind::MDL:
        return test::buildMdl({.title = "Row"});
    case ModuleKind::MT2:
        return test::buildMt2({.title = "Row"});
    case ModuleKind::J2B:
        return test::buildJ2b({.title = "Row"});
    case ModuleKind::OKT:
        return test::buildOkt({});
    case ModuleKind::MED:
        return test::buildMed({.title = "Row"});
    case ModuleKind::DBM:
        return test::buildDbm({.title = "Row"});
    case ModuleKind::Farandole:
        return test::buildFar({.title = "Row"});
    }
    return {};
}

class ModuleFormatsTest : public testing::TestWithParam<ModuleKind> {};

TEST_P(ModuleFormatsTest, RowDescribesModulesOfItsKind) {
    const ModuleKind kind = GetParam();
    const ModuleFormat& format = moduleFormat(kind);
    const test::Bytes module = moduleOf(kind);
    ASSERT_FALSE(module.empty()) << "no module of this kind in the test";
    int signatures = 0;
    for (const Signature& signature : format.signatures)
        signatures += module.compare(signature.offset, signature.bytes.size(), signature.bytes) == 0 ? 1 : 0;
    EXPECT_EQ(signatures, 1) << "exactly one of the row's signatures lies where the row says";
    EXPECT_EQ(extensionOf(kind), format.extension);
    EXPECT_EQ(nameFromTitle("Row", kind), "Row" + std::string(format.extension));
    // The code page decides how a high byte reads: é in ISO 8859-1, Θ in code page 437.
    EXPECT_EQ(titleToUtf8("\xe9", kind), format.codePage == CodePage::Latin1 ? "\xc3\xa9" : "\xce\x98");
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
    EXPECT_EQ(formatNamesText(),
              "IT, S3M, XM, MOD, MTM, 669, STM, STX, ULT, PTM, GDM, IMF, AMF, PSM, DSM, MDL, MT2, J2B, OKT, MED, DBM and FAR");
}

} // namespace
} // namespace zendrow
