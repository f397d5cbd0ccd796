#pragma once

#include <string>
#include <vector>

#include "engine/module_locator.h"
#include "tests/support/fixtures.h"

// Modules of the chunked formats with their chunks stored in an order other than their tracker's,
// as players read them: the search must still find each whole (tests/formats/chunk_order_test.cpp)
// and libopenmpt must load it (tests/module_readback_test.cpp).
namespace zendrow::test {

struct ReorderedModule {
    std::string description;
    ModuleKind kind;
    Bytes module;
    std::string type;  ///< libopenmpt's name of the format
    std::string title; ///< the title libopenmpt reads; the search's is foundTitle(kind, title)
};

/// One or two for each chunked format.
std::vector<ReorderedModule> reorderedModules();

} // namespace zendrow::test
