#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace CommanderSettings
