#include "ui/engine_reasons.h"

#include <vector>

#include <QCoreApplication>
#include <QRegularExpression>

#include "engine/failure_reasons.h"

namespace zendrow::ui {

namespace {

// The engine's texts, written out for lupdate, which takes them into the translation files; the
// test checks them against the engine's table, so that none is missing and none is stale.
constexpr const char* kOffered[] = {
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "cannot open: %1"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "cannot read: %1"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "not a regular file"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "cannot read the source file: %1"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "the source file became shorter while it was read"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "\"%1\" is the source file itself"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "\"%1\" is one of the files being converted"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "cannot move \"%1\" aside to \"%2\": %3"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "cannot create \"%1\": %2"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "cannot create a file in \"%1\": %2"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "cannot write \"%1\": %2"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "no free name is left after \"%1\""),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "stopped"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "no destination folder is given"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "No destination folder is given."),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "The destination folder \"%1\" does not exist."),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "unpacked size over the limit"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "nested more than 4 archives deep"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "encrypted"),
    QT_TRANSLATE_NOOP("zendrow::ui::EngineReasons", "memory needed to unpack over the limit"),
};

const QRegularExpression& placeholder() {
    static const QRegularExpression expression(QStringLiteral("%([1-9])"));
    return expression;
}

/// One of the engine's patterns, cut at its placeholders: words[0] %n words[1] %m ... words[last].
struct Pattern {
    const char* source;
    QStringList words;
    std::vector<int> numbers; ///< the placeholders' numbers, in the order they stand
};

const std::vector<Pattern>& patterns() {
    static const std::vector<Pattern> all = [] {
        std::vector<Pattern> cut;
        for (const char* source : zendrow::kFailureReasons) {
            const QString text = QString::fromUtf8(source);
            Pattern pattern{source, {}, {}};
            qsizetype from = 0;
            for (const QRegularExpressionMatch& match : placeholder().globalMatch(text)) {
                pattern.words << text.mid(from, match.capturedStart() - from);
                pattern.numbers.push_back(match.captured(1).toInt());
                from = match.capturedEnd();
            }
            pattern.words << text.mid(from);
            cut.push_back(std::move(pattern));
        }
        return cut;
    }();
    return all;
}

/// What reason holds in the places of pattern's placeholders, in their order; false when it is not
/// that pattern. The words between them are looked for from the end: the system's text, which
/// comes last, is the least likely of all to hold them.
bool matchPattern(const Pattern& pattern, const QString& reason, QStringList& values) {
    const QStringList& words = pattern.words;
    if (words.size() == 1)
        return reason == words.first();
    if (!reason.startsWith(words.first()) || !reason.endsWith(words.last()) ||
        reason.size() < words.first().size() + words.last().size())
        return false;
    qsizetype end = reason.size() - words.last().size();
    const qsizetype start = words.first().size();
    QStringList found;
    for (qsizetype i = words.size() - 2; i >= 1; --i) {
        // Qt counts a negative start from the end: never ask with one.
        if (end - words[i].size() < start)
            return false;
        const qsizetype at = reason.lastIndexOf(words[i], end - words[i].size());
        if (at < start)
            return false;
        found.prepend(reason.mid(at + words[i].size(), end - at - words[i].size()));
        end = at;
    }
    found.prepend(reason.mid(start, end - start));
    values = found;
    return true;
}

// Reasons given after reasons ("cannot read: cannot read the source file: ...") are translated a
// few deep; the rest of a longer chain stays as it is, so that no text costs more than its length.
constexpr int kDepth = 4;

QString translated(const QString& reason, int depth) {
    for (const Pattern& pattern : patterns()) {
        QStringList values;
        if (!matchPattern(pattern, reason, values))
            continue;
        // A pattern that ends in a placeholder ends in what caused it, which may be a reason too.
        if (depth > 1 && !values.isEmpty() && pattern.words.last().isEmpty())
            values.last() = translated(values.last(), depth - 1);
        const QString text = QCoreApplication::translate("zendrow::ui::EngineReasons", pattern.source);
        // Each placeholder by its number, in one pass, so that a value is never read as a placeholder.
        QString filled;
        qsizetype from = 0;
        for (const QRegularExpressionMatch& match : placeholder().globalMatch(text)) {
            filled += text.mid(from, match.capturedStart() - from);
            const int number = match.captured(1).toInt();
            QString value = match.captured();
            for (std::size_t i = 0; i < pattern.numbers.size(); ++i)
                if (pattern.numbers[i] == number)
                    value = values[qsizetype(i)];
            filled += value;
            from = match.capturedEnd();
        }
        return filled + text.mid(from);
    }
    return reason;
}

} // namespace

QString EngineReasons::text(const QString& reason) {
    return translated(reason, kDepth);
}

QStringList EngineReasons::offered() {
    QStringList texts;
    for (const char* text : kOffered)
        texts << QString::fromUtf8(text);
    return texts;
}

} // namespace zendrow::ui
