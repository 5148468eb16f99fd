#include "PortSettingsFile.h"

#include "SafeFile.h"

#include <QDir>
#include <QFile>

namespace {
const QString Section = QStringLiteral("ComPort");
const QString PortKey = QStringLiteral("ComPort");
const QString BaudRateKey = QStringLiteral("BaudRate");
const QString FlowControlKey = QStringLiteral("FlowControl");
} // namespace

PortSettingsFile::PortSettingsFile(const QString& folder)
    : m_ini(QDir(folder).filePath(FileName)) {}

PortSettingsTexts PortSettingsFile::Read(const QString& currentPort) const {
    return {m_ini.ReadString(Section, PortKey, currentPort),
            m_ini.ReadString(Section, BaudRateKey, QStringLiteral("9600")),
            m_ini.ReadString(Section, FlowControlKey, QStringLiteral("none"))};
}

void PortSettingsFile::Write(const PortSettingsTexts& settings) {
    // Another program may have changed the file since it was read: what it changed stays. A file
    // that cannot be read now is written as it was read, and its write says what stands in the way.
    FileContent now{{}, 0};
    if (!SafeFile::TryReadFile(QFile::encodeName(m_ini.FileName()), TMemIniFile::MaxFileSize + 1,
                               FileKinds::RegularOnly, &now) &&
        now.size <= TMemIniFile::MaxFileSize)
        m_ini = TMemIniFile::fromBytes(m_ini.FileName(), now.bytes);
    m_ini.WriteString(Section, PortKey, settings.port);
    m_ini.WriteString(Section, BaudRateKey, settings.baudRate);
    m_ini.WriteString(Section, FlowControlKey, settings.flowControl);
    m_ini.UpdateFile();
}
