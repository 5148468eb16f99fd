#pragma once

#include <QString>

// The texts of "korvu --help" and "korvu COMMAND --help".
QString MainHelp();
// Empty for an unknown command.
QString CommandHelp(const QString& command);
