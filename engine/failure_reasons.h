#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zendrow {

// Why a file, a module or an archive member was not handled, and why a run could not start, as the
// engine says it: a text whole, or a pattern whose %1, %2, %3 stand for what it names (a path, the
// system's own error text, a reason given further down). The command line prints them as they are;
// the window shows each in its language, so every such text of the engine is a row of this table
// and is written nowhere else. A row's text is part of the command line's output: never change one.
#define ZENDROW_FAILURE_REASONS(ROW)                                                                                   \
    ROW(kCannotOpen, "cannot open: %1")                                                                                \
    ROW(kCannotRead, "cannot read: %1")                                                                                \
    /* Said of a source that is a pipe, a socket, a device or anything else without a known length. */              \
    ROW(kNotARegularFile, "not a regular file")                                                                        \
    ROW(kCannotReadSource, "cannot read the source file: %1")                                                          \
    ROW(kSourceBecameShorter, "the source file became shorter while it was read")                                      \
    ROW(kIsTheSourceFile, "\"%1\" is the source file itself")                                                          \
    ROW(kIsBeingConverted, "\"%1\" is one of the files being converted")                                               \
    ROW(kCannotMoveAside, "cannot move \"%1\" aside to \"%2\": %3")                                                    \
    ROW(kCannotCreate, "cannot create \"%1\": %2")                                                                     \
    ROW(kCannotCreateIn, "cannot create a file in \"%1\": %2")                                                         \
    ROW(kCannotWrite, "cannot write \"%1\": %2")                                                                       \
    ROW(kNoFreeName, "no free name is left after \"%1\"")                                                              \
    ROW(kStopped, "stopped")                                                                                           \
    ROW(kModuleWithoutDestination, "no destination folder is given")                                                   \
    ROW(kRunWithoutDestination, "No destination folder is given.")                                                    \
    ROW(kDestinationMissing, "The destination folder \"%1\" does not exist.")                                          \
    /* Why archive members were not opened, as reports show them after "not opened: ". */                            \
    ROW(kOverTheLimit, "unpacked size over the limit")                                                                 \
    ROW(kNestedTooDeep, "nested more than 4 archives deep")                                                            \
    ROW(kEncrypted, "encrypted")                                                                                       \
    ROW(kTooMuchMemory, "memory needed to unpack over the limit")

#define ZENDROW_FAILURE_REASON_CONSTANT(name, text) inline constexpr const char* name = text;
ZENDROW_FAILURE_REASONS(ZENDROW_FAILURE_REASON_CONSTANT)
#undef ZENDROW_FAILURE_REASON_CONSTANT

/// Every text of the table, for a front end that translates them.
inline constexpr const char* kFailureReasons[] = {
#define ZENDROW_FAILURE_REASON_TEXT(name, text) text,
    ZENDROW_FAILURE_REASONS(ZENDROW_FAILURE_REASON_TEXT)
#undef ZENDROW_FAILURE_REASON_TEXT
};

/// pattern with %1 to %9 replaced by the arguments of those numbers, in one pass: what an argument
/// holds is never replaced in turn.
inline std::string reasonText(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const std::size_t number = i + 1 < pattern.size() ? std::size_t(pattern[i + 1] - '0') : 0;
        if (pattern[i] == '%' && number >= 1 && number <= arguments.size()) {
            text.append(*(arguments.begin() + (number - 1)));
            ++i;
        } else {
            text.push_back(pattern[i]);
        }
    }
    return text;
}

} // namespace zendrow
