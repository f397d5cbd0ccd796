// A row of a made-up format, whole or with one part left out or botched as BOTCH picks. Never built:
// the tests compile it (tests/CMakeLists.txt), and every botch must be refused by the compiler with
// the reason the row's part gives, while the whole row (BOTCH 0) compiles.
#include "engine/formats/module_format.h"

namespace zendrow {
namespace {

Verdict checkNothing(ByteSource&, std::uint64_t, unsigned, FoundModule&) {
    return Verdict::NoModule;
}

constexpr Signature kSignatures[] = {{"NOPE", 0, 0}};
constexpr Signature kOneByte[] = {{"N", 0, 0}};
constexpr Signature kThirtyThreeBytes[] = {{"0123456789abcdef0123456789abcdefX", 0, 0}};

[[maybe_unused]] constexpr ModuleFormat kMadeUpFormat{
#if BOTCH == 1
#elif BOTCH == 2
    .name = "",
#elif BOTCH == 3
    .name = "Nope",
#else
    .name = "NOPE",
#endif
#if BOTCH == 4
#elif BOTCH == 5
    .longName = "",
#else
    .longName = "Made-up Tracker",
#endif
#if BOTCH == 6
#elif BOTCH == 7
    .kindName = "Nope",
#else
    .kindName = "nope",
#endif
#if BOTCH == 8
#elif BOTCH == 9
    .extension = "nope",
#else
    .extension = ".nope",
#endif
#if BOTCH == 10
#elif BOTCH == 11
    .codePage = static_cast<CodePage>(7),
#else
    .codePage = CodePage::Cp437,
#endif
#if BOTCH == 12
#elif BOTCH == 13
    .signatures = kOneByte,
#elif BOTCH == 14
    .signatures = kThirtyThreeBytes,
#else
    .signatures = kSignatures,
#endif
#if BOTCH != 15
    .check = checkNothing,
#endif
#if BOTCH == 16
#elif BOTCH == 17
    .stripHue = 360,
#else
    .stripHue = 90,
#endif
};

} // namespace
} // namespace zendrow
