// Prints what the manual pages say of the formats, from the table of formats, for
// fill_formats.cmake: the count on the first line, the short names as a phrase on the second.
#include <cstdio>

#include "engine/formats/module_formats.h"

int main() {
    std::printf("%zu\n%s\n", zendrow::kModuleFormats.size(), zendrow::formatNamesText().c_str());
    return 0;
}
