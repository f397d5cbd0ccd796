#pragma once

#include <cstdint>
#include <string>

#include "engine/module_examiner.h"

namespace zendrow::player {

/// The module examiner of libopenmpt. Each call loads the module afresh into a player of its own
/// (no sample data, no plugins: only what the details need) and renders nothing, so calls on
/// several threads at once share nothing. A module larger than the cap is not read at all (it is
/// reported tooLarge), so a run holds at most one cap's worth of module bytes per job, plus what
/// libopenmpt keeps of it without its samples.
class OpenMptExaminer : public ModuleExaminer {
public:
    /// The most bytes of one module read into memory by default.
    static constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{64} << 20;

    explicit OpenMptExaminer(std::uint64_t maxBytes = kDefaultMaxBytes) : m_maxBytes(maxBytes) {}

    ModuleDetails examine(InputFile& bytes, std::uint64_t offset, std::uint64_t length) override;

private:
    const std::uint64_t m_maxBytes;
};

/// The version of the libopenmpt the program runs with ("0.6.9"), for the About box.
std::string libopenmptVersion();

} // namespace zendrow::player
