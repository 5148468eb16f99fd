#include "PortSettingsFile.h"

#include <QDir>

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
    // Another program may have changed the file since it was read: what it changed stays.
    m_ini = TMemIniFile(m_ini.FileName());
    m_ini.WriteString(Section, PortKey, settings.port);
    m_ini.WriteString(Section, BaudRateKey, settings.baudRate);
    m_ini.WriteString(Section, FlowControlKey, settings.flowControl);
    m_ini.UpdateFile();
}
