#include "Application.h"
#include "SettingsLocation.h"
#include "StartArguments.h"
#include "TForm1.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    const StartArguments args = ParseStartArguments(argc, argv);
    if (args.exitCode) {
        std::fputs(args.output.c_str(), *args.exitCode == 0 ? stdout : stderr);
        return *args.exitCode;
    }
    QApplication app(argc, argv);
    TApplication::Initialize();
    const QString settingsFolder = PortSettingsFolder(QCoreApplication::applicationDirPath(),
                                                      ConfigEnvironment::FromProcess());
    MakeSettingsFolder(settingsFolder);
    TForm1 Form1(nullptr, settingsFolder);
    Form1.show();
    if (args.file) {
        // Once the window is up, so that a failure is shown over it.
        const QString file = QFile::decodeName(args.file->c_str());
        QTimer::singleShot(0, &Form1, [&Form1, file] {
            TApplication::Guard([&] { Form1.LoadProgramFile(file); });
        });
    }
    return app.exec();
}
