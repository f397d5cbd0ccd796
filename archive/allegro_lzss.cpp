/*
 * Decodes Allegro LZSS a piece at a time: each turn of the loop first drains a pending match, then
 * loads a flag byte when its eight bits are spent, then takes a literal or a position pair. Every
 * byte goes through emit, into both output and the ring.
 */
#include "archive/allegro_lzss.h"

namespace zendrow::archive {

void AllegroLzss::emit(std::uint8_t byte, std::span<std::uint8_t> output, std::size_t& produced) {
    m_ring[m_write] = byte;
    m_write = (m_write + 1) % kRingSize;
    output[produced++] = byte;
}

AllegroLzss::Step AllegroLzss::decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    Step step;
    while (step.produced < output.size()) {
        if (m_matchLeft > 0) {
            // Byte by byte: a match may overlap the bytes it writes, as a run does.
            while (m_matchLeft > 0 && step.produced < output.size()) {
                const std::uint8_t byte = m_ring[m_matchFrom];
                m_matchFrom = (m_matchFrom + 1) % kRingSize;
                --m_matchLeft;
                emit(byte, output, step.produced);
            }
            continue;
        }
        if (step.consumed == input.size())
            break;
        if (m_flagBitsLeft == 0) {
            m_flags = input[step.consumed++];
            m_flagBitsLeft = 8;
            continue;
        }
        if (m_flags & 1) {
            emit(input[step.consumed++], output, step.produced);
        } else {
            if (!m_haveLowByte) {
                m_lowByte = input[step.consumed++];
                m_haveLowByte = true;
                // A pair cut between calls keeps its low byte here; the next call reads only the
                // high byte.
                if (step.consumed == input.size())
                    break;
            }
            const std::uint8_t high = input[step.consumed++];
            m_haveLowByte = false;
            // Low 0x34, high 0xA5 gives position 0xA34 and length 5+3=8.
            m_matchFrom = m_lowByte | (static_cast<std::size_t>(high & 0xF0) << 4);
            m_matchLeft = (high & 0x0F) + 3u;
        }
        // The flag bit shifts only once its literal or whole pair is read.
        m_flags >>= 1;
        --m_flagBitsLeft;
    }
    return step;
}

} // namespace zendrow::archive
