/*
 * Turns typed settings into the text of an ini file and back, with section, key and default taken
 * from each setting's table row. A SettingsStore works on a copy in memory: the setters change
 * only that, and UpdateFile writes it out. The CommanderFile functions open a fresh store for each
 * call and swallow its exceptions, so a reader falls back to the default and a writer gives up
 * silently.
 */
#include "storage/SettingsStore.h"

#include "program/Exception.h"
#include "storage/SafeFile.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

namespace {

const QString True = QStringLiteral("true");
const QString False = QStringLiteral("false");

QString sectionOf(Setting setting) {
    return QString::fromLatin1(RowOf(setting).section);
}

QString keyOf(Setting setting) {
    return QString::fromLatin1(RowOf(setting).key);
}

std::optional<SettingsStore> readCommanderFile(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    try {
        return SettingsStore(path);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Reads the file anew before each change, so the other settings go back as they stand now. If the
// reading failed, nothing is written, as that would replace content nobody has seen.
void changeCommanderFile(const QString& path, const std::function<void(SettingsStore&)>& change) {
    std::optional<SettingsStore> file = readCommanderFile(path);
    if (!file)
        return;
    try {
        change(*file);
        file->UpdateFile();
    } catch (const Exception&) {
    }
}

} // namespace

SettingsStore::SettingsStore(const QString& path) : m_ini(path) {}

SettingsStore::SettingsStore(const QString& folder, SettingsFileName file)
    : m_ini(QDir(folder).filePath(FileNameOf(file))) {}

QString SettingsStore::Text(Setting setting, const QString& fallback) const {
    const QString rowDefault = QString::fromLatin1(RowOf(setting).defaultValue);
    // The fallback counts only where the row's default is empty: with a row default of 80, a
    // missing key gives 80 whatever the caller passes.
    return m_ini.ReadString(sectionOf(setting), keyOf(setting),
                            rowDefault.isEmpty() ? fallback : rowDefault);
}

bool SettingsStore::Bool(Setting setting) const {
    // Case does not matter, so TRUE is true. Other text, such as yes or 1, counts as no value and
    // gives the row's default, which is false unless it reads exactly true.
    const QString value = Text(setting).toLower();
    if (value == True || value == False)
        return value == True;
    return QString::fromLatin1(RowOf(setting).defaultValue) == True;
}

QByteArray SettingsStore::Bytes(Setting setting) const {
    const QByteArray digits = Text(setting).toLatin1();
    const auto decoded = QByteArray::fromHex(digits);
    // fromHex skips what is no digit: only a value it takes whole is a value.
    if (decoded.toHex() != digits.toLower())
        return {};
    return decoded;
}

void SettingsStore::SetText(Setting setting, const QString& value) {
    m_ini.WriteString(sectionOf(setting), keyOf(setting), value);
}

void SettingsStore::SetBool(Setting setting, bool on) {
    SetText(setting, on ? True : False);
}

void SettingsStore::SetBytes(Setting setting, const QByteArray& bytes) {
    SetText(setting, QString::fromLatin1(bytes.toHex()));
}

// Replaces the whole copy in memory, so values set but not yet written are lost: call it before
// the setters, not between them and UpdateFile.
void SettingsStore::Reread() {
    FileContent now{{}, 0};
    // The limit is one byte above the largest accepted size, so that a file that is too large
    // shows as such instead of passing as a cut one.
    if (!SafeFile::TryReadFile(QFile::encodeName(m_ini.FileName()), TMemIniFile::MaxFileSize + 1,
                               FileKinds::RegularOnly, &now) &&
        now.size <= TMemIniFile::MaxFileSize)
        m_ini = TMemIniFile::fromBytes(m_ini.FileName(), now.bytes);
}

void SettingsStore::UpdateFile() {
    m_ini.UpdateFile();
}

namespace CommanderFile {

QString Text(const QString& path, Setting setting) {
    if (const std::optional<SettingsStore> file = readCommanderFile(path))
        return file->Text(setting);
    return QString::fromLatin1(RowOf(setting).defaultValue);
}

bool Bool(const QString& path, Setting setting) {
    if (const std::optional<SettingsStore> file = readCommanderFile(path))
        return file->Bool(setting);
    return QString::fromLatin1(RowOf(setting).defaultValue) == True;
}

QByteArray Bytes(const QString& path, Setting setting) {
    if (const std::optional<SettingsStore> file = readCommanderFile(path))
        return file->Bytes(setting);
    return {};
}

void SetText(const QString& path, Setting setting, const QString& value) {
    // The lambda may hold references, as it runs before changeCommanderFile returns.
    changeCommanderFile(path, [&](SettingsStore& file) { file.SetText(setting, value); });
}

void SetBool(const QString& path, Setting setting, bool on) {
    changeCommanderFile(path, [&](SettingsStore& file) { file.SetBool(setting, on); });
}

void SetBytes(const QString& path, Setting setting, const QByteArray& bytes) {
    changeCommanderFile(path, [&](SettingsStore& file) { file.SetBytes(setting, bytes); });
}

} // namespace CommanderFile
