// Writes the scan benchmark's container: SIZE_MIB MiB of random bytes (fixed seed) holding a few
// large modules and a small one of every format whose titles the search reads (the tests' table,
// tests/support/format_samples.h) at odd offsets, and prints one line per module: kind, offset,
// length, title.
//   scan_corpus FILE SIZE_MIB
// or prints every signature of every format, one a line, for grep -F -f:
//   scan_corpus --signatures
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/formats/module_formats.h"
#include "tests/support/format_lists.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

using namespace zendrow;
using namespace zendrow::test;

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--signatures") {
        std::fputs(signatureLines().c_str(), stdout);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SIZE_MIB | --signatures\n", argv[0]);
        return 2;
    }
    const std::uint64_t size = std::strtoull(argv[2], nullptr, 10) << 20;
    struct Module {
        std::string kind;
        std::string title;
        Bytes bytes;
    };
    std::vector<Module> modules = {
        {"it", "Bench IT",
         buildIt({.title = "Bench IT", .instruments = 1, .samples = {{.length = 300000, .fill = "it"}}})},
        {"s3m", "Bench S3M", buildS3m({.title = "Bench S3M", .samples = {{.length = 200000, .sixteenBit = true}}})},
        {"xm", "Bench XM", buildXm({.title = "Bench XM", .instruments = {{{{.length = 250000, .fill = "xm"}}}}})},
        {"mod", "Bench MOD", buildMod({.title = "Bench MOD", .sampleWords = {60000, 30000}, .fill = "mod"})},
        {"it", "Packed IT",
         buildIt({.title = "Packed IT", .samples = {{.length = 100000, .encoding = ItSample::Encoding::Compressed}}})},
        {"mod", "Bench 8CHN", buildMod({.title = "Bench 8CHN", .channels = 8, .sampleWords = {20000}})},
    };
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i) {
        const ModuleFormat& format = kModuleFormats[i];
        if (format.titleWidth == 0)
            continue; // its modules would be named after the container: the check below wants titles
        const std::string title = "Row " + std::string(format.name);
        modules.push_back({std::string(format.kindName), title, samplesOf(moduleKindAt(i)).plain(title)});
    }
    // Spread through the file, back to back where it is too small for that.
    std::vector<std::uint64_t> offsets;
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        offsets.push_back(std::max(end, (size / (modules.size() + 1)) * (i + 1) + 12345 * i + 7));
        end = offsets.back() + modules[i].bytes.size();
    }
    if (end > size) {
        std::fprintf(stderr, "scan_corpus: %s MiB is too small for the modules (%llu bytes)\n", argv[2],
                     static_cast<unsigned long long>(end));
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // Random bytes from xorshift64 (fixed seed), with the modules spread through the file.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    std::vector<char> block(1 << 20);
    auto writeRandom = [&](std::uint64_t count) {
        while (count > 0 && !std::ferror(out)) {
            for (std::size_t i = 0; i < block.size(); i += 8) {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                for (int b = 0; b < 8; ++b)
                    block[i + b] = static_cast<char>(state >> (8 * b));
            }
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), count));
            std::fwrite(block.data(), 1, n, out);
            count -= n;
        }
    };
    std::uint64_t written = 0;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const std::uint64_t at = offsets[i];
        writeRandom(at - written);
        std::fwrite(modules[i].bytes.data(), 1, modules[i].bytes.size(), out);
        written = at + modules[i].bytes.size();
        std::printf("%s %llu %zu \"%s\"\n", modules[i].kind.c_str(), static_cast<unsigned long long>(at),
                    modules[i].bytes.size(), modules[i].title.c_str());
    }
    writeRandom(size - written);
    if (std::ferror(out) || std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
