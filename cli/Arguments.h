#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// One option a command takes: "--name", optionally also "-x", with or without a value.
struct OptionRule {
    const char* name;
    char shortName = 0;
    // The value's name in usage lines ("PORT"); null for an option without a value.
    const char* value = nullptr;
    constexpr bool takesValue() const { return value != nullptr; }
};

// A command's arguments, kept as the bytes that were given.
class Arguments {
public:
    bool isSet(const char* name) const;
    // The last value given, or fallback.
    QByteArray value(const char* name, const QByteArray& fallback = {}) const;
    QList<QByteArray> values(const char* name) const;
    const QList<QByteArray>& positionals() const { return m_positionals; }

private:
    friend Arguments ParseArguments(const QString&, const QList<QByteArray>&,
                                    const QList<OptionRule>&);
    QList<std::pair<QByteArray, QByteArray>> m_options;
    QList<QByteArray> m_positionals;
};

// Options anywhere among the other arguments, "--name value" or "--name=value", "-x value" or
// "-xvalue"; "--" ends the options; "-" is an argument. Throws a usage CliError for an unknown
// option (with the nearest valid one), a missing value or a value given to a flag.
Arguments ParseArguments(const QString& command, const QList<QByteArray>& arguments,
                         const QList<OptionRule>& options);

// A usage failure (exit 2) with the hint where to read more.
[[noreturn]] void UsageError(const QString& command, const QString& message);

// The candidate nearest to a mistyped word, or empty when none is near: case, a swapped pair of
// letters or one or two wrong letters.
QString NearestOf(const QString& word, const QStringList& candidates);

// " (did you mean 'read'?)" or empty.
QString DidYouMean(const QString& word, const QStringList& candidates);
