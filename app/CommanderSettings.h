#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the window keeps of its own in korvu-commander.conf besides the editor's place: read and
// written here only. An empty file name (a settings folder that must not be used) keeps nothing
// and reads the defaults.
namespace CommanderSettings {

// "Schreiben und prüfen": each Write is followed by a read-back and a comparison. Off at first.
bool CheckWrites(const QString& settingsFile);
void SetCheckWrites(const QString& settingsFile, bool on);

// "Zuletzt geöffnet": the program files last loaded or saved, newest first, at most
// RecentFileCount.
constexpr int RecentFileCount = 8;
QStringList RecentFiles(const QString& settingsFile);
void SetRecentFiles(const QString& settingsFile, const QStringList& files);

// The journal's window, its place and size as the user left them (QWidget::saveGeometry); empty
// before it was first shown.
QByteArray JournalGeometry(const QString& settingsFile);
void SetJournalGeometry(const QString& settingsFile, const QByteArray& geometry);

} // namespace CommanderSettings
