#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/fixtures.h"

// Writers of Allegro 4 packfiles for the tests: datafiles of objects, packed with our own LZSS
// encoder where asked, and encrypted with a password as Allegro does it.
namespace zendrow::test {

/// data in Allegro's LZSS, by a greedy matcher: matches of 3 to 18 bytes found through chains of
/// hashed 3-byte prefixes, none reaching back into the ring buffer's initial zeros.
Bytes allegroLzss(std::string_view data);

/// One object of a datafile.
struct AllegroObject {
    std::string type = "DATA";
    std::string name{};                                      ///< written as a NAME property when not empty
    Bytes data{};                                            ///< the object's bytes; a FILE object's come from children
    std::vector<AllegroObject> children{};                   ///< the objects of a FILE object's nested datafile
    bool packed = false;                                     ///< the chunk LZSS-packed on its own
    std::vector<std::pair<std::string, Bytes>> properties{}; ///< written before the NAME
    std::optional<std::uint32_t> statedUnpacked{}; ///< the unpacked size field as written, in place of the true one
};

/// A datafile: "ALL.", the object count (statedCount in place of the true one), the objects.
Bytes allegroDatafile(const std::vector<AllegroObject>& objects, std::optional<std::uint32_t> statedCount = {});

/// A packfile: "slh." and the datafile, or when packed "slh!" and the datafile's LZSS.
Bytes allegroPackfile(const std::vector<AllegroObject>& objects, bool packed = false);

/// packfile as Allegro writes it with a password: every byte XORed with the password repeated from
/// the first one, and the magic also XORed with the mask Allegro derives from the password.
Bytes allegroEncrypted(const Bytes& packfile, std::string_view password);

} // namespace zendrow::test
