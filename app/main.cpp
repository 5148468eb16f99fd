#include "Application.h"
#include "SettingsLocation.h"
#include "StartArguments.h"
#include "TForm1.h"

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const StartArguments args = ParseStartArguments(argc, argv);
    if (args.exitCode) {
        std::fputs(args.output.c_str(), *args.exitCode == 0 ? stdout : stderr);
        return *args.exitCode;
    }
    if (const auto missing = MissingDisplay([](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        })) {
        std::fputs(missing->c_str(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    TApplication::Initialize();
    const QString settingsFolder = PortSettingsFolder(QCoreApplication::applicationDirPath(),
                                                      ConfigEnvironment::FromProcess());
    MakeSettingsFolder(settingsFolder);
    TForm1 Form1(nullptr, settingsFolder);
    Form1.show();
    if (args.file)
        Form1.LoadAtStart(QFile::decodeName(args.file->c_str()));
    return app.exec();
}
