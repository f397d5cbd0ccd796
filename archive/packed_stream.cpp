// Packed streams, unpacked by libancient. A candidate found by its packer's magic is taken when its
// header is plausible and tells where the stream ends (MMCMP through its table of blocks); libancient
// then checks it as a whole (its check sums where the packer has them). Sizes are asked before
// anything is unpacked, so that a stream over the budget or over libancient's own limits is refused
// without the work. A stream is read and unpacked once: the search goes on after its end.

#include "archive/packed_stream.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <ancient/ancient.hpp>

#include "archive/member_bytes.h"

namespace zendrow::archive {

namespace {

using namespace std::string_view_literals;

constexpr const char* kBadPackedData = "damaged: bad packed data";
constexpr const char* kCheckSumMismatch = "damaged: check sum mismatch";
// libancient takes no stream, packed or unpacked, over its own limits (16 MiB).
constexpr const char* kOverUnpackerLimit = "over 16 MiB, more than its unpacker takes";

/// The header bytes a packer's size is read from; every packer here states it within them.
constexpr std::size_t kHeaderSize = 24;

/// The packed size as a header states it, counted from the magic on; nothing when the header is
/// not the packer's.
using PackedSize = std::optional<std::uint64_t> (*)(ReaderContext& context, std::uint64_t start,
                                                    const std::uint8_t* header);

std::optional<std::uint64_t> xpkSize(ReaderContext&, std::uint64_t, const std::uint8_t* header) {
    return 8 + std::uint64_t{bigEndian32(header + 4)};
}
std::optional<std::uint64_t> rncSize(ReaderContext&, std::uint64_t, const std::uint8_t* header) {
    return 18 + std::uint64_t{bigEndian32(header + 8)};
}
std::optional<std::uint64_t> crunchManiaSize(ReaderContext&, std::uint64_t, const std::uint8_t* header) {
    return 14 + std::uint64_t{bigEndian32(header + 10)};
}
std::optional<std::uint64_t> imploderSize(ReaderContext&, std::uint64_t, const std::uint8_t* header) {
    return 0x32 + std::uint64_t{bigEndian32(header + 8)};
}

// MMCMP states no packed size: its stream ends with the last of its blocks, which a table lists.
// The table and the blocks' headers read are taken from the budget like packed bytes, so that
// candidates crafted to share one long table cost no more than the file's budget.
std::optional<std::uint64_t> mmcmpSize(ReaderContext& context, std::uint64_t start, const std::uint8_t* header) {
    constexpr std::uint64_t kBlockHeader = 20;
    if (littleEndian16(header + 8) != 14)
        return std::nullopt;
    const std::uint32_t blocks = littleEndian16(header + 12);
    const std::uint64_t tableAt = littleEndian32(header + 18);
    const std::uint64_t available = context.size - start;
    if (blocks == 0 || tableAt < kHeaderSize || tableAt + 4 * std::uint64_t{blocks} > available)
        return std::nullopt;
    std::vector<std::uint8_t> table(4 * std::size_t{blocks});
    if (!context.budget.take(table.size()) || !context.readExactly(start + tableAt, table) ||
        !context.keepGoing(table.size()))
        return std::nullopt;
    std::uint64_t end = tableAt + table.size();
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint64_t blockAt = littleEndian32(table.data() + 4 * i);
        std::array<std::uint8_t, 16> block{};
        if (blockAt < kHeaderSize || blockAt + kBlockHeader > available || !context.budget.take(block.size()) ||
            !context.readExactly(start + blockAt, block) || !context.keepGoing(block.size()))
            return std::nullopt;
        const std::uint64_t packed = littleEndian32(block.data() + 4);
        end = std::max(end, blockAt + kBlockHeader + 8 * std::uint64_t{littleEndian16(block.data() + 12)} + packed);
    }
    return end;
}

struct Packer {
    std::string_view magic;
    const char* kind; ///< XPK's is completed by its sub-packer
    PackedSize packedSize;
};

// The magics of the rows in archive_layer.cpp, each with the kind `inside` names.
constexpr std::array kPackers{
    Packer{"XPKF"sv, "xpk", xpkSize},
    Packer{"ziRCONia"sv, "mmcmp", mmcmpSize},
    Packer{"RNC\x01"sv, "rnc", rncSize},
    Packer{"RNC\x02"sv, "rnc", rncSize},
    Packer{"CrM!"sv, "crunchmania", crunchManiaSize},
    Packer{"CrM2"sv, "crunchmania", crunchManiaSize},
    Packer{"Crm!"sv, "crunchmania", crunchManiaSize},
    Packer{"Crm2"sv, "crunchmania", crunchManiaSize},
    Packer{"IMP!"sv, "imploder", imploderSize},
    Packer{"ATN!"sv, "imploder", imploderSize},
    Packer{"BDPI"sv, "imploder", imploderSize},
    Packer{"CHFI"sv, "imploder", imploderSize},
};

/// "xpk-sqsh": XPK and its sub-packer in lower case, which its header names in four letters or digits.
std::optional<std::string> xpkKind(const std::uint8_t* header) {
    std::string kind = "xpk-";
    for (int i = 8; i < 12; ++i) {
        if (!std::isalnum(header[i]))
            return std::nullopt;
        kind += static_cast<char>(std::tolower(header[i]));
    }
    return kind;
}

/// What unpacking one stream came to.
struct Unpacked {
    bool stream = false;   ///< libancient took the bytes for a stream of the packer
    bool handedOn = false; ///< its bytes were handed to the visitor (or the run is stopping)
    std::uint64_t packed = 0;
};

/// Reads the stream of packed bytes at start, asks libancient its sizes, and unpacks it once into a
/// member, or tells why not. known: the header leaves no doubt that a stream starts there, so that
/// libancient's refusal of it is told as damage, not taken for a magic by chance.
Unpacked unpack(ReaderContext& context, std::uint64_t start, std::uint64_t packed, const ArchivePlace& place,
                bool known = false) {
    Unpacked result{known, false, packed};
    if (packed > ancient::Decompressor::getMaxPackedSize()) {
        context.notOpened(place, kOverUnpackerLimit);
        return result;
    }
    if (!context.budget.take(packed)) {
        context.notOpened(place, kOverTheLimit);
        return result;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(packed));
    if (!context.readExactly(start, data)) {
        context.notOpened(place, context.readFailure());
        return result;
    }
    if (!context.keepGoing(packed))
        return {true, true, packed};
    try {
        ancient::Decompressor decompressor(data, true, true);
        result.stream = true;
        if (const auto stated = decompressor.getPackedSize(); stated && *stated > 0 && *stated <= packed)
            result.packed = *stated;
        const std::optional<std::size_t> raw = decompressor.getRawSize();
        if (raw && *raw > ancient::Decompressor::getMaxRawSize()) {
            context.notOpened(place, kOverUnpackerLimit);
            return result;
        }
        if (raw && *raw > context.budget.left()) {
            context.budget.take(*raw); // refused: the budget is spent, as for any archive over it
            context.notOpened(place, kOverTheLimit);
            return result;
        }
        const std::vector<std::uint8_t> unpacked = decompressor.decompress(true);
        MemberBytes bytes(context.budget);
        if (!bytes.append(unpacked)) {
            context.notOpened(place, bytes.overLimit() ? std::string(kOverTheLimit) : "not unpacked: " + bytes.error());
            return result;
        }
        result.handedOn = true;
        if (context.keepGoing(unpacked.size()))
            context.member(place, bytes, bytes.size());
    } catch (const ancient::InvalidFormatError&) {
        if (!result.stream)
            return result; // not a stream of this packer: a magic by chance
        context.notOpened(place, kBadPackedData);
    } catch (const ancient::VerificationError&) {
        result.stream = true;
        context.notOpened(place, kCheckSumMismatch);
    } catch (const ancient::Error&) {
        result.stream = true;
        context.notOpened(place, kBadPackedData);
    } catch (const std::exception&) {
        // Whatever else the unpacker throws on bytes from strangers stops this stream only.
        if (!result.stream)
            return result;
        context.notOpened(place, kBadPackedData);
    }
    return result;
}

std::optional<std::uint64_t> openPacked(ReaderContext& context, std::uint64_t start,
                                        std::span<const std::uint8_t> peek) {
    if (start >= context.size || context.size - start < kHeaderSize)
        return std::nullopt;
    std::array<std::uint8_t, kHeaderSize> header{};
    if (peek.size() >= kHeaderSize)
        std::copy_n(peek.begin(), kHeaderSize, header.begin());
    else if (!context.readExactly(start, header))
        return std::nullopt;
    const auto packer = std::find_if(kPackers.begin(), kPackers.end(), [&](const Packer& p) {
        return std::equal(p.magic.begin(), p.magic.end(), header.begin(),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    });
    if (packer == kPackers.end())
        return std::nullopt;
    std::string kind = packer->kind;
    if (kind == "xpk") {
        const std::optional<std::string> named = xpkKind(header.data());
        if (!named)
            return std::nullopt;
        kind = *named;
    }
    const std::optional<std::uint64_t> packed = packer->packedSize(context, start, header.data());
    if (!packed || *packed < kHeaderSize)
        return std::nullopt;
    const ArchivePlace place{kind, "", "", start};
    if (*packed > context.size - start) {
        // Only a stream that libancient would take were it whole is told as cut: a magic by
        // chance, with sizes out of its limits, is none.
        if (*packed <= ancient::Decompressor::getMaxPackedSize())
            context.notOpened(place, kCutShort);
        return std::nullopt;
    }
    const Unpacked unpacked = unpack(context, start, *packed, place);
    if (!unpacked.stream)
        return std::nullopt;
    return start + unpacked.packed;
}

bool openPowerPacked(ReaderContext& context) {
    constexpr std::uint64_t kSmallest = 12; // the magic, the efficiency table and the sizes
    std::array<std::uint8_t, 8> header{};
    if (context.size < kSmallest || !context.readExactly(0, header) ||
        std::string_view(reinterpret_cast<const char*>(header.data()), 4) != "PP20"sv)
        return false;
    // The magic and one of the five efficiency tables PowerPacker writes leave no doubt.
    constexpr std::array<std::uint32_t, 5> kEfficiencies{0x09090909, 0x090A0A0A, 0x090A0B0B, 0x090A0C0C, 0x090A0C0D};
    const bool known =
        std::find(kEfficiencies.begin(), kEfficiencies.end(), bigEndian32(header.data() + 4)) != kEfficiencies.end();
    return unpack(context, 0, context.size, {"powerpacker", "", "", 0}, known).handedOn;
}

} // namespace

const OpenAt kOpenPackedStream = openPacked;
const WholeFileReader kPowerPackerReader{"PowerPacker files", openPowerPacked};

} // namespace zendrow::archive
