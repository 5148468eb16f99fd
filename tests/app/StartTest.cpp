#include "tests/app/WindowFixture.h"
#include "tests/support/Processes.h"
#include "tests/support/TestFiles.h"

#include "app/Application.h"
#include "app/StartArguments.h"
#include "storage/SettingsLocation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The built commander with no display at all: no X, no Wayland, no platform chosen.
ProgramRun runCommander(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return runProgram(QStringLiteral(KORVU_COMMANDER_EXE), args, 20000, env);
}

// Starts a copy of the built commander in dir, so that the terminal.ini it writes stays there.
void startCopy(const QTemporaryDir& dir, QProcess& process, const QProcessEnvironment& env,
               const QStringList& args) {
    ASSERT_TRUE(dir.isValid());
    const QString exe = dir.filePath("korvu-commander");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVU_COMMANDER_EXE), exe));
    process.setProcessEnvironment(env);
    process.start(exe, args);
    ASSERT_TRUE(process.waitForStarted(10000));
}

// Whether the process has a handler of its own for the signal (its caught-signals mask).
bool catches(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

} // namespace

TEST(StartArguments, AreReadBeforeQtStarts) {
    using Args = std::vector<std::string>;
    struct Case {
        std::vector<const char*> args;
        std::optional<int> exitCode;
        std::optional<std::string> file;
        std::string outputStart;
        Args qt; // what QApplication is given
        std::optional<std::string> platform = std::nullopt;
    };
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, "", {}},
        {{"prog.kvu"}, std::nullopt, "prog.kvu", "", {}},
        {{"--", "--help"}, std::nullopt, "--help", "", {}},
        {{"--", "-reverse"}, std::nullopt, "-reverse", "", {}},
        {{"-"}, std::nullopt, "-", "", {}},
        {{"--help"}, 0, std::nullopt, "Usage: korvu-commander [FILE.kvu]\n", {}},
        {{"-h", "x.kvu"}, 0, std::nullopt, "Usage: korvu-commander", {}},
        {{"--version"}, 0, std::nullopt, "korvu-commander 0.3\n", {}},
        {{"--verbose"}, 2, std::nullopt, "korvu-commander: unknown option '--verbose'\nUsage:", {}},
        {{"a.kvu", "b.kvu"}, 2, std::nullopt, "korvu-commander: only one FILE", {}},
        // Qt's options, with their values, go to Qt and nowhere else.
        {{"-style", "fusion"}, std::nullopt, std::nullopt, "", {"-style", "fusion"}},
        {{"-style=fusion", "p.kvu"}, std::nullopt, "p.kvu", "", {"-style=fusion"}},
        {{"--stylesheet", "a.qss"}, std::nullopt, std::nullopt, "", {"--stylesheet", "a.qss"}},
        {{"-platform", "offscreen", "p.kvu"},
         std::nullopt,
         "p.kvu",
         "",
         {"-platform", "offscreen"},
         "offscreen"},
        {{"-reverse", "-qwindowgeometry", "640x480+10+10", "-qwindowtitle", "p.kvu", "x.kvu"},
         std::nullopt,
         "x.kvu",
         "",
         {"-reverse", "-qwindowgeometry", "640x480+10+10", "-qwindowtitle", "p.kvu"}},
        {{"-widgetcount", "-qmljsdebugger=port:1234", "-platformtheme", "gtk3"},
         std::nullopt,
         std::nullopt,
         "",
         {"-widgetcount", "-qmljsdebugger=port:1234", "-platformtheme", "gtk3"}},
        {{"-session", "s1", "-display", ":1", "-geometry", "+0+0", "-plugin", "evdevmouse"},
         std::nullopt,
         std::nullopt,
         "",
         {"-session", "s1", "-display", ":1", "-geometry", "+0+0", "-plugin", "evdevmouse"}},
        // Only the forms Qt reads itself.
        {{"-platform=xcb"}, 2, std::nullopt, "korvu-commander: unknown option '-platform=xcb'", {}},
        {{"-reverse=1"}, 2, std::nullopt, "korvu-commander: unknown option '-reverse=1'", {}},
        {{"-qmljsdebugger"},
         2,
         std::nullopt,
         "korvu-commander: unknown option '-qmljsdebugger'",
         {}},
        {{"-styles", "x"}, 2, std::nullopt, "korvu-commander: unknown option '-styles'", {}},
        {{"p.kvu", "-style"},
         2,
         std::nullopt,
         "korvu-commander: option '-style' needs a value",
         {}},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"korvu-commander"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const StartArguments parsed = ParseStartArguments(int(argv.size()), argv.data());
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(parsed.exitCode, c.exitCode) << label;
        EXPECT_EQ(parsed.file, c.file) << label;
        EXPECT_EQ(parsed.output.substr(0, c.outputStart.size()), c.outputStart) << label;
        if (!c.exitCode) {
            EXPECT_EQ(parsed.qtArguments, c.qt) << label;
            EXPECT_EQ(parsed.platform, c.platform) << label;
        }
    }
}

// Qt's options reach Qt: the window starts with them (-platform counts as a display, as
// QT_QPA_PLATFORM does), and Qt itself judges the style named.
TEST(StartArguments, QtOptionsReachQt) {
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    ASSERT_NO_FATAL_FAILURE(startCopy(
        dir, p, env,
        {"-platform", "offscreen", "-style", "no-such-style", "-reverse", "-qwindowtitle", "T"}));
    // Started and still up: the options were taken, not refused with status 2.
    EXPECT_FALSE(p.waitForFinished(1500)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("'no-such-style'"));
}

TEST(StartArguments, HelpAndVersionNeedNoDisplay) {
    const ProgramRun help = runCommander({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: korvu-commander [FILE.kvu]\n"));
    EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
    EXPECT_EQ(help.err, "");

    const ProgramRun version = runCommander({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "korvu-commander 0.3\n");

    const ProgramRun unknown = runCommander({"--bogus"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_TRUE(unknown.err.startsWith("korvu-commander: unknown option '--bogus'\nUsage: "))
        << unknown.err.toStdString();
}

TEST(StartArguments, WithoutADisplayTheCommanderSaysSoAndEnds) {
    const ProgramRun run = runCommander({});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("korvu-commander: no display to show the window on: start it "
                                   "in a desktop session (or over ssh -X)."))
        << run.err.toStdString();

    struct Case {
        std::map<std::string, std::string> environment;
        bool missing;
    };
    const Case cases[] = {
        {{}, true},
        {{{"DISPLAY", ":0"}}, false},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, false},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ":0"}}, true},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, false},
    };
    for (const Case& c : cases) {
        const auto missing = MissingDisplay([&](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::string() : found->second;
        });
        EXPECT_EQ(missing.has_value(), c.missing) << c.environment.size();
    }
}

// Where terminal.ini lives: beside the executable unless it sits in an installed layout.
class SettingsLocation : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString at(const QString& relative) const { return root.filePath(relative); }
    void installMenuEntry(const QString& prefix) {
        put(at(prefix + "/share/applications/org.korvu.Commander.desktop"), "[Desktop Entry]\n");
    }
    QTemporaryDir root;
};

TEST_F(SettingsLocation, FollowsTheLayoutAroundTheExecutable) {
    installMenuEntry("usr");
    installMenuEntry("copy/app"); // the entry beside the program is no installed layout
    QDir().mkpath(at("other/share/applications/org.korvu.Commander.desktop")); // not a file
    const ConfigEnvironment plain{QString(), "/home/kim"};
    struct Case {
        QString exeFolder;
        ConfigEnvironment env;
        QString expected;
    };
    const Case cases[] = {
        {at("build/app"), plain, at("build/app")},
        {at("copy/app"), plain, at("copy/app")},
        {at("other/bin"), plain, at("other/bin")},
        {at("usr/bin"), plain, "/home/kim/.config/korvu-commander"},
        {at("usr/bin"), {"/srv/kim/cfg", "/home/kim"}, "/srv/kim/cfg/korvu-commander"},
        {at("usr/bin"), {"/srv/kim/cfg/", "/home/kim"}, "/srv/kim/cfg/korvu-commander"},
        {at("usr/bin"), {"cfg", "/home/kim"}, "/home/kim/.config/korvu-commander"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortSettingsFolder(c.exeFolder, c.env).toStdString(), c.expected.toStdString())
            << c.exeFolder.toStdString() << " " << c.env.xdgConfigHome.toStdString();
}

TEST_F(SettingsLocation, NewFoldersAreTheUsersAloneExistingOnesKeepTheirMode) {
    QDir().mkpath(at("home"));
    QFile::setPermissions(at("home"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup);
    MakeSettingsFolder(at("home/.config/korvu-commander"));
    EXPECT_TRUE(QFileInfo(at("home/.config/korvu-commander")).isDir());
    EXPECT_EQ(modeOf(at("home")), 0750u);
    EXPECT_EQ(modeOf(at("home/.config")), 0700u);
    EXPECT_EQ(modeOf(at("home/.config/korvu-commander")), 0700u);
    MakeSettingsFolder(at("home")); // exists: untouched
    EXPECT_EQ(modeOf(at("home")), 0750u);
}

// The real install puts the menu entry where the rule looks for it; the build tree is no
// installed layout.
TEST_F(SettingsLocation, AnInstalledCommanderIsToldFromTheBuiltOne) {
    QProcess install;
    install.start(QStringLiteral(KORVU_CMAKE_COMMAND),
                  {"--install", QStringLiteral(KORVU_BUILD_DIR), "--prefix", at("prefix")});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo(at("prefix/bin/korvu-commander")).isExecutable());
    const ConfigEnvironment env{at("config"), at("home")};
    EXPECT_EQ(PortSettingsFolder(at("prefix/bin"), env), at("config/korvu-commander"));
    const QString built = QFileInfo(QStringLiteral(KORVU_COMMANDER_EXE)).absolutePath();
    EXPECT_EQ(PortSettingsFolder(built, env), built);
}

// The installed side end to end: the window reads and writes the per-user file, created with
// the user's umask.
TEST_F(SettingsLocation, ThePerUserFileIsWrittenWithTheUsersUmask) {
    installMenuEntry("usr");
    const QString folder = PortSettingsFolder(at("usr/bin"), {at("xdg"), at("home")});
    MakeSettingsFolder(folder);
    const mode_t old = ::umask(027);
    {
        TForm1 form(nullptr, folder);
        form.ComPort->SetPort("/dev/ttyS1");
        form.close();
    }
    ::umask(old);
    EXPECT_EQ(modeOf(folder + "/terminal.ini"), 0640u);
    EXPECT_EQ(modeOf(at("xdg")), 0700u);
    QFile f(folder + "/terminal.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("ComPort=/dev/ttyS1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(at("usr/bin/terminal.ini")));
}

// The per-user folder is used only when it is the user's alone; a folder that another user owns
// or may write is refused with one message, and the window then neither reads nor writes it.
TEST_F(SettingsLocation, OnlyAFolderThatIsTheUsersAloneIsUsed) {
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
        QString reason; // empty: used
    };
    const Case cases[] = {
        {"own", 0700, geteuid(), QString()},
        {"own-readable", 0755, geteuid(), QString()},
        {"group-writable", 0770, geteuid(), "Writable by group or others: \"chmod go-w '%1'\"."},
        {"open-to-all", 0777, geteuid(), "Writable by group or others: \"chmod go-w '%1'\"."},
        {"sticky-open-to-all", 01777, geteuid(),
         "Writable by group or others: \"chmod go-w '%1'\"."},
        {"another's", 0700, geteuid() == 65534 ? 1000u : 65534u,
         "Owned by another user: remove it, or make it yours with \"sudo chown -R %2 '%1'\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = at(c.name);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        if (c.owner != geteuid() && chown(QFile::encodeName(folder).constData(), c.owner, 0) != 0)
            continue; // only root can give a folder away
        const QString expected =
            c.reason.isEmpty()
                ? QString()
                : QString::fromUtf8("Ordner %1 wird für terminal.ini nicht benutzt. %2")
                      .arg(folder, QString(c.reason)
                                       .replace("%1", QString(folder).replace("'", "'\\''"))
                                       .replace("%2", QString::number(geteuid())));
        EXPECT_EQ(SettingsFolderRefusal(folder).toStdString(), expected.toStdString());
    }
    put(at("file"), "x");
    EXPECT_TRUE(SettingsFolderRefusal(at("file"))
                    .endsWith("Not a folder: move it away so that a folder can take its place."));
    EXPECT_EQ(SettingsFolderRefusal(at("missing")), QString()); // the first write tells
}

// Without HOME, or with a relative one, the home folder is the user database's, never a folder
// made up from nothing ("/.config").
TEST_F(SettingsLocation, WithoutHomeTheUserDatabaseNamesTheHomeFolder) {
    const passwd* user = getpwuid(geteuid());
    ASSERT_NE(user, nullptr);
    const QByteArray saved = qgetenv("HOME");
    const bool had = qEnvironmentVariableIsSet("HOME");
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home ? home : "(unset)");
        if (home)
            qputenv("HOME", home);
        else
            qunsetenv("HOME");
        EXPECT_EQ(ConfigEnvironment::FromProcess().home.toStdString(), std::string(user->pw_dir));
    }
    qputenv("HOME", "/home/kim");
    EXPECT_EQ(ConfigEnvironment::FromProcess().home, "/home/kim");
    if (had)
        qputenv("HOME", saved);
    else
        qunsetenv("HOME");
}

// The file named at start goes through Load's own steps.
class StartFile : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(files.isValid());
    }
    // Returns once the load has run: a good one replaces the program in memory (here a
    // one-byte mark that none of them leaves), a refused or failed one shows a box.
    void start(const QString& file) {
        form->Values.ProgramImage = "\x01";
        const size_t boxesBefore = boxes.size();
        form->LoadAtStart(file);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return form->Values.ProgramImage != "\x01" || boxes.size() > boxesBefore; },
            2000));
    }
    QTemporaryDir files;
};

TEST_F(StartFile, LoadsLikeLoadWithItsMessagesAndLimits) {
    put(files.filePath("ok.kvu"), QByteArray("\x0e\x00\x35\xff", 4));
    start(files.filePath("ok.kvu"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->Values.RxCount, 4);
    EXPECT_EQ(cell(1, 1), "0E");
    EXPECT_EQ(cell(2, 2), "FF");

    start(files.filePath("missing.kvu"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trelvan");
    EXPECT_EQ(boxes[0].text, "Datei nicht gefunden.");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(form->Values.ProgramImage, "\x01");

    put(files.filePath("big.kvu"), QByteArray(201, '\x01'));
    start(files.filePath("big.kvu"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "Error");
    EXPECT_EQ(boxes[1].text, "Datensatz zu groß");
    EXPECT_EQ(form->Values.ProgramImage, "\x01");

    // A pipe is refused at once, not waited for.
    const QString pipe = files.filePath("pipe.kvu");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    alarm(60); // a start that waits for a writer ends the test program instead of hanging
    start(pipe);
    alarm(0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "Dateizugriff verweigert.");
    EXPECT_EQ(form->Values.ProgramImage, "\x01");
}

// A close asked for while the real error box of the start load is open waits for OK, as during
// any other reaction; the close handler runs once.
TEST_F(StartFile, ACloseWhileTheStartBoxIsOpenWaitsForOk) {
    SetBoxHook({}); // the real box
    QString boxText;
    bool shownWithBox = false, boxStillOpen = false;
    QPointer<QMessageBox> box;
    const WhenOpens<QMessageBox> opens([&](QMessageBox& open) {
        box = &open;
        boxText = open.text();
        form->close();
        QTest::qWait(200); // room for the window to go, if it were to
        shownWithBox = form->isVisible();
        boxStillOpen = box && box->isVisible();
        if (box)
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    form->LoadAtStart(files.filePath("missing.kvu"));
    EXPECT_EQ(runUntilTheWindowCloses(10000), 0);
    EXPECT_EQ(boxText, "Datei nicht gefunden.");
    EXPECT_TRUE(shownWithBox);
    EXPECT_TRUE(boxStillOpen);
    EXPECT_TRUE(box.isNull()); // closed by OK, not by the window going away
    EXPECT_FALSE(form->isVisible());
}

// The built window ends on SIGTERM, SIGINT and SIGHUP as on its close box: terminal.ini is
// written and the program ends normally. A copy of the executable keeps its settings beside it.
TEST(EndSignals, CloseTheWindowAsTheCloseBoxDoes) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        QTemporaryDir dir;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        ASSERT_NO_FATAL_FAILURE(startCopy(dir, p, env, {}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return catches(p.processId(), signalNumber); }, 10000));
        ::kill(pid_t(p.processId()), signalNumber);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QFile ini(dir.filePath("terminal.ini"));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().startsWith("[ComPort]\r\nComPort="));
    }
}
