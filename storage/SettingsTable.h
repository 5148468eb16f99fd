#pragma once

#include <QByteArray>
#include <QString>

// Every setting the tools keep, one row each: the file, its section and key, the value's type,
// its default, and who writes it. Code reads and writes a setting by its name here, through
// SettingsStore (the safe file layer), never by a key text of its own.

// The files that hold settings, both in the settings folder.
enum class SettingsFileName {
    PortSettings, // terminal.ini
    Commander,    // korvu-commander.conf: what the window keeps of its own
};

enum class SettingType {
    Text,  // stored as it is
    Bool,  // "true" or "false"; anything else reads as the default
    Bytes, // hexadecimal digits; anything else reads as empty
};

enum class SettingWriter {
    WindowClose, // the window writes it at every close; korvu only reads it
    Window,      // the window writes it when the user changes it
};

enum class Setting {
    Port,
    BaudRate,
    FlowControl,
    CheckWrites,
    EditorGeometry,
    RecentFiles,
    JournalGeometry,
    Count // not a setting: the number of rows
};

struct SettingRow {
    Setting setting;
    SettingsFileName file;
    const char* section;
    const char* key;
    SettingType type;
    // The value of a missing key; an empty one where the caller gives it (the port's name).
    const char* defaultValue;
    SettingWriter writer;
};

const SettingRow& RowOf(Setting setting);

// The file's name in the settings folder.
QString FileNameOf(SettingsFileName file);
