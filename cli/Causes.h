#pragma once

#include "link/PortDiagnosis.h"
#include "storage/SystemCause.h"

#include <QByteArray>
#include <QString>

class EComPort;

// korvu's words for why a step failed, from its cause: "permission denied", "is a folder",
// "no such folder". Causes without words of their own get the system's text for the number.
QString CauseText(const SystemError& error);

// The same where the name is a folder given on the command line: "no such folder", "is no
// folder".
QString FolderCauseText(const SystemError& error);

// What failed on the serial port, "cannot open: permission denied", "sending failed:
// input/output error", and on a line of its own what stands in the way and the fix.
QString PortCause(const QString& port, const EComPort& failure);
// The same from a diagnosis already made of the port; with brief, without the line of what
// stands in the way.
QString PortCause(const EComPort& failure, const PortDiagnosis& diagnosis, bool brief = false);

// A name from the command line or the system as text for a message; bytes that are no valid
// text appear as \xNN.
QString ShownName(const QByteArray& nativeName);

// A port's name as the messages show it: escaped like a file name.
QString ShownPort(const QString& port);
