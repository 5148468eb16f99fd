#pragma once

#include <QString>
#include <QStringList>

// The texts of "korvu --help" and "korvu help COMMAND".
QString MainHelp();
// Empty for an unknown command.
QString CommandHelp(const QString& command);
QStringList CommandNames();
