/*
 * Parses zendrow-cli's arguments with CLI11, checks the destination folder, turns the given paths
 * into run items and runs the conversion, returning the exit status. Folders are expanded before
 * the run, one level through listMatchingFiles or to any depth through walkFolderTree. A folder
 * that cannot be listed is printed at once and later merged into the run's report as a failure.
 * Two ResultPrinters share one style: the first prints only those listing failures, and the second
 * follows the run with the item count as its total. The output error is checked after each
 * printing step, so a broken standard output ends the command with status 1.
 */
#include "app/command_line.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "app/result_printer.h"
#include "app/run_setup.h"
#include "archive/archive_layer.h"
#include "engine/ascii_text.h"
#include "engine/conversion_run.h"
#include "engine/display_text.h"
#include "engine/folder_listing.h"
#include "engine/formats/module_formats.h"
#include "engine/utf8_path.h"

namespace zendrow {

namespace {

constexpr const char* kProgram = "zendrow-cli";

// Used only together with the check that err is std::cerr, so a progress line is drawn only when
// the real error stream is a terminal.
bool stderrIsTerminal() {
#ifdef _WIN32
    return ::_isatty(::_fileno(stderr));
#else
    return ::isatty(STDERR_FILENO);
#endif
}

// What CLI11 leaves here when an option is absent is the default; maxUnpacked stays 0 unless
// given, and runSetup passes that 0 on as the default limit.
struct Options {
    std::string destination;
    std::string names = "original";
    std::string mask{kDefaultMask};
    bool recursive = false;
    bool createDestination = false;
    bool quiet = false;
    bool scan = false;
    bool list = false;
    bool json = false;
    bool details = false;
    int jobs = defaultJobCount();
    std::vector<std::string> passwords;
    std::uint64_t maxUnpacked = 0;
    std::vector<std::string> paths;
};

// Every file named on the command line is selected, and nothing changes during the run.
class ArgumentItems : public RunItems {
public:
    explicit ArgumentItems(std::vector<RunItem> items) : m_items(std::move(items)) {}
    int count() override { return static_cast<int>(m_items.size()); }
    bool isSelected(int) override { return true; }
    // index must lie in [0, count()); it is not range-checked here.
    RunItem item(int index) override { return m_items[static_cast<std::size_t>(index)]; }
    int selectedCount() override { return count(); }

private:
    std::vector<RunItem> m_items;
};

// Trailing separators are dropped first, keeping at least one character so a root path is not
// emptied; "songs/a.vnr/" gives {"songs", "a.vnr"}, and a bare "a.vnr" has no parent and gets an
// empty folder.
RunItem itemForFile(std::string path) {
    while (path.size() > 1 && isPathSeparator(path.back()))
        path.pop_back();
    const std::filesystem::path p = pathFromUtf8(path);
    return {p.has_parent_path() ? utf8FromPath(p.parent_path()) : std::string(), utf8FromPath(p.filename())};
}

// Status 2 marks a usage or setup error, kept apart from 1 for failed files or a failed output.
int usageError(std::ostream& err, const std::string& message) {
    err << kProgram << ": " << displayMessage(message) << '\n';
    return 2;
}

// Values that would silently mean something else (an unset variable in a script gives "").
const CLI::Validator
    kNotEmpty([](std::string& value) { return value.empty() ? std::string("must not be empty") : std::string(); }, "");

int outputFailed(std::ostream& err, const std::string& reason) {
    err << kProgram << ": cannot write to standard output: " << reason << '\n';
    return 1;
}

} // namespace

// Returns 0 for help, version or a run without failures, 1 when any file failed or output could
// not be written, and 2 for usage and destination errors.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err, FileSystem& fs) {
    Options options;
    CLI::App app{"Extracts the tracker music modules held in game container files: by default the Impulse Tracker or\n"
                 "Scream Tracker 3 module at a file's start, with --scan every " +
                     formatNamesText() + " module in it.",
                 kProgram};
    app.add_option("--dest", options.destination, "Destination folder (default: the working directory)")
        ->check(kNotEmpty);
    // IsMember limits the value to these two words, so the later comparison with "original"
    // settles the naming rule.
    app.add_option("--names", options.names, "Name outputs after the song title or the source file")
        ->check(CLI::IsMember({"original", "source"}))
        ->default_str("original");
    app.add_flag("--create-dest", options.createDestination, "Create the destination folder and its parents");
    // The pointer is kept because options.mask always holds a value; only count() tells whether
    // --mask was actually given.
    const CLI::Option* maskOption =
        app.add_option("--mask", options.mask,
                       "Files taken from a folder (letter case ignored; with --scan every file unless given)")
            ->default_str(std::string(kDefaultMask))
            ->check(kNotEmpty);
    app.add_flag("-r,--recursive", options.recursive,
                 "Take the files of folders below the folders given too, to any depth (links to folders are not "
                 "followed)");
    app.add_flag("--quiet", options.quiet, "Print only failures and the summary");
    app.add_flag("--scan", options.scan,
                 "Search the whole file: every " + formatNamesText() +
                     " module, each exactly as long as it is, also inside the archives in it (" +
                     archive::archiveKindsText() + ")");
    // TakeAll keeps every --password in the order given, and RunChoices tries them in that order.
    app.add_option("--password", options.passwords,
                   "With --scan: a password to open encrypted zip members and Allegro packfiles with (repeatable)")
        ->check(kNotEmpty)
        ->allow_extra_args(false) // one value each time, so that the paths after it stay paths
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // AsSizeValue(false) reads KiB, MiB and GiB as powers of 1024; PositiveNumber rejects 0, so 0
    // can only mean the option was left out.
    app.add_option("--max-unpacked", options.maxUnpacked,
                   "With --scan: the most bytes unpacked from the archives of one file (default: 64 times its size, "
                   "at least 256 MiB, at most 4 GiB; takes KiB, MiB, GiB)")
        ->transform(CLI::AsSizeValue(false))
        ->check(CLI::PositiveNumber);
    app.add_flag("--list", options.list, "Print what would be written, and write nothing");
#ifdef ZENDROW_HAS_PLAYER
    const std::string detailsHelp = "Add what libopenmpt makes of each module: duration, channels, patterns, "
                                    "instruments, samples, tracker, and whether it plays";
#else
    const std::string detailsHelp = "Not available in this build (it has no libopenmpt)";
#endif
    app.add_flag("--details", options.details, detailsHelp);
    app.add_flag("--json", options.json, "Print JSON Lines: one object per module or file, then the totals");
    // default_str shows the computed core count in the help instead of CLI11's own rendering.
    app.add_option("-j,--jobs", options.jobs, "Files handled at once (default: the number of cores)")
        ->check(CLI::Range(1, 256))
        ->default_str(std::to_string(options.jobs));
    app.add_option("PATH", options.paths, "Container files, or folders of them")->required()->check(kNotEmpty);
    app.set_version_flag("--version", std::string(kProgram) + " " + ZENDROW_VERSION + "\nLicence: " + ZENDROW_LICENSE);

    // CallForHelp and CallForVersion derive from CLI::ParseError in CLI11, so they must be caught
    // before it or help and version would be reported as usage errors.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return usageError(err, std::string(e.what()) + " (see --help)");
    }

#ifndef ZENDROW_HAS_PLAYER
    // The option is still declared in such a build, so its help text can say it is unavailable;
    // using it fails here after parsing.
    if (options.details)
        return usageError(err, "--details is not available in this build (it has no libopenmpt)");
#endif

    // The .vnr mask names the default search's containers; a whole-file search looks into any file.
    if (options.scan && maskOption->count() == 0)
        options.mask = "*";
    // kNotEmpty rejects an empty --dest, so an empty destination here means the option was not
    // given.
    if (options.destination.empty())
        options.destination = utf8FromPath(std::filesystem::current_path());
    // A listing writes nothing: the destination may be yet to be made.
    if (!options.list && !fs.isDirectory(options.destination)) {
        // Something exists under that name but is not a directory, such as a file, so creating it
        // is not attempted.
        if (fs.entryType(options.destination) != FileSystem::EntryType::None)
            return usageError(err, "the destination \"" + options.destination + "\" is not a folder");
        if (!options.createDestination)
            return usageError(err, "the destination folder \"" + options.destination +
                                       "\" does not exist (--create-dest creates it)");
        std::string error;
        if (!fs.createDirectories(options.destination, error))
            return usageError(err, "cannot create the destination folder \"" + options.destination + "\": " + error);
    }

    // Folders that cannot be listed fail like files that cannot be read, ahead of the run.
    std::vector<FileResult> listingFailures;
    std::vector<RunItem> items;
    // moduleDetails follows --scan, so offsets and lengths are shown only in a whole-file search.
    const PrintStyle style{options.quiet, options.json, options.scan, &err == &std::cerr && stderrIsTerminal(),
                           options.details};
    // Total 0: this printer only prints listing failures through print() and never draws progress.
    ResultPrinter printer(style, 0, out, err);
    for (const std::string& path : options.paths) {
        // Anything that is not a directory, a missing path included, becomes an item, and the run
        // reports whether it can be read.
        if (!fs.isDirectory(path)) {
            items.push_back(itemForFile(path));
            continue;
        }
        auto folderFailed = [&](const std::string& folder, const std::string& error) {
            // The folder stands as both source fields of the result, so the failure line names it.
            FileResult failed{FileResult::Outcome::Failed, folder, folder, {}, "cannot read the folder: " + error, {}};
            printer.print(failed);
            listingFailures.push_back(std::move(failed));
        };
        if (options.recursive) {
            // Two callbacks: one per matching file in any folder below, one per folder that cannot
            // be listed.
            walkFolderTree(fs, path, options.mask,
                           {[&](const std::string& folder, std::string name) {
                                items.push_back({folder, std::move(name)});
                            },
                            folderFailed});
            continue;
        }
        std::vector<std::string> names;
        std::string error;
        if (!listMatchingFiles(fs, path, options.mask, names, error)) {
            folderFailed(path, error);
            continue;
        }
        for (std::string& name : names)
            items.push_back({path, std::move(name)});
    }

    // Checked before the run starts, so no file is converted when even the listing failures could
    // not be written.
    if (!printer.outputError().empty())
        return outputFailed(err, printer.outputError());

    const RunSetup setup =
        runSetup({.naming = options.names == "original" ? NamingRule::Original : NamingRule::FromSourceFiles,
                  .search = options.scan ? SearchMode::WholeFile : SearchMode::FileStart,
                  .destination = options.destination,
                  .passwords = options.passwords,
                  .maxUnpacked = options.maxUnpacked,
                  .details = options.details,
                  .jobs = options.jobs,
                  .listOnly = options.list});
    ArgumentItems runItems(std::move(items));
    // The total is the item count, so the progress line reads "[done/total]" over all items.
    ResultPrinter runPrinter(style, runItems.count(), out, err);
    // The lambda returns setup.file by value, so each call hands out its own copy of the same
    // FileSettings.
    RunReport report = runConversion(
        runItems, setup.run, [&] { return setup.file; }, runPrinter, fs);
    // Erases a progress line left on the terminal before any closing line is printed.
    runPrinter.clearProgress();
    if (!runPrinter.outputError().empty())
        return outputFailed(err, runPrinter.outputError());
    // A destination that fails during the run is treated like a bad destination option, with
    // status 2.
    if (report.status == RunReport::Status::DestinationError)
        return usageError(err, report.error);

    // Listing failures count as failed files and come first in the failure list, since they were
    // met before any file of the run.
    report.counts.failed += static_cast<int>(listingFailures.size());
    report.failures.insert(report.failures.begin(), listingFailures.begin(), listingFailures.end());
    runPrinter.printEnd(report);
    if (!runPrinter.outputError().empty())
        return outputFailed(err, runPrinter.outputError());
    return report.counts.failed > 0 ? 1 : 0;
}

} // namespace zendrow
