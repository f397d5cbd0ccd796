#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "engine/formats/module_format.h"

namespace zendrow {

// The rows, each defined in its format's own file.
#define ZENDROW_FORMAT(kind, row) extern const ModuleFormat row;
#include "engine/formats/module_formats.def"

/// Every format the whole-file search knows, one row each, indexed by ModuleKind: both come from
/// module_formats.def, so they cannot disagree. The search, the help text, the README's list, the
/// manual pages and the fuzz dictionary all come from here: adding a format is its file and its line
/// in module_formats.def. The rows are constants, so the table is ready before any code runs.
inline constexpr std::array kModuleFormats = {
#define ZENDROW_FORMAT(kind, row) std::cref(row),
#include "engine/formats/module_formats.def"
};

/// The row of kind.
constexpr const ModuleFormat& moduleFormat(ModuleKind kind) {
    return kModuleFormats[static_cast<std::size_t>(kind)];
}

/// The kind of the table's row at index.
constexpr ModuleKind moduleKindAt(std::size_t index) {
    return static_cast<ModuleKind>(index);
}

/// How far past a module's start its last signature byte can lie, over every row.
std::size_t signatureReach();

/// The formats' short names as a phrase: "IT, S3M, XM and MOD".
std::string formatNamesText();

} // namespace zendrow
