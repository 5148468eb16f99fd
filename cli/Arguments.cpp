/*
 * Splits a command's raw arguments into options and positionals by the command's table of rules,
 * and answers lookups on the result. Parsing goes once from left to right and stops at the first
 * mistake by throwing a usage error. Options are stored in the order given under their long names,
 * so lookups need not know which spelling was used. For an unknown option, the edit distance to
 * the valid names decides whether the message suggests one.
 */
#include "cli/Arguments.h"

#include "cli/Causes.h"
#include "cli/CliError.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Edits to turn a into b: insertions, deletions, substitutions and swaps of neighbours.
int editDistance(const QString& a, const QString& b) {
    // d[i][j] holds the edits that turn the first i characters of a into the first j of b. The
    // extra row and column stand for the empty prefix.
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    // Reaching an empty string takes one deletion for each character; the next loop does the same
    // with insertions.
    for (qsizetype i = 0; i <= n; ++i)
        d[size_t(i)][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][size_t(j)] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const size_t si = size_t(i), sj = size_t(j);
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[si][sj] = std::min({d[si - 1][sj] + 1, d[si][sj - 1] + 1, d[si - 1][sj - 1] + cost});
            // Swapped neighbours count as one edit instead of two substitutions. For "raed" and
            // "read" at i = j = 3, the crossed letters match and the cell becomes d[1][1] + 1 = 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[si][sj] = std::min(d[si][sj], d[si - 2][sj - 2] + 1);
        }
    }
    return d[size_t(n)][size_t(m)];
}

// The whole name must match; a shortened option name is not accepted.
const OptionRule* findLong(const QList<OptionRule>& options, const QByteArray& name) {
    for (const OptionRule& option : options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

const OptionRule* findShort(const QList<OptionRule>& options, char name) {
    for (const OptionRule& option : options) {
        if (option.shortName != 0 && option.shortName == name)
            return &option;
    }
    return nullptr;
}

// The dashes are included because the mistyped name they are compared with carries its dashes too.
QStringList namesOf(const QList<OptionRule>& options) {
    QStringList names;
    for (const OptionRule& option : options)
        names << QStringLiteral("--") + QString::fromLatin1(option.name);
    return names;
}

} // namespace

bool Arguments::isSet(const char* name) const {
    return std::any_of(m_options.begin(), m_options.end(),
                       [&](const auto& option) { return option.first == name; });
}

// A later option overrides an earlier one. A flag that was given yields its stored empty value,
// not the fallback, so isSet() is the way to ask for flags.
QByteArray Arguments::value(const char* name, const QByteArray& fallback) const {
    const QList<QByteArray> all = values(name);
    return all.isEmpty() ? fallback : all.constLast();
}

QList<QByteArray> Arguments::values(const char* name) const {
    QList<QByteArray> all;
    for (const auto& [option, value] : m_options) {
        if (option == name)
            all << value;
    }
    return all;
}

// Never returns, so callers can rely on the condition they checked without a return of their own.
// An empty command points to the general help.
void UsageError(const QString& command, const QString& message) {
    const QString hint = command.isEmpty() ? QStringLiteral("korvu --help")
                                           : QStringLiteral("korvu help ") + command;
    throw CliError(ExitCode::Usage, message + QStringLiteral("\nTry '%1'.").arg(hint));
}

QString NearestOf(const QString& word, const QStringList& candidates) {
    QString best;
    int bestDistance = 0;
    for (const QString& candidate : candidates) {
        // Case alone counts less than any other slip.
        const int distance = word.compare(candidate, Qt::CaseInsensitive) == 0
                                 ? 0
                                 : editDistance(word.toLower(), candidate.toLower()) * 2;
        // Distances are doubled edits, so one slip is 2. On a tie the earlier candidate stays.
        if (best.isEmpty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // Two slips, but never so many that the word is mostly changed.
    const bool near = !best.isEmpty() && bestDistance <= 4 && bestDistance < best.size();
    // The limit depends on the candidate's length: two slips count 4 and need at least five
    // characters, one slip counts 2 and needs three. A two-letter candidate is therefore found
    // only when nothing but case differs.
    return near ? best : QString();
}

QString DidYouMean(const QString& word, const QStringList& candidates) {
    const QString nearest = NearestOf(word, candidates);
    return nearest.isEmpty() ? QString() : QStringLiteral(" (did you mean '%1'?)").arg(nearest);
}

Arguments ParseArguments(const QString& command, const QList<QByteArray>& arguments,
                         const QList<OptionRule>& options) {
    Arguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // An empty argument is a positional too. What gets past this test starts with a dash and
        // has at least one more byte, so argument[1] below exists.
        if (optionsEnded || argument == "-" || !argument.startsWith('-')) {
            parsed.m_positionals << argument;
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule* option = nullptr;
        QByteArray shown;
        // Being optional, it tells "--name=", which attaches an empty value, from "--name", which
        // attaches none and may take the next argument.
        std::optional<QByteArray> attached;
        if (argument.startsWith("--")) {
            // Only the first equals sign separates. In "--port=a=b" it is at 6, so mid(2, 4) gives
            // "port" and the value is "a=b".
            const qsizetype equals = argument.indexOf('=');
            const QByteArray name = argument.mid(2, equals < 0 ? -1 : equals - 2);
            shown = "--" + name;
            if (equals >= 0)
                attached = argument.mid(equals + 1);
            option = findLong(options, name);
        } else {
            // In the short form everything after the letter is the value, an equals sign included:
            // "-x=5" gives "=5".
            shown = argument.left(2);
            if (argument.size() > 2)
                attached = argument.mid(2);
            option = findShort(options, argument[1]);
        }
        // UsageError() throws, so option is not null from here on.
        if (!option) {
            const QString name = ShownName(shown);
            UsageError(command, QStringLiteral("unknown option '%1'%2")
                                    .arg(name, DidYouMean(name, namesOf(options))));
        }
        const QString name = QStringLiteral("--") + QString::fromLatin1(option->name);
        if (!option->takesValue()) {
            if (attached && argument.startsWith("--"))
                UsageError(command, QStringLiteral("option '%1' takes no value").arg(name));
            // Short flags cannot be joined: with a flag -x, "-xy" is reported whole as an unknown
            // option.
            if (attached)
                UsageError(command, QStringLiteral("unknown option '%1'").arg(ShownName(argument)));
            parsed.m_options.append(std::pair(QByteArray(option->name), QByteArray()));
            continue;
        }
        if (!attached) {
            if (i + 1 >= arguments.size())
                UsageError(command, QStringLiteral("option '%1' needs a value").arg(name));
            // The next argument is taken whatever it looks like, even "--" or another option.
            // Advancing i keeps the loop from reading it a second time.
            attached = arguments[++i];
        }
        parsed.m_options.append(std::pair(QByteArray(option->name), *attached));
    }
    return parsed;
}
