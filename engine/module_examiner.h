#pragma once

#include <cstdint>
#include <string>

#include "engine/file_system.h"

namespace zendrow {

/// What a player makes of one module's bytes: the song as it would play, not as its header claims.
struct ModuleDetails {
    /// True when the player loaded the module; the counts below are then the player's own.
    bool playable = false;
    /// True when the module was larger than the examiner reads, so that nothing is known of it:
    /// playable is then false, but the module is not counted as one that does not play.
    bool tooLarge = false;
    double duration = 0.0; ///< seconds of the first song, as the player would play it through once
    int channels = 0;
    int patterns = 0;
    int instruments = 0;
    int samples = 0;
    std::string tracker{}; ///< the program that wrote it, as the player names it; may be empty
    std::string reason{};  ///< why it is not playable (or not looked at), when it is not
};

/// Looks at a module found by the run, where its bytes are at hand (for a module inside an archive
/// member, they exist only then). Called on the reading side of the run, by several jobs at once:
/// an implementation must be safe to call from several threads. It reads only the module's own
/// bytes, at most a fixed cap of them, and never fails the module: a module it cannot make sense
/// of is reported not playable, with the reason.
class ModuleExaminer {
public:
    virtual ~ModuleExaminer() = default;
    /// The details of bytes[offset, offset + length).
    virtual ModuleDetails examine(InputFile& bytes, std::uint64_t offset, std::uint64_t length) = 0;
};

} // namespace zendrow
