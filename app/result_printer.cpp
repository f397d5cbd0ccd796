/*
 * Formats a run's results on the output stream, either as aligned human lines or as JSON Lines,
 * and draws a "[done/total]" counter on the error stream. fileDone is the run's per-file hook: it
 * clears the counter, prints the file's lines, then redraws the counter when showProgress is set.
 * Every print and printEnd ends in checkOutput, which flushes and records the first write failure;
 * once one is recorded, stopRequested asks the run to stop. The helpers before the class build
 * text fragments shared by the human lines.
 */
#include "app/result_printer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display_text.h"
#include "engine/formats/module_formats.h"

namespace zendrow {

namespace {

// 24 bytes hold "0x", sixteen hex digits and the terminator, the most a 64-bit offset needs; 4096
// gives "0x1000".
std::string hexOffset(std::uint64_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(offset));
    return text;
}

std::string kindName(ModuleKind kind) {
    return std::string(moduleFormat(kind).kindName);
}

// "(123456 bytes)" or "(123456 bytes, truncated: 789 bytes missing)".
std::string lengthText(const ModuleResult& module) {
    std::string text = "(" + std::to_string(module.length) + " bytes";
    if (module.missing > 0)
        text += ", truncated: " + std::to_string(module.missing) + " bytes missing";
    return text + ")";
}

// Where a module or a member sits, outermost first: "music.dat > SONG1 (allegro, lzss)".
std::string placeText(const std::string& source, const InsidePath& inside) {
    // A member without a name is shown as "(unnamed)" so the chain of places stays readable.
    std::string text = displayName(source);
    for (const ArchivePlace& place : inside) {
        text += " > " + (place.name.empty() ? std::string("(unnamed)") : displayName(place.name)) + " (" +
                displayMessage(place.kind);
        if (!place.method.empty())
            text += ", " + displayMessage(place.method);
        text += ')';
    }
    return text;
}

// " [2:13.500, 8 ch, 12 pat, 5 ins, 9 smp, Impulse Tracker 2.14]", " [not playable]", or for a module
// too large to load " [not loaded: larger than 64 MiB]"; nothing without details.
std::string detailsText(const ModuleResult& module, bool shown) {
    // Empty when details were not asked for or the module has none, so callers can append the
    // result unconditionally.
    if (!shown || !module.details)
        return {};
    const ModuleDetails& details = *module.details;
    if (details.tooLarge)
        return " [not loaded: " + displayMessage(details.reason) + "]";
    if (!details.playable)
        return " [not playable]";
    // Rounded to the nearest millisecond: 133.5 s gives 133500, printed as 2 (133500 / 60000), 13
    // (133 % 60) and 500, so "2:13.500"; minutes are not capped, so 3700 s gives "61:40.000".
    const auto millis = static_cast<long long>(details.duration * 1000.0 + 0.5);
    char duration[48];
    std::snprintf(duration, sizeof duration, "%lld:%02lld.%03lld", millis / 60000, millis / 1000 % 60, millis % 1000);
    std::string text = std::string(" [") + duration + ", " + std::to_string(details.channels) + " ch, " +
                       std::to_string(details.patterns) + " pat, " + std::to_string(details.instruments) + " ins, " +
                       std::to_string(details.samples) + " smp";
    if (!details.tracker.empty())
        text += ", " + displayMessage(details.tracker);
    return text + "]";
}

// A module too large to load gets "playable": null, an unplayable one only "playable": false, and
// a playable one its numbers followed by "playable": true.
void addDetailsJson(nlohmann::ordered_json& line, const ModuleResult& module) {
    if (!module.details)
        return;
    const ModuleDetails& details = *module.details;
    if (details.tooLarge) {
        line["playable"] = nullptr; // not loaded, so not known
        return;
    }
    if (details.playable) {
        // Milliseconds, as the human line shows them; more digits would only repeat libopenmpt's rounding.
        line.update(nlohmann::ordered_json{{"duration", std::round(details.duration * 1000.0) / 1000.0},
                                           {"channels", details.channels},
                                           {"patterns", details.patterns},
                                           {"instruments", details.instruments},
                                           {"samples", details.samples},
                                           {"tracker", details.tracker}});
    }
    line["playable"] = details.playable;
}

// Outermost place first, each with its kind, name and offset; the method shown in human lines is
// not part of the JSON.
nlohmann::ordered_json insideJson(const InsidePath& inside) {
    nlohmann::ordered_json places = nlohmann::ordered_json::array();
    for (const ArchivePlace& place : inside)
        places.push_back({{"kind", place.kind}, {"name", place.name}, {"offset", place.offset}});
    return places;
}

// Bytes that are not valid UTF-8 (a Latin-1 file name) are shown as U+FFFD, never dropped.
std::string jsonLine(const nlohmann::ordered_json& object) {
    // Indent -1 dumps the object on a single line, as JSON Lines requires.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

ResultPrinter::ResultPrinter(PrintStyle style, int total, std::ostream& out, std::ostream& err)
    : m_style(style), m_total(total), m_out(out), m_err(err) {}

// The counter is cleared before printing so the file's lines do not land on the same terminal line
// as it.
void ResultPrinter::fileDone(const FileResult& result, const RunCounts& counts) {
    clearProgress();
    print(result);
    if (!m_style.showProgress)
        return;
    // std::min keeps the shown count from passing the total; the leading carriage return and the
    // missing newline let the next draw overwrite this one.
    m_err << "\r[" << std::min(counts.filesDone, m_total) << '/' << m_total << "] " << std::flush;
    m_progressShown = true;
}

void ResultPrinter::print(const FileResult& result) {
    if (m_style.json)
        printJson(result);
    else
        printHuman(result);
    checkOutput();
}

void ResultPrinter::checkOutput() {
    // Each file's lines are out before the next file, so that a report that cannot be written
    // (a full disk, a closed pipe) ends the run instead of converting unreported files.
    errno = 0;
    m_out.flush();
    if (!m_out && m_outputError.empty())
        m_outputError = errno != 0 ? std::strerror(errno) : "write error";
}

void ResultPrinter::printHuman(const FileResult& result) {
    // A file line appears only when nothing was found or the file itself failed; a failure is
    // always printed, a skip only without --quiet.
    if (result.modules.empty() || result.failedItself()) {
        const std::string source = displayName(result.sourcePath);
        if (result.outcome == FileResult::Outcome::Failed)
            m_out << "failed     " << source << ": " << displayMessage(result.reason) << '\n';
        else if (!m_style.quiet)
            m_out << "skipped    " << source << " (no module)\n";
    }
    for (const ModuleResult& module : result.modules) {
        const std::string source = placeText(result.sourcePath, module.inside);
        // The offset is added to converted and failed lines only in a whole-file search; found
        // lines always carry it.
        const std::string where = m_style.moduleDetails ? " @" + hexOffset(module.offset) : std::string();
        switch (module.status) {
        case ModuleResult::Status::Converted:
            if (m_style.quiet)
                break;
            m_out << "converted  " << source << where;
            if (m_style.moduleDetails)
                m_out << ' ' << lengthText(module);
            m_out << detailsText(module, m_style.playerDetails) << " -> " << displayName(module.outputPath) << '\n';
            break;
        case ModuleResult::Status::Found:
            if (m_style.quiet)
                break;
            m_out << "found      " << source << " @" << hexOffset(module.offset) << ' ' << lengthText(module) << ' '
                  << kindName(module.kind) << " \"" << displayMessage(module.title) << '"'
                  << detailsText(module, m_style.playerDetails) << " -> " << displayName(module.outputPath) << '\n';
            break;
        // Failed modules and unopened members are printed even with --quiet, which hides only
        // successes and skips.
        case ModuleResult::Status::Failed:
            m_out << "failed     " << source << where << ": " << displayMessage(module.reason) << '\n';
            break;
        }
    }
    for (const NotOpenedMember& member : result.notOpened)
        m_out << "not opened " << placeText(result.sourcePath, member.inside) << ": " << displayMessage(member.reason)
              << '\n';
    // Members beyond those listed are reported as a single count.
    if (result.notOpenedUnlisted > 0)
        m_out << "not opened " << displayName(result.sourcePath) << ": " << result.notOpenedUnlisted
              << " more archive member(s), not listed\n";
}

void ResultPrinter::printJson(const FileResult& result) {
    // The same selection as printHuman; any outcome other than Failed is reported as "skipped".
    if (result.modules.empty() || result.failedItself()) {
        nlohmann::ordered_json line{{"source", result.sourcePath},
                                    {"status", result.outcome == FileResult::Outcome::Failed ? "failed" : "skipped"}};
        if (result.outcome == FileResult::Outcome::Failed)
            line["reason"] = result.reason;
        m_out << jsonLine(line) << '\n';
    }
    for (const ModuleResult& module : result.modules) {
        // Any status other than Converted or Found is written as "failed".
        const char* status = module.status == ModuleResult::Status::Converted ? "converted"
                             : module.status == ModuleResult::Status::Found   ? "found"
                                                                              : "failed";
        nlohmann::ordered_json line{{"source", result.sourcePath}};
        if (!module.inside.empty())
            line["inside"] = insideJson(module.inside);
        // update appends these keys after "source" and "inside", so every module object keeps the
        // same key order.
        line.update(nlohmann::ordered_json{{"kind", kindName(module.kind)},
                                           {"offset", module.offset},
                                           {"length", module.length},
                                           {"title", module.title},
                                           {"output", module.outputPath},
                                           {"status", status}});
        if (module.missing > 0)
            line["missing"] = module.missing;
        // A failed module carries its reason instead of player details.
        if (module.status == ModuleResult::Status::Failed)
            line["reason"] = module.reason;
        else if (m_style.playerDetails)
            addDetailsJson(line, module);
        m_out << jsonLine(line) << '\n';
    }
    for (const NotOpenedMember& member : result.notOpened)
        m_out << jsonLine({{"source", result.sourcePath},
                           {"inside", insideJson(member.inside)},
                           {"status", "not opened"},
                           {"reason", member.reason}})
              << '\n';
    if (result.notOpenedUnlisted > 0)
        m_out << jsonLine({{"source", result.sourcePath}, {"status", "not opened"}, {"unlisted", result.notOpenedUnlisted}})
              << '\n';
}

void ResultPrinter::printEnd(const RunReport& report) {
    clearProgress();
    if (!m_style.json) {
        // Human output ends with the report's summary line; JSON output ends with a single totals
        // object.
        m_out << report.summary() << '\n';
        checkOutput();
        return;
    }
    const RunCounts& counts = report.counts;
    nlohmann::ordered_json totals{{"converted", counts.converted},
                                  {"found", counts.found},
                                  {"skipped", counts.skipped},
                                  {"failed", counts.failed},
                                  {"truncated", counts.truncated}};
    // Only runs that met archive members they could not open have the count: the shape stays as
    // it always was for everyone else.
    if (counts.notOpened > 0)
        totals["not_opened"] = counts.notOpened;
    // Like "not_opened", this key appears only when its count is above zero.
    if (counts.notPlayable > 0)
        totals["not_playable"] = counts.notPlayable;
    m_out << jsonLine({{"totals", totals}}) << '\n';
    checkOutput();
}

void ResultPrinter::clearProgress() {
    // Carriage return, then the ANSI erase-to-end-of-line sequence, wiping the counter from the
    // terminal.
    if (m_progressShown)
        m_err << "\r\033[K" << std::flush;
    m_progressShown = false;
}

} // namespace zendrow
