#pragma once

#include "PortDiagnosis.h"

#include <QByteArray>
#include <QString>

class EComPort;

// Why a step failed, in words for a message, from the system's error number: "permission
// denied", "is a folder". Unknown numbers get the system's own text.
QString SystemCause(int error);

// The same for a step on the file nativePath; a missing file is told apart from a missing
// folder by looking at the folder.
QString FileCause(int error, const QByteArray& nativePath);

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
