// Writes the worst-case scan benchmark's inputs: for each crafted input of
// tests/support/crafted_inputs.h, FOLDER/NAME.bin of SIZE_MIB MiB, and FOLDER/random.bin, random
// bytes (fixed seed) of the same size to compare them with.
//   worst_corpus FOLDER SIZE_MIB
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/crafted_inputs.h"

using namespace zendrow::test;

namespace {

bool write(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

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
    return 0;
}
