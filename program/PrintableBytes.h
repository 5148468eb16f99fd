#pragma once

#include <QByteArray>
#include <QString>

// Bytes that came from outside (the calculator, a source file) as text that cannot disturb a
// terminal or a message: printable ASCII and Latin-1 letters as they are, every other byte as
// \xNN.
QString PrintableBytes(const QByteArray& bytes);

// Text a person wrote (a source file, a paste) as they wrote it: UTF-8 characters that print,
// umlauts included, stand as they are; control characters and bytes that are no UTF-8 show as
// \xNN, byte by byte.
QString PrintableUtf8(const QByteArray& bytes);

// Text from the system (a device, a user or group, a process name) as it is, except control
// characters (C0, DEL, C1), which would steer a terminal: those show as \xNN.
QString PrintableText(const QString& text);

// A name as the system holds it (a file or port name, a command-line argument): its UTF-8 text
// as PrintableText shows it; a name that is no valid UTF-8 shows printable ASCII as it is and
// every other byte as \xNN.
QString PrintableName(const QByteArray& nativeName);
