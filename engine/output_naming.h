#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/archive_search.h"
#include "engine/module_locator.h"

namespace zendrow {

/// Which name an output gets; the values are the window's "File names" choices.
enum class NamingRule { Original = 0, FromSourceFiles = 1 };

/// The naming rule for the window's choice index: 0 is "Original", anything else "From source files".
NamingRule namingRuleFromIndex(int index);

/// Title bytes turned into UTF-8 text, read in the code page of the kind's row in kModuleFormats:
/// code page 437 for IT, S3M and XM, ISO 8859-1 for MOD (the Amiga's character set).
std::string titleToUtf8(std::string_view titleBytes, ModuleKind kind = ModuleKind::IT);

/// The title followed by the kind's extension, or nothing when the title cannot be a plain file
/// name on every platform: empty or only spaces and dots, a path separator, a control character
/// (for ISO 8859-1 titles, as MOD's, also 0x80 to 0x9F, its control characters), one of < > : " | ? *, or a
/// reserved Windows device name (CON, NUL, COM0, ... before the first dot).
std::optional<std::string> nameFromTitle(std::string_view titleBytes, ModuleKind kind);

/// The source file's name with its extension (from the last dot) replaced by the kind's extension.
std::string nameFromSource(std::string_view itemName, ModuleKind kind);

/// The name that a module found inside archive members is named after "from source": the last
/// path part of the innermost member name that makes a plain file name (by the rules of titles,
/// on its UTF-8 text, extension aside), else the container's own name. Member names come from the
/// archive's bytes: they are only ever a source of a name, never a path.
std::string memberItemName(const InsidePath& inside, const std::string& containerName);

/// True when the part of name before its first dot (less trailing spaces) is a reserved device name
/// of Windows: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9 (also with the
/// superscript digits 1 to 3), in any letter case.
bool isReservedDeviceName(std::string_view name);

/// folder and name joined with exactly one separator between them.
std::string joinPath(std::string_view folder, std::string_view name);

} // namespace zendrow
