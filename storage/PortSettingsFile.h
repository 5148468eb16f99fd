#pragma once

#include "storage/SettingsStore.h"

#include <QString>

// The three port settings that terminal.ini keeps, each in its text form (the texts of the
// setup dialog's lists).
struct PortSettingsTexts {
    QString port;
    QString baudRate;
    QString flowControl;
    bool operator==(const PortSettingsTexts&) const = default;
};

// terminal.ini: the section "ComPort" with the keys "ComPort", "BaudRate" and "FlowControl".
// Everything else in the file is kept as it was read.
class PortSettingsFile {
public:
    static inline const QString FileName = FileNameOf(SettingsFileName::PortSettings);

    // Reads terminal.ini in the folder; a missing file holds no settings. Throws Exception as
    // TMemIniFile does.
    explicit PortSettingsFile(const QString& folder);

    QString FilePath() const { return m_file.FilePath(); }

    // Missing keys give the port name the port has now, "9600" and "none".
    PortSettingsTexts Read(const QString& currentPort) const;
    // Sets the three keys in the file as it is now, read again, and writes it whole: what another
    // program changed meanwhile stays. Throws Exception.
    void Write(const PortSettingsTexts& settings);

private:
    SettingsStore m_file;
};
