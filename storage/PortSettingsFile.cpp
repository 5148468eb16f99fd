#include "storage/PortSettingsFile.h"

PortSettingsFile::PortSettingsFile(const QString& folder)
    : m_file(folder, SettingsFileName::PortSettings) {}

PortSettingsTexts PortSettingsFile::Read(const QString& currentPort) const {
    return {m_file.Text(Setting::Port, currentPort), m_file.Text(Setting::BaudRate),
            m_file.Text(Setting::FlowControl)};
}

void PortSettingsFile::Write(const PortSettingsTexts& settings) {
    // Another program may have changed the file since it was read: what it changed stays.
    m_file.Reread();
    m_file.SetText(Setting::Port, settings.port);
    m_file.SetText(Setting::BaudRate, settings.baudRate);
    m_file.SetText(Setting::FlowControl, settings.flowControl);
    m_file.UpdateFile();
}
