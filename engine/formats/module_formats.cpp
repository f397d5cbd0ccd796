/*
 * Two facts drawn from the format table: the farthest byte past a module's start that any
 * signature reaches, worked out on the first call and kept, and the formats' short names joined
 * into one phrase.
 */
#include "engine/formats/module_formats.h"

#include <algorithm>

namespace zendrow {

std::size_t signatureReach() {
    static const std::size_t reach = [] {
        std::size_t longest = 0;
        for (const ModuleFormat& format : kModuleFormats)
            for (const Signature& signature : format.signatures)
                longest = std::max<std::size_t>(longest, signature.offset + signature.bytes.size());
        return longest;
    }();
    return reach;
}

std::string formatNamesText() {
    std::string text;
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i) {
        if (i > 0)
            text += i + 1 == kModuleFormats.size() ? " and " : ", ";
        text += kModuleFormats[i].get().name;
    }
    return text;
}

} // namespace zendrow
