/*
 * Gives the window typed access to its own settings by passing each call on to CommanderFile with
 * the matching key. A getter and its setter must name the same Setting, or a saved value would not
 * be found again. Only the list of recent files is converted, to and from one byte array.
 */
#include "app/CommanderSettings.h"

#include "storage/SettingsStore.h"

#include <QByteArrayList>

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

// An unset value splits into one empty piece, which is skipped, so the result is an empty list.
QStringList RecentFiles(const QString& settingsFile) {
    // One value, the names apart by NUL: a file's name may hold any other character.
    const QByteArray kept = CommanderFile::Bytes(settingsFile, Setting::RecentFiles);
    QStringList files;
    for (const QByteArray& name : kept.split('\0')) {
        if (!name.isEmpty())
            files << QString::fromUtf8(name);
    }
    // Cut on reading too, as the stored value may hold more names than the limit.
    return files.mid(0, RecentFileCount);
}

// The newest names stand first, so of nine the ninth, the oldest, is dropped.
void SetRecentFiles(const QString& settingsFile, const QStringList& files) {
    QByteArrayList names;
    for (const QString& file : files.mid(0, RecentFileCount))
        names << file.toUtf8();
    CommanderFile::SetBytes(settingsFile, Setting::RecentFiles, names.join('\0'));
}

QByteArray JournalGeometry(const QString& settingsFile) {
    return CommanderFile::Bytes(settingsFile, Setting::JournalGeometry);
}

void SetJournalGeometry(const QString& settingsFile, const QByteArray& geometry) {
    CommanderFile::SetBytes(settingsFile, Setting::JournalGeometry, geometry);
}

} // namespace CommanderSettings
