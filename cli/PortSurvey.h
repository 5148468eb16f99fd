#pragma once

#include "cli/LinkSession.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A port where a calculator answered Connect, with its answer.
struct PortAnswer {
    QString port;
    QByteArray version;
};

struct PortSurvey {
    QList<PortAnswer> answered; // in the order the ports were asked
    QStringList silent;         // asked, and nothing came back
};

// Asks every port the system lists (unless onlyGiven), and each extra one it does not list
// already, at once, less those skipped (by any name that leads to the same device): the byte AA
// to each, one Connect wait for all, and FF to each port that answers, which then has had the
// time to take it. Ports that cannot be asked, and lines that answer as no calculator does, are
// named on stderr; what stands in the way of the port is said once for each cause. Throws a
// CliError (CalculatorError) when no calculator answered, naming the ports asked and what to
// check next.
PortSurvey SurveyPorts(const PortOptions& options, const QStringList& extraPorts,
                       const QStringList& skipped = {}, bool onlyGiven = false);

// What to check when no calculator answered: the calculator, the baud rate of options, and the
// next step.
QString NoAnswerHint(const PortOptions& options);

// Says on stderr which ports were asked and did not answer: they are skipped.
void NoteSilentPorts(const PortSurvey& survey);

// The version escaped, cut to 64 characters with "..." where it is longer: a line that floods is
// no calculator's.
QString ShownVersion(const QByteArray& version);
