#include "cli/Causes.h"
#include "cli/CliError.h"
#include "cli/CommandFiles.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "cli/PortSurvey.h"
#include "cli/PortThreads.h"
#include "cli/Transfers.h"
#include "storage/ProgramFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <vector>

namespace {

constexpr OptionRule DirOption{"dir", 0, "DIR"};
constexpr OptionRule AlwaysOption{"always"};

// A version text can be anything the line brought: only this much of it goes into a file name.
constexpr qsizetype VersionNameChars = 32;

// Letters, digits, ".", "_" and "-" as they are; anything else, a path separator above all,
// becomes "_".
QByteArray namePart(const QByteArray& text) {
    QByteArray part;
    for (const char c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        part += kept ? c : '_';
    }
    return part;
}

// The port's part of its backups' names: the whole name below /dev ("pts_4"), so that two ports
// of one last name ("a/calc", "b/calc") keep apart.
QByteArray portPartOf(const QString& port) {
    const QString own = port.startsWith(QStringLiteral("/dev/")) ? port.mid(5) : port;
    QByteArray portPart = namePart(own.toUtf8());
    // Never a hidden file.
    if (portPart.startsWith('.'))
        portPart[0] = '_';
    if (portPart.isEmpty())
        portPart = "port";
    return portPart;
}

// The version's part of its backups' names.
QByteArray versionPartOf(const QByteArray& version) {
    const QByteArray versionPart = namePart(version.trimmed()).left(VersionNameChars);
    return versionPart.isEmpty() ? QByteArray("unknown") : versionPart;
}

// "ttyUSB0-KORVU_1.0-20261216-142501.kvu": the port's name, the version and the time.
QByteArray backupName(const QString& port, const QByteArray& version, const QDateTime& at) {
    return portPartOf(port) + '-' + versionPartOf(version) + '-' +
           at.toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1() + ".kvu";
}

// The folder must be there and take new files before any port is asked.
void checkFolder(const QByteArray& folder) {
    if (const SystemError refusal = ProgramFiles::FolderRefusal(folder))
        throw CliError(ExitCode::FileError,
                       ShownName(folder) + QStringLiteral(": ") + FolderCauseText(refusal));
}

QByteArray pathIn(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The name of the newest backup in folder of this port and version, by the time its name holds;
// empty when there is none. Both parts are matched whole: a "-" may stand in a port's name and
// in a version, so that port x's files are never those of a port x-y.
QByteArray newestBackup(const QByteArray& folder, const QString& port, const QByteArray& version) {
    const QRegularExpression own(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(
            QString::fromLatin1(portPartOf(port) + '-' + versionPartOf(version) + '-')) +
        QStringLiteral("([0-9]{8}-[0-9]{6})\\.kvu")));
    QString newest, newestTime;
    for (const QString& name : QDir(QFile::decodeName(folder)).entryList(QDir::Files)) {
        const QRegularExpressionMatch match = own.match(name);
        if (!match.hasMatch())
            continue;
        const QString time = match.captured(1);
        if (time > newestTime || (time == newestTime && name > newest)) {
            newest = name;
            newestTime = time;
        }
    }
    return newest.toLatin1();
}

// The file holds exactly the program. One that cannot be read, or is no plain file, holds
// nothing to rely on.
bool holds(const QByteArray& path, const QByteArray& program) {
    const qint64 size = program.size();
    const ProgramFiles::Load file =
        ProgramFiles::LoadProgram(path, {size, size, FileKinds::RegularOnly, false});
    return file.outcome == ProgramFiles::Outcome::Loaded && file.size == size &&
           file.bytes == program;
}

struct Backup {
    QByteArray version;
    QByteArray program;
};

// The program of every calculator that answers (on the listed ports and extraPorts) into a new
// file in folder each; unless always, not where the port's newest backup there holds it already.
ExitCode backUp(const PortOptions& line, const QStringList& extraPorts, const QStringList& skipped,
                bool onlyGiven, const QByteArray& folder, bool always) {
    checkFolder(folder);
    NoteFlowControlLoss(line);
    const PortSurvey survey = SurveyPorts(line, extraPorts, skipped, onlyGiven);
    NoteSilentPorts(survey);
    QList<PortOptions> ports;
    for (const PortAnswer& answer : survey.answered) {
        PortOptions options = line;
        options.port = answer.port;
        ports << options;
    }

    // One slot per port thread, each written by its own thread only.
    std::vector<Backup> backups(size_t(ports.size()));
    const QList<PortOutcome> outcomes =
        RunOnPorts(ports, [&backups](qsizetype index, LinkSession& session) {
            Backup& backup = backups[size_t(index)];
            backup.version = session.connect();
            backup.program = session.read();
        });

    const QDateTime now = QDateTime::currentDateTime();
    ExitCode result = ExitCode::Ok;
    const auto fail = [&result](ExitCode code, const QString& message) {
        PrintErr(QStringLiteral("korvu: ") + message);
        if (result == ExitCode::Ok)
            result = code;
    };
    for (qsizetype i = 0; i < ports.size(); ++i) {
        if (outcomes[i].code != ExitCode::Ok) {
            fail(outcomes[i].code, PortFailureText(ports[i], outcomes[i]));
            continue;
        }
        const Backup& backup = backups[size_t(i)];
        NoteOddCount(ports[i], backup.program);
        if (!always) {
            const QByteArray newest = newestBackup(folder, ports[i].port, backup.version);
            if (!newest.isEmpty() && holds(pathIn(folder, newest), backup.program)) {
                PrintOut(QStringLiteral("%1: unchanged since %2")
                             .arg(ShownPort(ports[i].port), ShownName(pathIn(folder, newest))));
                continue;
            }
        }
        const QByteArray path = pathIn(folder, backupName(ports[i].port, backup.version, now));
        // Only a new file: an older backup of the same name is never overwritten.
        if (const SystemError error = ProgramFiles::SaveNewProgram(path, backup.program)) {
            fail(ExitCode::FileError,
                 QStringLiteral("%1: %2: %3")
                     .arg(ShownPort(ports[i].port), ShownName(path),
                          error.cause == SystemCause::NameTaken
                              ? QStringLiteral("a file of that name is there already; it is "
                                               "left as it is and this program is not saved")
                              : CauseText(error)));
            continue;
        }
        PrintOut(QStringLiteral("%1: saved %2 as %3")
                     .arg(ShownPort(ports[i].port), SizeText(backup.program), ShownName(path)));
    }
    return result;
}

ExitCode run(const QString& command, const Arguments& arguments) {
    if (arguments.isSet("dir") && arguments.value("dir").isEmpty())
        UsageError(command, QStringLiteral("empty folder name"));
    return backUp(LineOptions(command, arguments), PortsGiven(arguments), PortsSkipped(arguments),
                  OnlyPortsGiven(command, arguments), arguments.value("dir", "."),
                  arguments.isSet("always"));
}

const QList<UsageForm> Usage{{Repeated(PortOption), Repeated(SkipOption), Optional(DirOption),
                              Optional(AlwaysOption), Word("[OPTIONS]")},
                             {Needed(OnlyOption), NeededRepeated(PortOption), Optional(DirOption),
                              Optional(AlwaysOption), Word("[OPTIONS]")}};

const char* const Help =
    R"TXT(
Saves the program of every calculator that answers. This sends the byte AA (Connect) to every
serial port the system lists, and to each PORT given, as "korvu find" does, so use it only
where no other device minds that byte; with --only, to the ports given alone. Each port that
answers then gets its own Connect and Read, all at the same time, and its program goes
unchanged into a new file in DIR:

  PORT-VERSION-YYYYmmdd-HHMMSS.kvu

PORT is the port's name without /dev/ (ttyUSB0, pts_4), VERSION the calculator's version
text, at most 32 characters of it; in both, any character but letters, digits, ".", "_" and
"-" becomes "_".
A file of that name is never overwritten: that program is not saved. Where the newest backup
of that port and version in DIR (by the time in its name) holds the same program, no file is
written and the port's line says

  PORT: unchanged since DIR/NAME

One line per port says where its program went, or on stderr why it did not; ports that do not
answer are skipped and named on stderr, and an odd byte count is pointed out there.

Exit status 0 when the program of every calculator that answered was saved or unchanged, 5
when none answered (the ports asked are named, and what to check next), otherwise that of the
first port that failed: 4 or 5 for the port or the calculator, 3 for a file that could not be
made. DIR must be a folder that exists and takes
new files (exit 3, before any port is asked).

  --dir DIR     where the files go (default: the current folder)
  --always      a new file also where the newest backup holds the same program
  --port PORT   one more port to ask, also one the system does not list (a pseudo-terminal);
                may be given more than once
)TXT";

} // namespace

extern const KorvuCommand BackupCommand{
    .name = "backup",
    .options = WithLineOptions({DirOption, AlwaysOption, OnlyOption, SkipOption}),
    .arguments = {},
    .usage = Usage,
    .asksEveryPort = "",
    .listed = {{"backup [--dir DIR]", "save every calculator's program (sends AA to every port)"}},
    .help = QString::fromUtf8(Help) + SurveyOptionsHelp(),
    .run = run,
};
