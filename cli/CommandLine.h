#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Runs korvu with its arguments as the system gave them (the program name first) and returns
// the exit status. Results go to stdout, messages to stderr. Needs a QCoreApplication.
int RunKorvu(const QList<QByteArray>& arguments);

// "0.2"
QString KorvuVersion();
