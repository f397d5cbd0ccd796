/*
 * Tests openWithLibarchive on archives built in the test by libarchive's own writer, or by
 * liblzma. The cases cover which entries each format hands to the visitor, which inputs it leaves
 * to other readers, and how damage, failing reads and the budget are told. They also check that
 * streams whose headers ask for too much decoder memory are refused. written drives a libarchive
 * writer into a Bytes. xzStream, withXzDictionary, lzipMember and zstdFrame build streams and
 * patch the memory size their headers ask for. A charge test checks which bytes count against the
 * unpacked budget and which against the read allowance. Built without ZENDROW_HAS_LIBARCHIVE, the
 * tests only check that nothing is opened.
 */
#include "archive/libarchive_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/archive_reader_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"

#ifdef ZENDROW_HAS_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <lzma.h>

#include <functional>
#endif

namespace zendrow::archive {
namespace {

using test::Bytes;

/// Opens bytes as a whole through libarchive.
test::ReaderRun openBytes(const Bytes& bytes, const test::ReaderOptions& options = {}) {
    // runWholeReader hands the reader the whole input from offset 0, with default options unless a
    // case sets them.
    return test::runWholeReader(openWithLibarchive, bytes, options);
}

#ifdef ZENDROW_HAS_LIBARCHIVE

/// One entry of an archive that libarchive's writer makes for a case.
struct Stored {
    std::string name;
    Bytes bytes{};
    // Regular file by default; directory and symbolic link entries set AE_IFDIR or AE_IFLNK and
    // leave bytes empty.
    unsigned type = AE_IFREG;
};

using WriterStep = int (*)(struct archive*);

// Write callback: appends each buffer to the Bytes passed as client data and reports it all
// written, so the writer never has to retry.
la_ssize_t appendWritten(struct archive*, void* out, const void* buffer, std::size_t size) {
    static_cast<Bytes*>(out)->append(static_cast<const char*>(buffer), size);
    return static_cast<la_ssize_t>(size);
}

/// An archive of the given format and filters holding entries, as libarchive writes it. The names are
/// UTF-8; a UTF-8 locale on this thread lets the writer keep them so.
Bytes written(std::initializer_list<WriterStep> steps, const std::vector<Stored>& entries) {
    // If newlocale fails it returns 0, and the thread keeps its current locale; the locale is then
    // neither switched nor restored below.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // uselocale returns the thread's previous locale, which is put back once the archive is
    // written.
    const locale_t caller = utf8 ? uselocale(utf8) : static_cast<locale_t>(0);
    Bytes out;
    struct archive* writer = archive_write_new();
    // Each step is a format or filter setter applied in the order given. A failing step is
    // reported, but writing goes on so the test still ends.
    for (WriterStep step : steps)
        EXPECT_EQ(step(writer), ARCHIVE_OK) << archive_error_string(writer);
    // Keeps libarchive from padding the last block, so the archive ends where its data ends.
    archive_write_set_bytes_in_last_block(writer, 1);
    // No open, close or free callbacks are needed: appendWritten writes straight into out.
    EXPECT_EQ(archive_write_open2(writer, &out, nullptr, appendWritten, nullptr, nullptr), ARCHIVE_OK);
    for (const Stored& stored : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, stored.name.c_str());
        archive_entry_set_filetype(entry, stored.type);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(stored.bytes.size()));
        EXPECT_EQ(archive_write_header(writer, entry), ARCHIVE_OK) << archive_error_string(writer);
        // Directories, links and empty files have no data, so no data write follows their header.
        if (!stored.bytes.empty()) {
            EXPECT_EQ(archive_write_data(writer, stored.bytes.data(), stored.bytes.size()),
                      static_cast<la_ssize_t>(stored.bytes.size()));
        }
        archive_entry_free(entry);
    }
    // Closing flushes the format's end and the filters' trailing bytes into out. out is complete
    // only after this.
    EXPECT_EQ(archive_write_close(writer), ARCHIVE_OK) << archive_error_string(writer);
    archive_write_free(writer);
    if (utf8) {
        uselocale(caller);
        freelocale(utf8);
    }
    return out;
}

// Keeps the given fraction of the bytes, rounded down. For example, 0.6 of 1000 bytes keeps 600.
Bytes truncated(Bytes bytes, double kept) {
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * kept));
    return bytes;
}

const Bytes& itTune() {
    static const Bytes bytes = test::buildIt({.title = "tune", .samples = {{.length = 2000, .fill = "\x10\x20"}}});
    return bytes;
}
const Bytes& xmSong() {
    static const Bytes bytes = test::buildXm({.title = "song", .instruments = {{.samples = {{.length = 3000}}}}});
    return bytes;
}
const Bytes& modBeat() {
    static const Bytes bytes = test::buildMod({.title = "beat"});
    return bytes;
}
const Bytes& s3mLoop() {
    static const Bytes bytes = test::buildS3m({.title = "loop", .samples = {{.length = 1500}}});
    return bytes;
}

/// What a case expects handed to the visitor. A partial member's bytes are a non-empty start of bytes.
struct Expected {
    std::string kind;
    std::string method;
    std::string name;
    Bytes bytes{};
    bool partial = false;
};

/// What a case expects told as not opened; a reason ending in ": " is the start of the reason.
struct ExpectedRefusal {
    std::string name;
    std::string reason;
};

// make builds the input lazily when the case runs. opened is whether the reader takes the bytes at
// all. budget and failAt default to 1 GiB and to no failing read.
struct ReaderCase {
    const char* description;
    std::function<Bytes()> make;
    bool opened;
    std::vector<Expected> members{};
    std::vector<ExpectedRefusal> refusals{};
    std::uint64_t budget = std::uint64_t{1} << 30;
    std::uint64_t failAt = UINT64_MAX;
};

class LibarchiveReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(LibarchiveReaderTest, HandsOnEveryFileItHoldsAndTellsWhatItCannot) {
    const ReaderCase& c = GetParam();
    const Bytes bytes = c.make();
    // Only budget and failAt come from the case; every other option keeps its default.
    const test::ReaderRun opened = openBytes(bytes, {.budget = c.budget, .failAt = c.failAt});

    EXPECT_EQ(opened.opened, c.opened);
    EXPECT_FALSE(opened.sizeMismatch);
    // members() and notOpened() split the events into handed members and refusals, each kept in
    // order.
    const std::vector<test::VisitEvent> members = opened.members();
    ASSERT_EQ(members.size(), c.members.size());
    for (std::size_t i = 0; i < c.members.size(); ++i) {
        const test::VisitEvent& got = members[i];
        const Expected& want = c.members[i];
        EXPECT_EQ(got.place.kind, want.kind) << i;
        EXPECT_EQ(got.place.method, want.method) << i;
        EXPECT_EQ(got.place.name, want.name) << i;
        // The whole input is one archive, so every member is placed at offset 0.
        EXPECT_EQ(got.place.offset, 0u) << i;
        if (want.partial) {
            EXPECT_FALSE(got.bytes.empty()) << i;
            EXPECT_LT(got.bytes.size(), want.bytes.size()) << i;
            EXPECT_EQ(got.bytes, want.bytes.substr(0, got.bytes.size())) << i;
        } else {
            EXPECT_TRUE(got.bytes == want.bytes)
                << i << ": " << got.bytes.size() << " bytes, not " << want.bytes.size();
        }
    }
    const std::vector<test::VisitEvent> refusals = opened.notOpened();
    ASSERT_EQ(refusals.size(), c.refusals.size());
    for (std::size_t i = 0; i < c.refusals.size(); ++i) {
        const test::VisitEvent& got = refusals[i];
        EXPECT_EQ(got.place.name, c.refusals[i].name) << i;
        const std::string& reason = c.refusals[i].reason;
        // A reason ending in ": " matches any longer reason with that start, such as "damaged: "
        // followed by a library message.
        if (reason.ends_with(": ")) {
            EXPECT_TRUE(got.reason.starts_with(reason) && got.reason.size() > reason.size()) << got.reason;
        } else {
            EXPECT_EQ(got.reason, reason);
        }
    }
    // libarchive is fed through small reads within the bytes: no copy of the whole input.
    EXPECT_FALSE(opened.readPastEnd);
    // No single read may exceed 64 KiB, whatever the archive's size.
    EXPECT_LE(opened.largestRead, std::uint64_t{64} << 10);
}

/// An xz stream of bytes as liblzma's encoder writes it: one block, or blocks of blockSize bytes
/// that state their sizes, as a multi-threaded xz writes them.
Bytes xzStream(const Bytes& bytes, std::uint64_t blockSize = 0) {
    // With blockSize 0, the easy encoder at preset 0 writes one block. Otherwise the threaded
    // encoder, with one thread, cuts a new block every blockSize bytes.
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_mt threaded{};
    threaded.threads = 1;
    threaded.block_size = blockSize;
    threaded.preset = 0;
    threaded.check = LZMA_CHECK_CRC64;
    EXPECT_EQ(blockSize == 0 ? lzma_easy_encoder(&stream, 0, LZMA_CHECK_CRC64)
                             : lzma_stream_encoder_mt(&stream, &threaded),
              LZMA_OK);
    // Room for the input plus 4096 bytes, so even incompressible data and the stream's headers fit
    // and one LZMA_FINISH call can reach LZMA_STREAM_END.
    Bytes out(bytes.size() + 4096, '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    stream.avail_in = bytes.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = out.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    // total_out is how much the encoder wrote; the rest of the buffer is dropped.
    out.resize(static_cast<std::size_t>(stream.total_out));
    lzma_end(&stream);
    return out;
}

/// Where each block of the xz bytes starts, as liblzma finds them through the streams' indexes.
std::vector<std::uint64_t> xzBlockStarts(const Bytes& xz) {
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_index* index = nullptr;
    // No memory limit; the file size lets the decoder find the index at the end of each stream.
    EXPECT_EQ(lzma_file_info_decoder(&stream, &index, UINT64_MAX, xz.size()), LZMA_OK);
    stream.next_in = reinterpret_cast<const std::uint8_t*>(xz.data());
    stream.avail_in = xz.size();
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    lzma_end(&stream);
    std::vector<std::uint64_t> starts;
    lzma_index_iter block;
    lzma_index_iter_init(&block, index);
    // lzma_index_iter_next returns false while there is another block. compressed_file_offset is
    // where that block's header starts in the whole file.
    while (!lzma_index_iter_next(&block, LZMA_INDEX_ITER_BLOCK))
        starts.push_back(block.block.compressed_file_offset);
    lzma_index_end(index, nullptr);
    return starts;
}

/// The xz bytes with the header of their block-th block asking for a dictionary of the given size.
Bytes withXzDictionary(Bytes xz, std::size_t block, std::uint32_t dictionary) {
    const std::vector<std::uint64_t> starts = xzBlockStarts(xz);
    EXPECT_LT(block, starts.size());
    // Points into xz itself, so the header is rewritten in place in the copy this function
    // returns.
    auto* header = reinterpret_cast<std::uint8_t*>(xz.data()) + starts.at(block);
    std::array<lzma_filter, LZMA_FILTERS_MAX + 1> filters{};
    lzma_block options{};
    options.version = 1;
    options.check = LZMA_CHECK_CRC64;
    // The first byte of a block header encodes its size. lzma_block_header_decode needs that size
    // set beforehand.
    options.header_size = lzma_block_header_size_decode(header[0]);
    options.filters = filters.data();
    EXPECT_EQ(lzma_block_header_decode(&options, nullptr, header), LZMA_OK);
    // Only the first filter's dictionary size is changed; its options are taken as LZMA options.
    static_cast<lzma_options_lzma*>(filters[0].options)->dict_size = dictionary;
    // The new header must keep its old size. The bytes after it stay where they are, so a longer
    // or shorter header would shift the block.
    const std::uint32_t size = options.header_size;
    EXPECT_EQ(lzma_block_header_size(&options), LZMA_OK);
    EXPECT_EQ(options.header_size, size);
    // Re-encoding writes the header with a fresh CRC-32, so the header still passes its own check
    // and only the dictionary asked for differs.
    EXPECT_EQ(lzma_block_header_encode(&options, header), LZMA_OK);
    // Frees the filter options that lzma_block_header_decode allocated.
    lzma_filters_free(filters.data(), nullptr);
    return xz;
}

/// An lzip member of bytes, as libarchive writes it, whose header asks for the dictionary that
/// its byte encodes (a power of two from 2^12 to 2^29).
Bytes lzipMember(const Bytes& bytes, std::uint8_t dictionaryByte) {
    Bytes lzip = written({archive_write_set_format_raw, archive_write_add_filter_lzip}, {{"data", bytes}});
    // Byte 5 of the lzip header is the dictionary size byte; for example, 26 asks for 2^26 bytes,
    // 64 MiB.
    lzip[5] = static_cast<char>(dictionaryByte);
    return lzip;
}

/// A zstd frame of bytes, as libarchive writes it, whose window descriptor asks for 2^windowLog bytes.
Bytes zstdFrame(const Bytes& bytes, unsigned windowLog) {
    Bytes zstd = written({archive_write_set_format_raw, archive_write_add_filter_zstd}, {{"data", bytes}});
    // Byte 4 is the frame header descriptor. With its single-segment bit clear, a window
    // descriptor follows at byte 5.
    EXPECT_EQ(zstd[4] & 0x20, 0) << "no window descriptor: the frame is a single segment";
    // The window descriptor's top five bits give windowLog minus 10, with a zero mantissa. For
    // example, windowLog 27 writes 17 << 3 = 136, asking for 2^27 bytes, 128 MiB.
    zstd[5] = static_cast<char>((windowLog - 10) << 3);
    return zstd;
}

constexpr std::uint32_t kMiB = 1u << 20;

// A ustar archive of two entries shared by several tests. Its first entry is "music/tune.it".
const Bytes kTarTwo = written({archive_write_set_format_ustar}, {{"music/tune.it", itTune()}, {"song.xm", xmSong()}});

// Each case's bytes are made when it runs. Cases with opened false are left to other readers, and
// only a refusal, if any, is expected. kOverTheLimit and kTooMuchMemory are the exact reasons for
// the budget and for decoder memory.
const ReaderCase kReaderCases[] = {
    {"7z with a folder and names beyond ASCII",
     [] {
         // The directory entry is not handed out as a member, and the non-ASCII names must come
         // back in UTF-8 as written.
         return written({archive_write_set_format_7zip}, {{"Müsik", {}, AE_IFDIR},
                                                          {"Müsik/tüne.it", itTune()},
                                                          {"loop.s3m", s3mLoop()},
                                                          {"notes.txt", "not a module\n"}});
     },
     true,
     {{"7z", "", "Müsik/tüne.it", itTune()},
      {"7z", "", "loop.s3m", s3mLoop()},
      {"7z", "", "notes.txt", "not a module\n"}}},
    {"ustar tar",
     [] { return kTarTwo; },
     true,
     {{"tar", "", "music/tune.it", itTune()}, {"tar", "", "song.xm", xmSong()}}},
    {"cpio with a symbolic link left out",
     [] {
         // The symbolic link has no data and is not handed out; only the two regular files are.
         return written({archive_write_set_format_cpio_newc},
                        {{"beat.mod", modBeat()}, {"link", {}, AE_IFLNK}, {"loop.s3m", s3mLoop()}});
     },
     true,
     {{"cpio", "", "beat.mod", modBeat()}, {"cpio", "", "loop.s3m", s3mLoop()}}},
    {"ar",
     [] {
         return written({archive_write_set_format_ar_svr4}, {{"beat.mod", modBeat()}, {"tune.it", itTune()}});
     },
     true,
     {{"ar", "", "beat.mod", modBeat()}, {"ar", "", "tune.it", itTune()}}},
    {"iso9660",
     [] {
         return written({archive_write_set_format_iso9660}, {{"tune.it", itTune()}});
     },
     true,
     {{"iso9660", "", "tune.it", itTune()}}},
    {"xar",
     [] {
         return written({archive_write_set_format_xar}, {{"beat.mod", modBeat()}, {"song.xm", xmSong()}});
     },
     true,
     {{"xar", "", "beat.mod", modBeat()}, {"xar", "", "song.xm", xmSong()}}},
    {"tar.xz",
     [] {
         return written({archive_write_set_format_ustar, archive_write_add_filter_xz},
                        {{"song.xm", xmSong()}, {"beat.mod", modBeat()}});
     },
     true,
     {{"tar", "xz", "song.xm", xmSong()}, {"tar", "xz", "beat.mod", modBeat()}}},
    {"tar.bz2",
     [] {
         return written({archive_write_set_format_ustar, archive_write_add_filter_bzip2}, {{"tune.it", itTune()}});
     },
     true,
     {{"tar", "bzip2", "tune.it", itTune()}}},
    {"a bare xz stream, whose member has no name",
     [] {
         return written({archive_write_set_format_raw, archive_write_add_filter_xz}, {{"data", xmSong()}});
     },
     true,
     {{"xz", "xz", "", xmSong()}}},
    {"a bare xz stream that starts as an empty tar",
     [] {
         return written({archive_write_set_format_raw, archive_write_add_filter_xz},
                        {{"data", Bytes(2048, '\0') + itTune()}});
     },
     true,
     {{"xz", "xz", "", Bytes(2048, '\0') + itTune()}}},
    {"a bare zstd stream",
     [] {
         return written({archive_write_set_format_raw, archive_write_add_filter_zstd}, {{"data", itTune()}});
     },
     true,
     {{"zstd", "zstd", "", itTune()}}},

    // Bytes that are no archive of libarchive's, or one that our own readers take.
    {"a text file, with a uuencoded block in it",
     [] { return Bytes("Read me first.\n\nbegin 644 tune.it\nM26UP;0``\n`\nend\n") + test::repeated("text\n", 5000); },
     false},
    {"junk", [] { return test::junk(200000); }, false},
    {"a module as it is", [] { return itTune(); }, false},
    {"zeros, which read as an empty tar", [] { return Bytes(20000, '\0'); }, false},
    {"a tar without entries",
     [] { return written({archive_write_set_format_ustar}, {}) + test::junk(3000) + itTune(); }, false},
    {"a zip",
     [] {
         return written({archive_write_set_format_zip}, {{"tune.it", itTune()}});
     },
     false},
    {"a gzip stream",
     [] {
         return written({archive_write_set_format_raw, archive_write_add_filter_gzip}, {{"data", itTune()}});
     },
     false},
    {"a tar.gz",
     [] {
         return written({archive_write_set_format_ustar, archive_write_add_filter_gzip}, {{"tune.it", itTune()}});
     },
     false},

    // Damage: what was read is searched, then the reading stops.
    {"a truncated tar.xz",
     [] {
         // Cut at 60%, tune.it comes out whole and big.bin only in part before a "damaged: "
         // refusal naming big.bin. song.xm is never reached.
         return truncated(written({archive_write_set_format_ustar, archive_write_add_filter_xz},
                                  {{"tune.it", itTune()}, {"big.bin", test::junk(300000)}, {"song.xm", xmSong()}}),
                          0.6);
     },
     true,
     {{"tar", "xz", "tune.it", itTune()}, {"tar", "xz", "big.bin", test::junk(300000), true}},
     {{"big.bin", "damaged: "}}},
    {"a truncated 7z, left to the search as it is",
     [] {
         // The 7z is declined as a whole, with an unnamed damage refusal, so the search can look
         // through its bytes.
         return truncated(written({archive_write_set_format_7zip}, {{"tune.it", itTune()}, {"song.xm", xmSong()}}),
                          0.7);
     },
     false,
     {},
     {{"", "damaged: "}}},
    {"a tar that cannot be read to its end",
     [] {
         // Reads fail from byte 200000, inside big.bin. Its start is handed out, then a "cannot
         // read: " refusal names it.
         return written({archive_write_set_format_ustar}, {{"tune.it", itTune()}, {"big.bin", test::junk(300000)}});
     },
     true,
     {{"tar", "", "tune.it", itTune()}, {"tar", "", "big.bin", test::junk(300000), true}},
     {{"big.bin", "cannot read: "}},
     std::uint64_t{1} << 30,
     200000},

    // The budget.
    {"an entry whose stated size is over the budget, then one within",
     [] {
         // With a budget of 200000, the 2 MiB entry is refused by its stated size, and the reader
         // goes on to hand out tune.it.
         return written({archive_write_set_format_ustar, archive_write_add_filter_xz},
                        {{"zeros.bin", Bytes(std::size_t{2} << 20, '\0')}, {"tune.it", itTune()}});
     },
     true,
     {{"tar", "xz", "tune.it", itTune()}},
     {{"zeros.bin", kOverTheLimit}},
     200000},
    {"a stream that unpacks past the budget",
     [] {
         // A bare stream states no size, so it is refused only once its unpacked bytes pass the
         // 200000 budget, and nothing is handed out.
         return written({archive_write_set_format_raw, archive_write_add_filter_xz},
                        {{"data", test::repeated("zendrow ", std::size_t{2} << 20)}});
     },
     true,
     {},
     {{"", kOverTheLimit}},
     200000},
    // Only what is unpacked counts against the cap; the packed bytes read have their own allowance.
    {"a member whose packed and unpacked bytes together are over the budget",
     [] {
         // Junk hardly compresses, so packed and unpacked bytes each come near 200000. The total
         // is over the 300000 budget, yet both entries come out.
         return written({archive_write_set_format_ustar, archive_write_add_filter_xz},
                        {{"tune.it", itTune()}, {"big.bin", test::junk(200000)}});
     },
     true,
     {{"tar", "xz", "tune.it", itTune()}, {"tar", "xz", "big.bin", test::junk(200000)}},
     {},
     300000},
    // Streams whose headers ask their decoder for more memory than allowed, in any block, member or frame.
    {"an xz stream asking for a 64 MiB dictionary, as xz -9 does",
     [] { return withXzDictionary(xzStream(itTune()), 0, 64 * kMiB); },
     true,
     {{"xz", "xz", "", itTune()}}},
    {"an xz stream asking for a 1 GiB dictionary",
     [] { return withXzDictionary(xzStream(itTune()), 0, 1024 * kMiB); },
     false,
     {},
     {{"", kTooMuchMemory}}},
    {"a tar.xz whose second stream asks for 1 GiB",
     [] { return xzStream(kTarTwo) + withXzDictionary(xzStream(test::junk(1000)), 0, 1024 * kMiB); },
     false,
     {},
     {{"music/tune.it", kTooMuchMemory}}},
    {"a tar.xz cut before its index, its third block asking for 1 GiB",
     [] {
         // Blocks of 100000 bytes make the third block start past the first 200000 tar bytes.
         // Cutting 100 bytes drops the index, so the block headers are the only place the size is
         // asked.
         const Bytes tar = written({archive_write_set_format_ustar}, {{"big.bin", test::junk(300000)}});
         const Bytes xz = withXzDictionary(xzStream(tar, 100000), 2, 1024 * kMiB);
         return xz.substr(0, xz.size() - 100);
     },
     false,
     {},
     {{"big.bin", kTooMuchMemory}}},
    {"an lzip member asking for 64 MiB",
     [] { return lzipMember(itTune(), 26); },
     true,
     {{"lzip", "lzip", "", itTune()}}},
    {"an lzip member asking for 512 MiB", [] { return lzipMember(itTune(), 29); }, false, {}, {{"", kTooMuchMemory}}},
    {"the second of two lzip members asking for 512 MiB",
     [] { return lzipMember(itTune(), 20) + lzipMember(xmSong(), 29); },
     false,
     {},
     {{"", kTooMuchMemory}}},
    {"a zstd frame with a 64 MiB window",
     [] { return zstdFrame(itTune(), 26); },
     true,
     {{"zstd", "zstd", "", itTune()}}},
    {"a zstd frame with a 128 MiB window, which libzstd itself allows",
     [] { return zstdFrame(itTune(), 27); },
     false,
     {},
     {{"", kTooMuchMemory}}},
    {"the second of two zstd frames with a 128 MiB window",
     [] { return zstdFrame(itTune(), 20) + zstdFrame(xmSong(), 27); },
     false,
     {},
     {{"", kTooMuchMemory}}},
    {"a zstd frame with a 256 MiB window, which libzstd does not begin to unpack",
     [] { return zstdFrame(itTune(), 28); },
     false,
     {},
     {{"", kTooMuchMemory}}},
    {"a bzip2 stream damaged in its first block",
     [] {
         // Inverts bytes 20 to 39, inside the first block, so the stream fails before anything is
         // handed out.
         Bytes bzip2 = written({archive_write_set_format_raw, archive_write_add_filter_bzip2}, {{"data", itTune()}});
         for (std::size_t i = 20; i < 40; ++i)
             bzip2[i] = static_cast<char>(~bzip2[i]);
         return bzip2;
     },
     false,
     {},
     {{"", "damaged: "}}},
    {"an lzma stream asking for 128 MiB",
     [] {
         Bytes lzma = written({archive_write_set_format_raw, archive_write_add_filter_lzma}, {{"data", itTune()}});
         // Bytes 1 to 4 of this header hold the dictionary size; they are overwritten to ask for
         // the 128 MiB the case names.
         lzma.replace(1, 4, Bytes("\x00\x00\x00\x08", 4));
         return lzma;
     },
     false,
     {},
     {{"", kTooMuchMemory}}},
};

// Test names are made from each case's description.
INSTANTIATE_TEST_SUITE_P(Kinds, LibarchiveReaderTest, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& info) {
                             return test::caseName(info.param.description);
                         });

struct ChargeCase {
    const char* description;
    std::function<Bytes()> make;
    // When false, the members are the input's own bytes and nothing should be charged to the read
    // allowance.
    bool packed; ///< the bytes read are charged to the allowance for reading
};

class LibarchiveChargeTest : public testing::TestWithParam<ChargeCase> {};

// A member that holds a tar is read once more to open it: charged twice, a small tar.bz2 whose tar
// is mostly padding would be over its budget one archive down.
TEST_P(LibarchiveChargeTest, ChargesTheBytesReadOnlyWhereTheyAreUnpacked) {
    // The members together hold exactly tune and song. The unpacked budget must fall by their
    // total, so each byte is charged once.
    const ChargeCase& c = GetParam();
    const Bytes bytes = c.make();
    const test::ReaderOptions options;
    const test::ReaderRun opened = openBytes(bytes, options);
    ASSERT_TRUE(opened.opened);
    std::uint64_t unpacked = 0;
    for (const test::VisitEvent& member : opened.members())
        unpacked += member.bytes.size();
    EXPECT_EQ(unpacked, itTune().size() + xmSong().size());
    EXPECT_EQ(options.budget - opened.budgetLeft, unpacked);
    // A filtered input charges all its packed bytes to the read allowance once; an unfiltered tar
    // or cpio charges nothing there.
    EXPECT_EQ(options.budget - opened.readBudgetLeft, c.packed ? bytes.size() : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LibarchiveChargeTest,
    testing::Values(
        ChargeCase{"tar", [] { return kTarTwo; }, false},
        ChargeCase{
            "cpio",
            [] {
                return written({archive_write_set_format_cpio_newc}, {{"tune.it", itTune()}, {"song.xm", xmSong()}});
            },
            false},
        ChargeCase{"tar.xz",
                   [] {
                       return written({archive_write_set_format_ustar, archive_write_add_filter_xz},
                                      {{"tune.it", itTune()}, {"song.xm", xmSong()}});
                   },
                   true},
        ChargeCase{"bare bzip2",
                   [] {
                       return written({archive_write_set_format_raw, archive_write_add_filter_bzip2},
                                      {{"data", itTune() + xmSong()}});
                   },
                   true}),
    [](const testing::TestParamInfo<ChargeCase>& info) { return test::caseName(info.param.description); });

TEST(LibarchiveReader, StopsAtOnceWhenTheVisitorSaysSo) {
    const Bytes big = written({archive_write_set_format_ustar},
                              {{"zeros.bin", Bytes(std::size_t{3} << 20, '\0')}, {"tune.it", itTune()}});
    // The visitor declines at its first ask. No event follows, and less than half the input is
    // read, so the 3 MiB entry is skipped rather than read through.
    const test::ReaderRun asked = openBytes(big, {.stopAfterAsks = 1});
    EXPECT_EQ(asked.asks, 1u);
    EXPECT_TRUE(asked.events.empty());
    EXPECT_LT(asked.bytesRead, big.size() / 2);

    // The visitor stops after one member, so only the first entry of kTarTwo is handed out.
    const test::ReaderRun handed = openBytes(kTarTwo, {.stopAfterMembers = 1});
    ASSERT_EQ(handed.members().size(), 1u);
    EXPECT_EQ(handed.members()[0].place.name, "music/tune.it");
}

TEST(LibarchiveReader, ReadsOnlyTheBytesItIsGiven) {
    // The tar is followed by bytes that are not its own: a member of a larger file ends there.
    Bytes bytes = kTarTwo;
    const std::uint64_t size = bytes.size();
    bytes += test::junk(100000);
    // size bounds the input to the tar alone. The trailing junk must be neither read nor taken for
    // entries.
    const test::ReaderRun opened = openBytes(bytes, {.size = size});
    EXPECT_TRUE(opened.opened);
    EXPECT_EQ(opened.members().size(), 2u);
    EXPECT_LE(opened.bytesRead, size);
    EXPECT_TRUE(libarchiveBuiltIn());
}

// An executable's own bytes are searched (a self-extractor's archive in them is found by its
// signature): libarchive's row leaves them alone, though libarchive would read these as a tar.
TEST(LibarchiveReader, ItsRowLeavesExecutablesToTheSearch) {
    // A tar header starts with the entry's name, so this tar's bytes begin with "MZ", as an
    // executable's do.
    const Bytes executable = written({archive_write_set_format_ustar}, {{"MZ.exe", itTune()}});
    EXPECT_TRUE(openBytes(executable).opened);
    // The reader row declines these bytes without any event, while openWithLibarchive on its own
    // opens them and the row still opens an ordinary tar.
    const test::ReaderRun byRow = test::runWholeReader(kLibarchiveReader.open, executable);
    EXPECT_FALSE(byRow.opened);
    EXPECT_TRUE(byRow.events.empty());
    EXPECT_TRUE(test::runWholeReader(kLibarchiveReader.open, kTarTwo).opened);
}

#else

TEST(LibarchiveReader, KindsOfLibarchive) {
    // Without libarchive, neither the reader nor the writer the cases need exists.
    GTEST_SKIP() << "built without libarchive: there is no reader and no writer of its archives to test";
}

TEST(LibarchiveReader, OpensNothingWithoutLibarchive) {
    // Bytes with a signature followed by junk; without libarchive, no bytes are opened and no
    // event is told.
    const Bytes bytes = Bytes("7z\xBC\xAF\x27\x1C", 6) + test::junk(1000);
    const test::ReaderRun opened = openBytes(bytes);
    EXPECT_FALSE(opened.opened);
    EXPECT_TRUE(opened.events.empty());
    EXPECT_FALSE(libarchiveBuiltIn());
    // The reader row has no open function in this build.
    EXPECT_EQ(kLibarchiveReader.open, nullptr);
}

#endif

} // namespace
} // namespace zendrow::archive
