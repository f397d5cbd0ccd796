// Writes the archive benchmark's files: a zip of ZIP_MIB MiB of deflated members (game-like data:
// bytes of six bits, as 8-bit samples quieter than full scale, with a few modules among them, some
// as members of their own and some inside the data), and a container of TOTAL_MIB MiB holding that
// zip in its middle between random bytes. Prints one line per module: kind, member, offset in the
// member, length, title.
//   archive_corpus ZIP_FILE CONTAINER_FILE ZIP_MIB TOTAL_MIB
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/module_builder.h"

using namespace zendrow::test;

namespace {

// Size in bytes of each data member (4 MiB), and also the chunk size used when writing noise into
// the container and when copying the zip into it.
constexpr std::size_t kMember = std::size_t{4} << 20;

// Holds what the central directory repeats for each member: the CRC-32 and length of the
// uncompressed data, the deflated length, and the local header's offset from the start of the zip.
struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint32_t packed = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// Xorshift generator with a fixed seed, so every run writes the same bytes; each call to noise
// continues the one shared sequence.
std::uint64_t g_state = 0x2545F4914F6CDD1DULL;
std::uint64_t next() {
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

// Each 64-bit draw fills up to eight bytes, lowest byte first, each masked: 0x3f gives values
// 0..63 and 0xff gives full random bytes. When size is not a multiple of eight, the last draw's
// high bytes are dropped.
Bytes noise(std::size_t size, std::uint8_t mask) {
    Bytes bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t r = next();
        for (std::size_t k = 0; k < 8 && i + k < size; ++k)
            bytes[i + k] = static_cast<char>((r >> (8 * k)) & mask);
    }
    return bytes;
}

// Window bits of -15 select raw deflate with no zlib header or trailer, which is the stream that
// zip method 8 stores. The output is sized by deflateBound so that a single Z_FINISH call must end
// the stream.
Bytes deflated(const Bytes& data) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        std::fprintf(stderr, "archive_corpus: deflate failed\n");
        std::exit(1);
    }
    // Trims the deflateBound-sized buffer to the bytes actually produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

void put(FILE* file, const Bytes& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        std::perror("archive_corpus");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s ZIP_FILE CONTAINER_FILE ZIP_MIB TOTAL_MIB\n", argv[0]);
        return 2;
    }
    // Sizes are given in MiB and shifted left by 20, so an argument of 64 gives 67108864 bytes.
    const std::uint64_t zipSize = std::strtoull(argv[3], nullptr, 10) << 20;
    const std::uint64_t total = std::strtoull(argv[4], nullptr, 10) << 20;
    struct Module {
        const char* kind;
        std::string title;
        Bytes bytes;
    };
    const std::vector<Module> modules = {
        {"it", "Zip IT", buildIt({.title = "Zip IT", .instruments = 1, .samples = {{.length = 300000, .fill = "it"}}})},
        {"xm", "Zip XM", buildXm({.title = "Zip XM", .instruments = {{{{.length = 250000, .fill = "xm"}}}}})},
        {"mod", "Zip MOD", buildMod({.title = "Zip MOD", .sampleWords = {60000, 30000}, .fill = "mod"})},
        {"s3m", "Zip S3M", buildS3m({.title = "Zip S3M", .samples = {{.length = 200000, .sixteenBit = true}}})},
    };

    FILE* zip = std::fopen(argv[1], "wb");
    if (!zip) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<Entry> entries;
    std::uint64_t written = 0;
    // Room for the central directory at the end.
    for (int index = 0; written + 2 * kMember < zipSize; ++index) {
        Bytes data;
        std::string name;
        const Module* module = nullptr;
        std::size_t at = 0;
        // A standalone module member appears at indices 7, 47, 87 and 127, one per module, but
        // only if the loop gets that far.
        if (index % 40 == 7 && static_cast<std::size_t>(index / 40) < modules.size()) {
            module = &modules[static_cast<std::size_t>(index / 40)];
            name = "music/song" + std::to_string(index) + "." + module->kind;
            data = module->bytes;
        } else {
            name = "data/chunk" + std::to_string(index) + ".bin";
            data = noise(kMember, 0x3f);
            // Modules embedded in noise go at indices 23, 63, 103 and 143. Index 23, for example,
            // gets its module at byte 12368 (12345 + 23). The replacement overwrites exactly the
            // module's length, so the member stays kMember bytes long.
            if (index % 40 == 23 && static_cast<std::size_t>(index / 40) < modules.size()) {
                module = &modules[static_cast<std::size_t>(index / 40)];
                at = 12345 + static_cast<std::size_t>(index);
                data.replace(at, module->bytes.size(), module->bytes);
            }
        }
        const Bytes packed = deflated(data);
        // The offset is the running total of bytes written, which is where this member's local
        // header begins.
        Entry entry{name, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                                             static_cast<uInt>(data.size()))),
                    static_cast<std::uint32_t>(packed.size()), static_cast<std::uint32_t>(data.size()),
                    static_cast<std::uint32_t>(written)};
        // Local file header: version needed 20, flags 0, method 8 (deflate), time 0, a fixed date,
        // then CRC and sizes, the name length, no extra field, and the name.
        Bytes header = "PK\x03\x04";
        header += u16le(20) + u16le(0) + u16le(8) + u16le(0) + u16le(0x5821);
        header += u32le(entry.crc) + u32le(entry.packed) + u32le(entry.size);
        header += u16le(static_cast<std::uint16_t>(name.size())) + u16le(0) + name;
        put(zip, header);
        put(zip, packed);
        written += header.size() + packed.size();
        entries.push_back(entry);
        // Standalone members print an offset of 0, because the module is the whole member.
        if (module)
            std::printf("%s %s %zu %zu %s\n", module->kind, name.c_str(), at, module->bytes.size(),
                        module->title.c_str());
    }
    const std::uint64_t directoryAt = written;
    Bytes directory;
    for (const Entry& entry : entries) {
        // Central directory record for the same member: versions, method, date, CRC and sizes as
        // in the local header, then zero extra and comment lengths, disk number and attributes,
        // and finally the local header offset and the name.
        directory += "PK\x01\x02";
        directory += u16le(20) + u16le(20) + u16le(0) + u16le(8) + u16le(0) + u16le(0x5821);
        directory += u32le(entry.crc) + u32le(entry.packed) + u32le(entry.size);
        directory += u16le(static_cast<std::uint16_t>(entry.name.size())) + u16le(0) + u16le(0) + u16le(0) +
                     u16le(0) + u32le(0) + u32le(entry.offset) + entry.name;
    }
    // End record: both disk numbers 0, the member count written twice, the directory's size and
    // offset, and an empty comment.
    Bytes end = "PK\x05\x06";
    end += u16le(0) + u16le(0) + u16le(static_cast<std::uint16_t>(entries.size())) +
           u16le(static_cast<std::uint16_t>(entries.size())) + u32le(static_cast<std::uint32_t>(directory.size())) +
           u32le(static_cast<std::uint32_t>(directoryAt)) + u16le(0);
    put(zip, directory);
    put(zip, end);
    written += directory.size() + end.size();
    std::fclose(zip);

    // The container: random bytes, the zip in the middle, random bytes.
    FILE* in = std::fopen(argv[1], "rb");
    FILE* container = std::fopen(argv[2], "wb");
    if (!in || !container) {
        std::perror("archive_corpus");
        return 1;
    }
    // Half of the spare space, rounded down, goes before the zip, and the rest goes after it. This
    // keeps the container at exactly total bytes, with any odd byte placed after the zip.
    const std::uint64_t before = (total - written) / 2;
    for (std::uint64_t left = before; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kMember));
        put(container, noise(n, 0xff));
        left -= n;
    }
    std::vector<char> buffer(kMember);
    // Copies the zip just written, unchanged, in kMember chunks.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        put(container, Bytes(buffer.data(), n));
    for (std::uint64_t left = total - before - written; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kMember));
        put(container, noise(n, 0xff));
        left -= n;
    }
    std::fclose(in);
    std::fclose(container);
    std::fprintf(stderr, "zip of %llu bytes, %zu members, at %llu of the container\n",
                 static_cast<unsigned long long>(written), entries.size(), static_cast<unsigned long long>(before));
    return 0;
}
