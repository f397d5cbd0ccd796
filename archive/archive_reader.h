#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/archive_search.h"
#include "engine/file_system.h"

namespace zendrow::archive {

/// What the reader of one archive kind works with: the bytes that hold the archive (a file, or a
/// member of another archive), the budget of unpacking shared by everything in one file, where
/// members go, and the passwords the user gave for encrypted ones.
///
/// A reader reads the bytes only through bytes.readAt, never past size; trusts no size, count or
/// offset that the archive states without checking it against size and the budget; unpacks each
/// member whole into a MemberBytes and hands it to visitor.member, or tells visitor.notOpened why
/// not; checks every member's check sum where the kind has one ("damaged: ..." when it fails);
/// takes from the budget the packed bytes it feeds a decompressor (MemberBytes takes the unpacked
/// ones); asks visitor.keepGoing every MiB or so of work and returns at once when it or
/// visitor.member says false.
struct ReaderContext {
    InputFile& bytes;
    std::uint64_t size = 0;
    UnpackBudget& budget;
    MemberVisitor& visitor;
    const std::vector<std::string>& passwords;
};

} // namespace zendrow::archive
