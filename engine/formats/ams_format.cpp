#include "engine/formats/module_formats.h"

#include <algorithm>

namespace zendrow {

namespace {

constexpr unsigned kExtreme = 0; // variant of "Extreme": Extreme's Tracker 1.x
constexpr unsigned kVelvet = 1;  // variant of "AMShdr\x1A": Velvet Studio 2.x

constexpr std::size_t kMagicSize = 7;
constexpr std::size_t kExtremeHeaderSize = 11;
constexpr std::size_t kExtremeSampleSize = 17;
constexpr std::size_t kVelvetHeaderSize = 7;
constexpr std::size_t kVelvetSampleSize = 20;
constexpr std::size_t kEnvelopeHeaderSize = 5;
constexpr std::size_t kInstrumentTailSize = 5;
constexpr std::size_t kDescriptionHeaderSize = 11;
constexpr std::size_t kPackedSampleHeaderSize = 9; // unpacked size, packed size, the repeat byte

constexpr std::uint32_t kMostVelvetPatterns = 1024;
constexpr std::uint32_t kMostEnvelopePoints = 64;
constexpr std::uint32_t kMostSamples = 3999; // the player keeps no more
// An event is a flag byte, a note and an instrument, and a few commands of 1 or 2 bytes: 16 bytes
// for each of 32 channels is far above what either tracker writes in a row.
constexpr std::uint64_t kMostRowBytes = 32 * 16;
constexpr std::uint32_t kLongestSample = 1u << 24; // in frames: far above what a DOS tracker holds

/// Reads a module's structures one after another from start. Once a structure lies past the
/// file's end the walk is cut: end() is then where that structure would end, and the module's
/// length past it is not known.
class Walk {
public:
    Walk(ByteSource& source, std::uint64_t start) : m_source(source), m_pos(start) {}

    bool cut() const { return m_cut; }
    std::uint64_t end() const { return m_pos; }

    /// n bytes into out, moving past them; false once the walk is cut.
    bool take(void* out, std::size_t n) {
        if (m_cut || !m_source.tryRead(m_pos, out, n))
            return cutAt(n);
        m_pos += n;
        return true;
    }
    bool byte(std::uint8_t& out) {
        if (m_cut || !m_source.tryByte(m_pos, out))
            return cutAt(1);
        ++m_pos;
        return true;
    }
    void skip(std::uint64_t n) { m_pos += n; }

    /// A string of a length byte and its characters, which no check needs: skipped.
    bool skipString() {
        std::uint8_t length = 0;
        if (!byte(length))
            return false;
        skip(length);
        return true;
    }

    /// count little-endian 16-bit numbers; false when one is at least limit or the walk is cut.
    bool numbersBelow(std::uint32_t count, std::uint32_t limit) {
        std::uint8_t block[512];
        while (count > 0) {
            const std::size_t n = std::min<std::size_t>(count, sizeof block / 2);
            if (!take(block, 2 * n))
                return false;
            for (std::size_t i = 0; i < n; ++i)
                if (le16(block + 2 * i) >= limit)
                    return false;
            count -= static_cast<std::uint32_t>(n);
        }
        return true;
    }

    /// count patterns, each a 32-bit size and that many bytes, none larger than mostBytes; false
    /// when one is or the walk is cut.
    bool patterns(std::uint32_t count, std::uint64_t mostBytes) {
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t size[4];
            if (!take(size, sizeof size) || le32(size) > mostBytes)
                return false;
            skip(le32(size));
        }
        return true;
    }

    /// The data of a sample of frames frames: raw, or packed behind its own header with the packed
    /// size; false when a packed size is not one the trackers write or the walk is cut.
    bool sampleData(std::uint32_t frames, bool sixteenBit, bool packed) {
        if (frames == 0)
            return true; // the player reads nothing for an empty sample, packed or not
        const std::uint64_t bytes = std::uint64_t{frames} * (sixteenBit ? 2 : 1);
        if (!packed) {
            skip(bytes);
            return true;
        }
        std::uint8_t header[kPackedSampleHeaderSize];
        if (!take(header, sizeof header))
            return false;
        // The repeat byte doubles at worst: a packed size of 0 or above twice the data is not one.
        const std::uint32_t packedSize = le32(header + 4);
        if (packedSize == 0 || packedSize > 2 * bytes + 16)
            return false;
        skip(packedSize);
        return true;
    }

private:
    bool cutAt(std::size_t n) {
        if (!m_cut)
            m_pos += n;
        m_cut = true;
        return false;
    }

    ByteSource& m_source;
    std::uint64_t m_pos;
    bool m_cut = false;
};

/// A sample header's length and flags, with the tracker's own bits for 16-bit and packed data.
struct SampleShape {
    std::uint32_t frames;
    bool sixteenBit;
    bool packed;
};

/// The part both trackers share: the orders, the patterns (of at most mostRows rows) and the
/// samples' data. NoModule when a field is out of range; Module when the walk ends or is cut.
Verdict walkOrdersToSamples(Walk& walk, std::uint32_t orders, std::uint32_t patterns, std::uint64_t mostRows,
                            const std::vector<SampleShape>& shapes) {
    if (!walk.numbersBelow(orders, patterns) || !walk.patterns(patterns, mostRows * kMostRowBytes))
        return walk.cut() ? Verdict::Module : Verdict::NoModule;
    for (const SampleShape& shape : shapes)
        if (!walk.sampleData(shape.frames, shape.sixteenBit, shape.packed))
            return walk.cut() ? Verdict::Module : Verdict::NoModule;
    return Verdict::Module;
}

/// The Extreme's Tracker module after its magic, as far as the file holds it: the header, the
/// samples' headers, the title and the names of the samples, channels and patterns, the packed song
/// text, the orders, the patterns and the samples' data. NoModule when a field is out of range.
Verdict walkExtreme(ByteSource& source, std::uint64_t start, Walk& walk, std::string& title) {
    std::uint8_t header[kExtremeHeaderSize];
    if (!source.read(start + kMagicSize, header, sizeof header))
        return rejection(source);
    const std::uint32_t samples = header[3];
    const std::uint32_t patterns = le16(header + 4);
    const std::uint32_t orders = le16(header + 6);
    if (header[1] != 1 || patterns == 0 || orders == 0)
        return Verdict::NoModule;
    const std::uint32_t channels = (header[2] & 0x1F) + 1u;
    walk.skip(kExtremeHeaderSize + le16(header + 9)); // the header's extra bytes, which players skip

    std::vector<SampleShape> shapes;
    for (std::uint32_t i = 0; i < samples; ++i) {
        std::uint8_t sample[kExtremeSampleSize];
        if (!walk.take(sample, sizeof sample))
            return Verdict::Module;
        const std::uint32_t frames = le32(sample);
        if (frames > kLongestSample)
            return Verdict::NoModule;
        shapes.push_back({frames, (sample[16] & 0x84) != 0, (sample[16] & 0x03) != 0});
    }
    std::uint8_t titleLength = 0;
    if (!walk.byte(titleLength))
        return Verdict::Module;
    std::uint8_t titleField[255];
    if (!walk.take(titleField, titleLength))
        return Verdict::Module;
    title = titleOf(titleField, titleLength);
    for (std::uint32_t i = 0; i < samples + channels + patterns; ++i)
        if (!walk.skipString())
            return Verdict::Module;
    std::uint8_t textSize[2];
    if (!walk.take(textSize, sizeof textSize))
        return Verdict::Module;
    walk.skip(le16(textSize));
    return walkOrdersToSamples(walk, orders, patterns, 64, shapes);
}

/// A Velvet Studio envelope: its header and points; false when it has more points than the tracker
/// keeps or the walk is cut.
bool skipEnvelope(Walk& walk) {
    std::uint8_t envelope[kEnvelopeHeaderSize];
    if (!walk.take(envelope, sizeof envelope) || envelope[4] > kMostEnvelopePoints)
        return false;
    walk.skip(envelope[4] * 3u);
    return true;
}

/// The Velvet Studio module after its magic, as far as the file holds it: the title, the header,
/// the instruments with their envelopes and samples' headers, the composer's and channels' names,
/// the packed description, the orders, the patterns and the samples' data (none for the samples
/// of an instrument that shadows another). NoModule when a field is out of range.
Verdict walkVelvet(Walk& walk, std::string& title) {
    std::uint8_t titleLength = 0;
    std::uint8_t titleField[255];
    std::uint8_t header[kVelvetHeaderSize];
    // A candidate whose header is cut is no module.
    if (!walk.byte(titleLength) || !walk.take(titleField, titleLength) || !walk.take(header, sizeof header))
        return Verdict::NoModule;
    title = titleOf(titleField, titleLength);
    const unsigned revision = header[0];
    const std::uint32_t instruments = header[2];
    const std::uint32_t patterns = le16(header + 3);
    const std::uint32_t orders = le16(header + 5);
    if (header[1] != 2 || revision > 2 || patterns == 0 || patterns > kMostVelvetPatterns || orders == 0)
        return Verdict::NoModule;
    walk.skip(revision >= 2 ? 8 : 3); // tempo, speed, the editor's defaults and the flags

    std::vector<SampleShape> shapes;
    for (std::uint32_t i = 0; i < instruments; ++i) {
        std::uint8_t sampleCount = 0;
        if (!walk.skipString() || !walk.byte(sampleCount))
            return Verdict::Module;
        if (sampleCount == 0)
            continue; // an empty instrument is its name alone
        if (shapes.size() + sampleCount > kMostSamples)
            return Verdict::NoModule;
        walk.skip(revision > 0 ? 120 : 96); // the keyboard's sample for each note
        if (!skipEnvelope(walk) || !skipEnvelope(walk) || !skipEnvelope(walk))
            return walk.cut() ? Verdict::Module : Verdict::NoModule;
        std::uint8_t tail[kInstrumentTailSize];
        if (!walk.take(tail, sizeof tail))
            return Verdict::Module;
        const std::uint8_t shadowed = tail[0];
        if (shadowed > instruments)
            return Verdict::NoModule;
        for (unsigned s = 0; s < sampleCount; ++s) {
            std::uint8_t sample[kVelvetSampleSize];
            if (!walk.skipString() || !walk.take(sample, sizeof sample))
                return Verdict::Module;
            const std::uint32_t frames = le32(sample);
            if (frames > kLongestSample)
                return Verdict::NoModule;
            // A shadow instrument's samples play another's data and store none.
            shapes.push_back({shadowed != 0 ? 0 : frames, (sample[19] & 0x04) != 0, (sample[19] & 0x03) != 0});
        }
    }
    for (int i = 0; i < 1 + 32; ++i) // the composer, then the names of the 32 channels
        if (!walk.skipString())
            return Verdict::Module;
    std::uint8_t description[kDescriptionHeaderSize];
    if (!walk.take(description, sizeof description))
        return Verdict::Module;
    const std::uint32_t packedText = le32(description); // with its header
    if (packedText > kDescriptionHeaderSize)
        walk.skip(packedText - kDescriptionHeaderSize);
    return walkOrdersToSamples(walk, orders, patterns, 256, shapes);
}

/// Extreme's Tracker ("Extreme" at the start) and Velvet Studio, its successor ("AMShdr\x1A"): both
/// ".ams", a header, names in strings of a length byte and their characters, orders and patterns
/// of a stored size, then the samples' data, raw or packed (run lengths, then bit planes) behind a
/// header with the packed size.
///
/// A candidate is a module when its version is 1.x (Extreme) or 2.0 to 2.2 (Velvet), it has
/// patterns (at most 1024 for Velvet) and orders, every order plays a stored pattern, no pattern
/// is above 16 bytes for each of 32 channels in each row, no sample is above 2^24 frames nor packed
/// into more than twice its bytes, and for Velvet no envelope has more than 64 points, there are
/// at most 3999 samples and no instrument shadows one that is not there.
///
/// The module ends after the last sample's data; a module cut before that counts as missing at
/// least the structure the cut falls in. The title is the song's name.
Verdict checkAms(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found) {
    Walk walk(source, start + kMagicSize);
    std::string title;
    const Verdict verdict =
        variant == kExtreme ? walkExtreme(source, start, walk, title) : walkVelvet(walk, title);
    if (verdict != Verdict::Module)
        return rejection(source);
    Extent extent;
    extent.cover(walk.end());
    return accept(source, start, extent, std::move(title), found);
}

constexpr Signature kSignatures[] = {{"Extreme", 0, kExtreme}, {"AMShdr\x1A", 0, kVelvet}};

} // namespace

constexpr ModuleFormat kAmsFormat{
    .name = "AMS",
    .longName = "Extreme's Tracker / Velvet Studio",
    .kindName = "ams",
    .extension = ".ams",
    .codePage = CodePage::Cp437,
    .titleWidth = 255, // a length byte's worth
    .signatures = kSignatures,
    .signatureNote = "version 1.x or 2.0 to 2.2, every order a stored pattern, patterns and samples of sane sizes",
    .check = checkAms,
    .stripHue = 204,
};

} // namespace zendrow
