#include "engine/formats/module_formats.h"

namespace zendrow {

std::string formatNamesText() {
    std::string text;
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i) {
        if (i > 0)
            text += i + 1 == kModuleFormats.size() ? " and " : ", ";
        text += kModuleFormats[i].name;
    }
    return text;
}

} // namespace zendrow
