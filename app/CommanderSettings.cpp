#include "CommanderSettings.h"

#include <QSettings>

namespace {

const QString CheckWritesKey = QStringLiteral("Link/checkWrites");
const QString RecentFilesKey = QStringLiteral("Files/recent");
const QString JournalGeometryKey = QStringLiteral("LineJournal/geometry");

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

QStringList RecentFiles(const QString& settingsFile) {
    if (settingsFile.isEmpty())
        return {};
    QStringList files =
        QSettings(settingsFile, QSettings::IniFormat).value(RecentFilesKey).toStringList();
    files.removeAll(QString());
    return files.mid(0, RecentFileCount);
}

void SetRecentFiles(const QString& settingsFile, const QStringList& files) {
    if (settingsFile.isEmpty())
        return;
    QSettings(settingsFile, QSettings::IniFormat)
        .setValue(RecentFilesKey, files.mid(0, RecentFileCount));
}

QByteArray JournalGeometry(const QString& settingsFile) {
    if (settingsFile.isEmpty())
        return {};
    return QSettings(settingsFile, QSettings::IniFormat).value(JournalGeometryKey).toByteArray();
}

void SetJournalGeometry(const QString& settingsFile, const QByteArray& geometry) {
    if (settingsFile.isEmpty())
        return;
    QSettings(settingsFile, QSettings::IniFormat).setValue(JournalGeometryKey, geometry);
}

} // namespace CommanderSettings
