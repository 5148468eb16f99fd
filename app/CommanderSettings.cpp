#include "CommanderSettings.h"

#include "SettingsStore.h"

namespace CommanderSettings {

bool CheckWrites(const QString& settingsFile) {
    return CommanderFile::Bool(settingsFile, Setting::CheckWrites);
}

void SetCheckWrites(const QString& settingsFile, bool on) {
    CommanderFile::SetBool(settingsFile, Setting::CheckWrites, on);
}

QByteArray EditorGeometry(const QString& settingsFile) {
    return CommanderFile::Bytes(settingsFile, Setting::EditorGeometry);
}

void SetEditorGeometry(const QString& settingsFile, const QByteArray& geometry) {
    CommanderFile::SetBytes(settingsFile, Setting::EditorGeometry, geometry);
}

} // namespace CommanderSettings
