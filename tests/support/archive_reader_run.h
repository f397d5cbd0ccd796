#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "engine/archive_search.h"
#include "tests/support/fixtures.h"
#include "tests/support/memory_file.h"

namespace zendrow::test {

/// What an archive reader told its visitor, one call at a time.
struct VisitEvent {
    bool member = false; ///< visitor.member, else visitor.notOpened
    ArchivePlace place{};
    std::string reason{}; ///< of notOpened
    Bytes bytes{};        ///< of member: all of them, read back through the InputFile given

    /// One line for comparisons and failure messages; the bytes as their size.
    std::string line() const {
        std::string text = (member ? "member " : "not opened ") + place.kind + "/" + place.method + " '" + place.name +
                           "' @" + std::to_string(place.offset);
        return member ? text + ": " + std::to_string(bytes.size()) + " bytes" : text + ": " + reason;
    }
};

/// A MemberVisitor that keeps every call, reads each member back whole, and can make the run stop.
class RecordingVisitor : public MemberVisitor {
public:
    std::vector<VisitEvent> events;
    std::optional<std::size_t> stopAfterMembers{}; ///< member returns false once this many were seen
    std::optional<std::size_t> stopAfterAsks{};    ///< keepGoing returns false once asked this many times
    std::size_t asks = 0;
    bool sizeMismatch = false; ///< a member's InputFile held more or fewer bytes than its size

    bool member(const ArchivePlace& place, InputFile& bytes, std::uint64_t size) override {
        VisitEvent event{true, place, {}, {}};
        std::string error;
        std::uint64_t reported = 0;
        sizeMismatch = sizeMismatch || !bytes.size(reported, error) || reported != size;
        event.bytes.resize(static_cast<std::size_t>(size));
        std::uint64_t done = 0;
        while (done < size) {
            const std::int64_t n = bytes.readAt(
                done,
                {reinterpret_cast<std::uint8_t*>(event.bytes.data()) + done, static_cast<std::size_t>(size - done)},
                error);
            if (n <= 0) {
                sizeMismatch = true;
                event.bytes.resize(static_cast<std::size_t>(done));
                break;
            }
            done += static_cast<std::uint64_t>(n);
        }
        events.push_back(std::move(event));
        const std::size_t members = static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [](const VisitEvent& e) { return e.member; }));
        return !stopAfterMembers || members < *stopAfterMembers;
    }

    void notOpened(const ArchivePlace& place, const std::string& reason) override {
        events.push_back({false, place, reason, {}});
    }

    bool keepGoing() override {
        ++asks;
        return !stopAfterAsks || asks < *stopAfterAsks;
    }
};

struct ReaderOptions {
    std::vector<std::string> passwords{};
    std::uint64_t budget = std::uint64_t{1} << 30;
    std::size_t peek = SIZE_MAX; ///< how much of the file from start the search has in memory
    std::optional<std::size_t> stopAfterMembers{};
    std::optional<std::size_t> stopAfterAsks{};
    std::uint64_t failAt = UINT64_MAX;   ///< reads that reach past this fail (MemoryFile::failAt)
    std::optional<std::uint64_t> size{}; ///< the bytes the reader is given, when fewer than the file's
};

/// What one call of a reader did.
struct ReaderRun {
    std::optional<std::uint64_t> end; ///< of a reader at any offset
    bool opened = false;              ///< of a whole-file reader
    std::vector<VisitEvent> events;
    std::size_t asks = 0; ///< of keepGoing
    std::uint64_t bytesRead = 0;
    std::uint64_t largestRead = 0;
    bool readPastEnd = false;
    bool sizeMismatch = false;
    std::uint64_t budgetLeft = 0;     ///< of the unpacked bytes
    std::uint64_t readBudgetLeft = 0; ///< of the packed bytes read
    bool budgetSpent = false;

    std::vector<VisitEvent> members() const { return only(true); }
    std::vector<VisitEvent> notOpened() const { return only(false); }

private:
    std::vector<VisitEvent> only(bool member) const {
        std::vector<VisitEvent> chosen;
        std::copy_if(events.begin(), events.end(), std::back_inserter(chosen),
                     [member](const VisitEvent& e) { return e.member == member; });
        return chosen;
    }
};

/// Calls call(context) on a context over file as options set it up, and tells what it did.
template <typename Call> ReaderRun runOnContext(const Bytes& file, const ReaderOptions& options, Call call) {
    MemoryFile input(file);
    input.failAt = options.failAt;
    UnpackBudget budget(options.budget);
    RecordingVisitor visitor;
    visitor.stopAfterMembers = options.stopAfterMembers;
    visitor.stopAfterAsks = options.stopAfterAsks;
    archive::ReaderContext context{input, options.size.value_or(file.size()), budget, visitor, options.passwords};
    ReaderRun run;
    call(context, run);
    run.events = std::move(visitor.events);
    run.asks = visitor.asks;
    run.bytesRead = input.bytesRead;
    run.largestRead = input.largestRead;
    run.readPastEnd = input.readPastEnd;
    run.sizeMismatch = visitor.sizeMismatch;
    run.budgetLeft = budget.left();
    run.readBudgetLeft = budget.readLeft();
    run.budgetSpent = budget.spent();
    return run;
}

/// Calls a reader of archives found at any offset on file, at start, as the whole-file search does.
template <typename Reader>
ReaderRun runReader(Reader reader, const Bytes& file, std::uint64_t start, const ReaderOptions& options = {}) {
    const std::size_t peekSize = std::min<std::size_t>(options.peek, file.size() - start);
    const std::span<const std::uint8_t> peek(reinterpret_cast<const std::uint8_t*>(file.data()) + start, peekSize);
    return runOnContext(file, options, [&](archive::ReaderContext& context, ReaderRun& run) {
        run.end = reader(context, start, peek);
    });
}

/// Calls a reader of the kinds taken only as a whole on file, as the whole-file search does.
template <typename Reader>
ReaderRun runWholeReader(Reader reader, const Bytes& file, const ReaderOptions& options = {}) {
    return runOnContext(file, options,
                        [&](archive::ReaderContext& context, ReaderRun& run) { run.opened = reader(context); });
}

} // namespace zendrow::test
