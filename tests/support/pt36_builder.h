#pragma once

#include <string>

#include "tests/support/fixtures.h"
#include "tests/support/mod_builder.h"

// ProTracker 3.6 modules of known layout: an IFF "FORM" of type "MODL" around a ProTracker module,
// with the chunks' sizes as ProTracker writes them. The module's exact length is the string's size.
namespace zendrow::test {

struct Pt36Layout {
    std::string name{};                    ///< the song's name in "INFO"
    ModLayout module{};                    ///< the ProTracker module in "PTDT"
    std::string author{"UNNAMED AUTHOR"};  ///< the first 32 bytes of "CMNT"
    bool ptdtSizeCountsItsHeader = false;  ///< as the other chunks' sizes do
    Bytes extraChunk{};                    ///< a whole chunk stored between "INFO" and "CMNT"
};

Bytes buildPt36(const Pt36Layout& layout);

} // namespace zendrow::test
