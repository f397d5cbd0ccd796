// A build without libancient (MinGW here) leaves the packed streams unopened: their rows stay in
// the tables, so that help texts say what this build does not open.

#include "archive/packed_stream.h"

namespace zendrow::archive {

const OpenAt kOpenPackedStream = nullptr;
const WholeFileReader kPowerPackerReader{"PowerPacker files", nullptr};

} // namespace zendrow::archive
