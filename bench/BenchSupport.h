#pragma once

#include <QList>
#include <QString>
#include <functional>

// Small helpers the link benchmarks share.
namespace Bench {

// CPU time of this whole process (all threads, user and system), in milliseconds.
double processCpuMs();

// The median of the values; 0 for none.
double median(QList<double> values);

// Dispatches events until the condition holds or the time is up; returns the condition.
bool waitFor(const std::function<bool()>& condition, int timeoutMs);

// Writes the terminal.ini the commander reads beside its executable, naming the port.
bool writePortSettings(const QString& folder, const QString& device, QString* error);

// One line of a result table, with the goal judged.
QString verdict(bool met);

} // namespace Bench
