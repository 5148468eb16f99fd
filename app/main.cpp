#include "app/Application.h"
#include "app/StartArguments.h"
#include "app/TForm1.h"
#include "app/TerminationSignals.h"
#include "storage/SafeFile.h"
#include "storage/SettingsLocation.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const StartArguments args = ParseStartArguments(argc, argv);
    if (args.exitCode) {
        std::fputs(args.output.c_str(), *args.exitCode == 0 ? stdout : stderr);
        return *args.exitCode;
    }
    // -platform and -display given to Qt count as QT_QPA_PLATFORM and DISPLAY would.
    if (const auto missing = MissingDisplay([&args](const char* name) {
            const std::string_view asked(name);
            if (asked == "QT_QPA_PLATFORM" && args.platform)
                return *args.platform;
            if (asked == "DISPLAY" && args.display)
                return *args.display;
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        })) {
        std::fputs(missing->c_str(), stderr);
        return 1;
    }
    SafeFile::IgnoreFileSizeSignal();
    // Qt sees its own options only; they and this list live as long as the application.
    std::vector<char*> qtArgv{argv[0]};
    for (const std::string& arg : args.qtArguments)
        qtArgv.push_back(const_cast<char*>(arg.c_str()));
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArgv.size()) - 1;
    QApplication app(qtArgc, qtArgv.data());
    TApplication::Initialize();
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString settingsFolder =
        PortSettingsFolder(executableFolder, ConfigEnvironment::FromProcess());
    QString refusal;
    if (settingsFolder != executableFolder) {
        MakeSettingsFolder(settingsFolder);
        refusal = SettingsFolderRefusal(settingsFolder);
    }
    // Made before the window, so that a signal while it is torn down is caught and let go.
    TerminationSignals endSignals;
    TForm1 Form1(nullptr, settingsFolder, refusal);
    // The end of a session, kill or Ctrl-C: a close request like the close box's, held while a
    // command waits, but with no question; the port is closed as the window goes.
    QObject::connect(&endSignals, &TerminationSignals::requested, &Form1,
                     [&Form1] { Form1.CloseForSignal(); });
    Form1.show();
    if (args.file)
        Form1.LoadAtStart(QFile::decodeName(args.file->c_str()));
    return app.exec();
}
