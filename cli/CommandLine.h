#pragma once

#include <QStringList>

// Runs korvu with its arguments (the program name first) and returns the exit status. Results
// go to stdout, messages to stderr. Needs a QCoreApplication.
int RunKorvu(const QStringList& arguments);
