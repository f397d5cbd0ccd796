// Writes the worst-case scan benchmark's inputs: for each crafted input of the tests' table of
// formats (tests/support/format_samples.h), FOLDER/NAME.bin of SIZE_MIB MiB; files of nothing but
// archive headers, each one damaged; and FOLDER/random.bin, random bytes (fixed seed) of the same
// size to compare them with.
//   worst_corpus FOLDER SIZE_MIB
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "tests/support/format_samples.h"

using namespace zendrow::test;

namespace {

bool write(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

/// pattern repeated to size bytes.
Bytes repeated(std::string_view pattern, std::size_t size) {
    Bytes bytes;
    bytes.reserve(size);
    while (bytes.size() + pattern.size() <= size)
        bytes.append(pattern);
    bytes.resize(size, '\0');
    return bytes;
}

using namespace std::string_view_literals;

/// Archive headers back to back, each opened and found damaged: an Allegro datafile that claims
/// more objects than the file holds; an LZSS-packed one whose first bytes do decode to "ALL.";
/// a zip member and a gzip member whose deflate data is the next header.
const struct {
    const char* name;
    std::string_view pattern;
} kArchiveHeaders[] = {
    {"allegro_headers", "slh.ALL.\xFF\xFF\xFF\xFF"sv},
    {"allegro_packed", "slh!\x0F"
                       "ALL."sv},
    {"zip_headers", "PK\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                    "\xFF\xFF\xFF\x00\xFF\xFF\xFF\x00\x00\x00\x00\x00"sv},
    {"gzip_headers", "\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03"sv},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER SIZE_MIB\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t size = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10)) << 20;
    Bytes random(size, '\0');
    std::mt19937_64 generator(42);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = generator();
        for (int b = 0; b < 8; ++b)
            random[i + static_cast<std::size_t>(b)] = static_cast<char>(word >> (8 * b));
    }
    if (!write(folder + "/random.bin", random))
        return 1;
    for (const CraftedInput& input : craftedInputs()) {
        if (!write(folder + "/" + input.name + ".bin", input.make(size)))
            return 1;
        std::printf("%s\n", input.name);
    }
    for (const auto& input : kArchiveHeaders) {
        if (!write(folder + "/" + input.name + ".bin", repeated(input.pattern, size)))
            return 1;
        std::printf("%s\n", input.name);
    }
    return 0;
}
