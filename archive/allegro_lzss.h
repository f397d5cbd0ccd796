#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zendrow::archive {

/// The LZSS of Allegro 4's packfiles, decoded as a stream: input and output come in pieces of any
/// size, and the decoder picks up where the last piece left off. A 4096-byte ring buffer of zeros is
/// written from 4078 on; each flag byte, read from its least significant bit, says what follows: 1 a
/// literal byte, 0 two bytes giving a 12-bit ring position (the first byte and the high nibble of the
/// second) and a length (the low nibble of the second, plus 3).
class AllegroLzss {
public:
    static constexpr std::size_t kRingSize = 4096;
    static constexpr std::size_t kFirstWrite = 4078;
    static constexpr std::size_t kLongestMatch = 18;

    /// What one call did: how many input bytes it took and how many output bytes it wrote.
    struct Step {
        std::size_t consumed = 0;
        std::size_t produced = 0;
    };

    /// Decodes until output is full or input is used up; whatever is cut off in the middle (a flag
    /// byte's group, a position's two bytes, a match's copy) goes on at the next call.
    Step decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);

    /// True while bytes of a match are still to be written: more output comes without more input.
    bool hasPendingOutput() const { return m_matchLeft > 0; }

private:
    void emit(std::uint8_t byte, std::span<std::uint8_t> output, std::size_t& produced);

    std::array<std::uint8_t, kRingSize> m_ring{};
    std::size_t m_write = kFirstWrite;
    std::uint8_t m_flags = 0;
    int m_flagBitsLeft = 0;
    bool m_haveLowByte = false;
    std::uint8_t m_lowByte = 0;
    std::size_t m_matchFrom = 0;
    std::size_t m_matchLeft = 0;
};

} // namespace zendrow::archive
