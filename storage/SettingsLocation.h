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
    // $HOME, or where it is unset or relative, the home folder the user database gives.
    static ConfigEnvironment FromProcess();
};

// True when the executable in this folder is part of an installed layout.
bool IsInstalledLayout(const QString& executableFolder);

// The user's own folder for terminal.ini: $XDG_CONFIG_HOME/korvu-commander/, where an
// installed commander keeps it.
QString UserSettingsFolder(const ConfigEnvironment& environment);

// The folder that holds terminal.ini for the executable in executableFolder.
QString PortSettingsFolder(const QString& executableFolder, const ConfigEnvironment& environment);

// Creates the folder and any missing parents, each readable by the user alone; folders that
// exist keep their permissions. A failure is left for the first write to report.
void MakeSettingsFolder(const QString& folder);

// Why the per-user folder is not used, as the message shown at start; empty when it may be.
// Settings that another user could change or swap are neither read nor written: the folder must
// belong to the user and be writable by nobody else (as ssh treats ~/.ssh). A folder that is not
// there is no refusal: the first write reports it.
QString SettingsFolderRefusal(const QString& folder);
// The refusal's reason alone, with the command that mends the folder; empty when it may be used.
QString SettingsFolderRefusalReason(const QString& folder);
// The refusal's message for the folder at path, followed by reason.
QString SettingsFolderMessage(const QString& path, const QString& reason);
