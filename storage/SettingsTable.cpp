/*
 * Finds a setting's row by using the enum value as the index, so a lookup needs no search and a
 * row's position is its identity. The file in a row is an enum too, which FileNameOf turns into
 * the name on disk.
 */
#include "storage/SettingsTable.h"

#include <array>
#include <cstddef>

namespace {

using enum Setting;
using enum SettingType;
using enum SettingWriter;

constexpr SettingsFileName Ini = SettingsFileName::PortSettings;
constexpr SettingsFileName Conf = SettingsFileName::Commander;

// In the order of Setting; the check below keeps the two together.
constexpr std::array Rows{
    SettingRow{Port, Ini, "ComPort", "ComPort", Text, "", WindowClose},
    SettingRow{BaudRate, Ini, "ComPort", "BaudRate", Text, "9600", WindowClose},
    SettingRow{FlowControl, Ini, "ComPort", "FlowControl", Text, "none", WindowClose},
    SettingRow{CheckWrites, Conf, "Link", "checkWrites", Bool, "false", Window},
    SettingRow{EditorGeometry, Conf, "ProgramEditor", "geometry", Bytes, "", Window},
    SettingRow{RecentFiles, Conf, "Files", "recent", Bytes, "", Window},
    SettingRow{JournalGeometry, Conf, "LineJournal", "geometry", Bytes, "", Window},
};

constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        if (static_cast<std::size_t>(Rows[i].setting) != i)
            return false;
    }
    // Count comes after the last setting, so with seven settings it is 7. A new setting without a
    // row fails the build here; otherwise RowOf would index past the end.
    return Rows.size() == static_cast<std::size_t>(Count);
}
static_assert(rowsInOrder(), "one row per Setting, in its order");

} // namespace

const SettingRow& RowOf(Setting setting) {
    // Count is no valid argument: it is one past the last row.
    return Rows[static_cast<std::size_t>(setting)];
}

QString FileNameOf(SettingsFileName file) {
    switch (file) {
    case SettingsFileName::PortSettings:
        return QStringLiteral("terminal.ini");
    case SettingsFileName::Commander:
        return QStringLiteral("korvu-commander.conf");
    }
    return {};
}
