#pragma once

#include "archive/archive_reader.h"

namespace zendrow::archive {

/// Opens the packed stream whose packer's magic lies at start (XPK, MMCMP, RNC, CrunchMania,
/// Imploder and its clones: the packers whose header tells where their stream ends), unpacked by
/// libancient; nullptr where the build has no libancient.
extern const OpenAt kOpenPackedStream;

/// PowerPacker, whose sizes sit at the end of its stream: opened only as a whole file or member.
extern const WholeFileReader kPowerPackerReader;

/// The packers' kinds for help texts.
inline constexpr const char* kPackedStreamKinds = "XPK, MMCMP, RNC, CrunchMania and Imploder packed streams";

} // namespace zendrow::archive
