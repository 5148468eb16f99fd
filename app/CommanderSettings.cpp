#include "CommanderSettings.h"

#include <QSettings>

namespace {

const QString CheckWritesKey = QStringLiteral("Link/checkWrites");

} // namespace

namespace CommanderSettings {

bool CheckWrites(const QString& settingsFile) {
    if (settingsFile.isEmpty())
        return false;
    return QSettings(settingsFile, QSettings::IniFormat).value(CheckWritesKey, false).toBool();
}

void SetCheckWrites(const QString& settingsFile, bool on) {
    if (settingsFile.isEmpty())
        return;
    QSettings(settingsFile, QSettings::IniFormat).setValue(CheckWritesKey, on);
}

} // namespace CommanderSettings
