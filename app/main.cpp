#include "Application.h"
#include "SettingsLocation.h"
#include "StartArguments.h"
#include "TForm1.h"
#ifdef Q_OS_UNIX
#include "TerminationSignals.h"
#endif

#include <QApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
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
#ifdef Q_OS_UNIX
    // Made before the window, so that a signal while it is torn down is caught and let go.
    TerminationSignals endSignals;
#endif
    TForm1 Form1(nullptr, settingsFolder);
#ifdef Q_OS_UNIX
    // The end of a session, kill or Ctrl-C: a close request like the close box's, held while a
    // command waits; the port is closed as the window goes.
    QObject::connect(&endSignals, &TerminationSignals::requested, &Form1,
                     [&Form1] { Form1.close(); });
#endif
    Form1.show();
    if (args.file)
        Form1.LoadAtStart(QFile::decodeName(args.file->c_str()));
    return app.exec();
}
