#pragma once

#include <array>
#include <string>

#include "engine/formats/amf_format.h"
#include "engine/formats/composer669_format.h"
#include "engine/formats/dbm_format.h"
#include "engine/formats/dsm_format.h"
#include "engine/formats/far_format.h"
#include "engine/formats/gdm_format.h"
#include "engine/formats/imf_format.h"
#include "engine/formats/it_format.h"
#include "engine/formats/j2b_format.h"
#include "engine/formats/mdl_format.h"
#include "engine/formats/med_format.h"
#include "engine/formats/mod_format.h"
#include "engine/formats/mt2_format.h"
#include "engine/formats/mtm_format.h"
#include "engine/formats/okt_format.h"
#include "engine/formats/psm_format.h"
#include "engine/formats/ptm_format.h"
#include "engine/formats/s3m_format.h"
#include "engine/formats/stm_format.h"
#include "engine/formats/stx_format.h"
#include "engine/formats/ult_format.h"
#include "engine/formats/xm_format.h"

namespace zendrow {

/// Every format the whole-file search knows, one row each, indexed by ModuleKind. The order of the
/// rows is also the order in which candidates that start at the same offset are tried. The search,
/// the help text, the README's list, the fuzz dictionary and bench/scan_signatures.txt all come
/// from here: adding a format is its file and its row.
inline constexpr std::array<ModuleFormat, kModuleKindCount> kModuleFormats = {
    kItFormat,
    kS3mFormat,
    kXmFormat,
    kModFormat,
    kMtmFormat,
    kComposer669Format,
    kStmFormat,
    kStxFormat,
    kUltFormat,
    kPtmFormat,
    kGdmFormat,
    kImfFormat,
    kAmfFormat,
    kPsmFormat,
    kDsmFormat,
    kMdlFormat,
    kMt2Format,
    kJ2bFormat,
    kOktFormat,
    kMedFormat,
    kDbmFormat,
    kFarFormat,
};

namespace formats_detail {

constexpr bool rowIsWhole(const ModuleFormat& format) {
    if (format.name.empty() || format.longName.empty() || format.kindName.empty() || format.extension.size() < 2 ||
        format.extension[0] != '.' || format.signatures.empty())
        return false;
    for (const Signature& signature : format.signatures)
        if (signature.bytes.size() < 2 || signature.bytes.size() > 32)
            return false;
    return true;
}

constexpr bool everyKindHasItsRow() {
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i)
        if (static_cast<std::size_t>(kModuleFormats[i].kind) != i || !rowIsWhole(kModuleFormats[i]))
            return false;
    return true;
}

constexpr std::size_t lookahead() {
    std::size_t longest = 0;
    for (const ModuleFormat& format : kModuleFormats)
        for (const Signature& signature : format.signatures)
            longest = std::max<std::size_t>(longest, signature.offset + signature.bytes.size());
    return longest;
}

} // namespace formats_detail

static_assert(formats_detail::everyKindHasItsRow(),
              "every ModuleKind needs its row in kModuleFormats, in the enum's order, with every field set");

/// How far past a module's start its last signature byte can lie.
inline constexpr std::size_t kSignatureReach = formats_detail::lookahead();

/// The row of kind.
constexpr const ModuleFormat& moduleFormat(ModuleKind kind) {
    return kModuleFormats[static_cast<std::size_t>(kind)];
}

/// The formats' short names as a phrase: "IT, S3M, XM and MOD".
std::string formatNamesText();

} // namespace zendrow
