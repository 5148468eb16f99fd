#pragma once

#include <QString>

// Where the commander keeps terminal.ini.
//
// Run from its build tree or from a folder it was copied into, the commander keeps the file
// beside its executable. Installed (cmake --install, the Debian package) the executable's folder
// is shared or not the user's to write, so every user keeps a file of their own under
// $XDG_CONFIG_HOME/korvu-commander/. The commander counts as installed when its menu entry sits
// where an install puts it relative to the executable (bin/../share/applications/...): only an
// install lays the files out that way, so neither side needs a setting or a variable.

// The environment the per-user folder is taken from.
struct ConfigEnvironment {
    QString xdgConfigHome; // $XDG_CONFIG_HOME; empty or relative means the default
    QString home;          // the user's home folder
    static ConfigEnvironment FromProcess();
};

// True when the executable in this folder is part of an installed layout.
bool IsInstalledLayout(const QString& executableFolder);

// The folder that holds terminal.ini for the executable in executableFolder.
QString PortSettingsFolder(const QString& executableFolder, const ConfigEnvironment& environment);

// Creates the folder and any missing parents, each readable by the user alone; folders that
// exist keep their permissions. A failure is left for the first write to report.
void MakeSettingsFolder(const QString& folder);
