#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/archive_search.h"
#include "engine/file_system.h"
#include "engine/module_locator.h"

namespace zendrow {

/// One module found by a scan.
struct FoundModule {
    ModuleKind kind = ModuleKind::IT;
    std::uint64_t offset = 0;  ///< file offset of the module's first byte
    std::uint64_t length = 0;  ///< bytes of the module present in the file: what the output holds
    std::uint64_t missing = 0; ///< bytes that lie past the file's end as far as the headers tell; 0 when whole
    std::string title;         ///< raw title bytes: the kind's field, up to the first NUL, trailing spaces dropped
};

/// What a scan needs to open the archives it meets: who opens them, the work they may do, and where
/// their members go.
struct ArchiveScan {
    ArchiveOpener& opener;
    UnpackBudget& budget;
    MemberVisitor& visitor;
};

/// Finds every module in a whole file (scan mode), in the order of their starts, never overlapping.
///
/// Candidates are found by the signatures of the formats in kModuleFormats
/// (engine/formats/module_formats.h) at any offset. They are tried in the order of their starts,
/// in the table's order at the same start; once one is accepted, the candidates that start inside
/// it are ignored. Whether a candidate is a module, and where it ends, is its format's check (each
/// in engine/formats/, with its rule); a failed candidate is simply no module.
///
/// The checks' work is bounded by the file's size whatever its bytes: every read they make is
/// counted in steps, and all the checks of a scan may together take at most kStepsPerByte steps
/// for each byte of the file up to the end of the chunk in hand, plus kStepsUpFront. A candidate
/// that would go over gives up and is no module. Modules made by trackers need a small fraction
/// of that; only a file crafted to make the checks work hard can run out.
///
/// Given an ArchiveScan, the scan also looks for its opener's signatures, and an archive found is
/// handled like a module: its members go to the visitor (which searches them), and the scan goes on
/// after its end. At one start, modules are tried before archives. The archives' own work is
/// bounded by the budget, not by the steps.
class ModuleScanner {
public:
    static constexpr std::uint64_t kStepsPerByte = 8;
    static constexpr std::uint64_t kStepsUpFront = std::uint64_t{64} << 10;

    /// Scans the first fileSize bytes of file. onModule gets each accepted module as soon as it is
    /// known; onProgress gets the bytes scanned so far every few MiB and once at the end. Either
    /// returning false stops the scan, which then returns true (so does the visitor's member). Reads file in bounded
    /// chunks through InputFile::readAt only, so memory stays small whatever the size; returns false with |error| when
    /// a read fails or the file turns out shorter than fileSize.
    bool scan(InputFile& file, std::uint64_t fileSize, const std::function<bool(const FoundModule&)>& onModule,
              const std::function<bool(std::uint64_t scanned)>& onProgress, std::string& error,
              const ArchiveScan* archives = nullptr);

    /// The steps the checks of the last scan took (see the class comment).
    std::uint64_t steps() const { return m_steps; }

private:
    std::uint64_t m_steps = 0;
};

} // namespace zendrow
