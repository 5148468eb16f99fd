#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the window keeps of its own in korvu-commander.conf, each a row of the settings table
// (storage/SettingsTable) read and written through the safe file layer. An empty file name (a
// settings folder that must not be used) keeps nothing and reads the defaults; a file that
// cannot be read (a pipe, a folder, a file without read permission) gives the defaults without
// waiting and is left as it is.
namespace CommanderSettings {

// "Schreiben und prüfen": each Write is followed by a read-back and a comparison. Off at first.
bool CheckWrites(const QString& settingsFile);
void SetCheckWrites(const QString& settingsFile, bool on);

// The program editor's size and place, as QWidget::saveGeometry gives them; empty at first.
QByteArray EditorGeometry(const QString& settingsFile);
void SetEditorGeometry(const QString& settingsFile, const QByteArray& geometry);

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
