#pragma once

#include "storage/SettingsTable.h"
#include "storage/TMemIniFile.h"

#include <QByteArray>
#include <QString>

// One settings file of the settings folder, read whole through the safe file layer, its
// settings read and written by their rows (SettingsTable). What else the file holds is kept.
class SettingsStore {
public:
    // Reads the file at path; a missing file holds no settings. A file that cannot be read, is
    // no plain file or is too large throws Exception (as TMemIniFile does); a pipe is refused
    // without waiting for a writer.
    explicit SettingsStore(const QString& path);
    SettingsStore(const QString& folder, SettingsFileName file);

    QString FilePath() const { return m_ini.FileName(); }

    // The value, or the row's default where the key is missing (fallback where it gives none).
    QString Text(Setting setting, const QString& fallback = {}) const;
    bool Bool(Setting setting) const;
    QByteArray Bytes(Setting setting) const;

    void SetText(Setting setting, const QString& value);
    void SetBool(Setting setting, bool on);
    void SetBytes(Setting setting, const QByteArray& bytes);

    // Takes the file as it is now, so that what another program changed since it was read
    // stays at the next write. A file that cannot be read now is kept as it was read: its
    // write then says what stands in the way.
    void Reread();
    // Writes the file whole, as TMemIniFile::UpdateFile (plain files only). Throws Exception.
    void UpdateFile();

private:
    TMemIniFile m_ini;
};

// The window's own settings in korvu-commander.conf, which nothing must stop or delay: a file
// that cannot be read gives the defaults and is never written; a write that fails leaves the
// file as it was. An empty path (a settings folder that must not be used) keeps nothing.
namespace CommanderFile {
QString Text(const QString& path, Setting setting);
bool Bool(const QString& path, Setting setting);
QByteArray Bytes(const QString& path, Setting setting);
void SetText(const QString& path, Setting setting, const QString& value);
void SetBool(const QString& path, Setting setting, bool on);
void SetBytes(const QString& path, Setting setting, const QByteArray& bytes);
} // namespace CommanderFile
