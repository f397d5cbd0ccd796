/*
 * Walks S3M-packed pattern data byte by byte until 64 zero row-end bytes are seen; if the file
 * runs out first, it adds one byte for each row still missing.
 */
#include "engine/formats/s3m_rows.h"

namespace zendrow {

std::uint64_t s3mRowsEnd(ByteSource& source, std::uint64_t pos) {
    int rows = 0;
    while (rows < 64) {
        std::uint8_t what = 0;
        if (!source.tryByte(pos, what))
            return pos + (64 - rows);
        ++pos;
        if (what == 0) {
            ++rows;
            continue;
        }
        // Bit 32 adds two bytes, bit 64 one and bit 128 two; for example, 0xE1 skips five bytes
        // after itself.
        pos += ((what & 32) != 0 ? 2 : 0) + ((what & 64) != 0 ? 1 : 0) + ((what & 128) != 0 ? 2 : 0);
    }
    return pos;
}

} // namespace zendrow
