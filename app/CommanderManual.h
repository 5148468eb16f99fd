#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the commander's manual page tells beyond its --help text, laid out as the programs' help
// texts are: how the window is used, what each of its messages means, and the serial port's
// permissions.

QString CommanderWorkflow();

// A message as the window shows it (or messages of one cause), with its cause and the fix.
struct CommanderMessage {
    QStringList texts;
    QString meaning;
};
// The messages in the order a session meets them. Their texts are the window's own; every
// notice is among them, in its enum's order.
QList<CommanderMessage> CommanderMessages();
// The steps that a notice naming steps names in the manual.
inline const QList<int> ManualExampleSteps{4};

QString SerialPortAccess();
