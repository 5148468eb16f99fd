/*
 * Builds the texts of the commander's manual page: a walk through the window, a list that pairs
 * messages with their cause and cure, and the advice on serial port permissions. The explanations
 * are UTF-8 literals kept here, while most of the quoted messages come from the functions of the
 * included headers, called with example values, so that a changed wording there reaches the manual
 * by itself. CommanderMessages joins the two, first the notices, then the errors of port, grid,
 * files and settings folder. Nothing is kept between calls, so the three public functions can be
 * called in any order.
 */
#include "app/CommanderManual.h"

#include "app/Application.h"
#include "app/NoticeTexts.h"
#include "link/EComPort.h"
#include "link/SystemAdvice.h"
#include "program/HexCodec.h"
#include "storage/FileCauses.h"
#include "storage/SettingsLocation.h"

#include <cerrno>

namespace {

// A raw literal, so line breaks, indents and quotation marks reach the reader exactly as typed,
// and the text ends with a line break. The figures in it are typed by hand and follow no constant:
// "the last 8 program files", for instance, has to be changed together with
// CommanderSettings::RecentFileCount. The waits of 1500 ms and 1000 ms stand here and again in
// NoAnswer and NoData, so a change to one needs the other too.
const char* const Workflow =
    R"TXT(The window has three groups: UART (the serial port), Korvu (the link with the calculator)
and Program (the program in memory, one row a step under PC, Code and Adr).

Settings and Open:
  Settings   the port, baud rate and flow control, which terminal.ini keeps (data bits, stop
             bits and parity are offered too, but not kept). The "Port" list shows each port
             with its adapter's description and the adapters' names under /dev/serial/by-id/,
             and follows adapters plugged in or pulled out while it is open; a port may also
             be typed in. The calculator's line runs at 8 data bits, no parity and 1 stop
             bit; flow control None or Hardware lets every byte pass.
  Open       opens the port and enables Connect; the button then reads Close, which closes
             the port again. The port stays open until Close or the end of the window.

Connect, Read, Write:
  Connect     sends the byte AA and waits 1500 ms for the calculator's version, which is
              shown beside "Vers.:". Read, Write and Disconnect are then enabled.
  Read        sends "R" and waits 1000 ms for the program's bytes (longer at rates below
              9600 baud, where 200 bytes take longer on the line), shows them in the grid and
              their step count beside "PC:", and ends the link: Connect again before the next
              Read or Write.
  Write       sends "S", waits 1000 ms and sends the program in memory; this too ends the
              link. With "Schreiben und prüfen" ticked in the grid's context menu (kept in
              korvu-commander.conf, off at first), Write then connects again, reads the
              program back and compares it: the note "Geschrieben und geprüft: N Schritte",
              or an error box that names the first step that differs.
  Read and Write send their command no sooner than 200 ms after the link was made: a line
  that sent anything more since its answer to Connect is no calculator, and the link ends.
  After every command the grid and the count beside "PC:" show the program in memory.
  Disconnect  sends the byte FF and ends the link.
  F5, "Vom Rechner lesen" in the grid's context menu, opens the port where it is closed,
  connects and reads in one step; F6, "Zum Rechner schreiben", does the same and writes (with
  the check where it is ticked). Each stops at the first step that fails, with that step's own
  message; the buttons work as before.

Save, Load, Clear, ASM and HEX:
  Save        writes the program in memory to a program file (.kvu), its bytes unchanged
              (Ctrl+S).
  Load        reads a program file into memory and the grid (Ctrl+O). Files of more than 200
              bytes are refused and leave the program as it was.
  Clear       replaces the program in memory with 100 steps of code 00 (NOP) and shows
              them in the grid.
  ASM         shows the Code column as the calculator's mnemonics; the button then reads HEX,
              which shows the codes in hex again.

The grid's context menu copies the program as a listing ("Listing kopieren", Ctrl+C, the
selected steps or all; "Listing mit Sprungzielen kopieren" names the steps jumps go to, as
"korvu list --labels" does), takes a listing from the clipboard ("Listing einfügen", Ctrl+V),
saves it as a text file ("Listing speichern unter...") or a PDF ("Als PDF speichern...") or
prints it ("Drucken...", Ctrl+P; without a printer set up the window says so and points at the
PDF). "Zuletzt geöffnet" lists the last 8 program files loaded or saved (kept in
korvu-commander.conf; files that have gone are dropped). F1 opens "Tasten und Menü", every key
and menu entry; each button's tooltip names its key.
Listings are the text "korvu list" prints and "korvu asm" reads. A program file or a listing
dropped on the window is loaded as Load would load it. Ctrl+Q closes the window, as its close
box does; the port settings are written to terminal.ini then.

Every change of the program (Read, Load, Clear, a paste, a drop, an edit) is one step that Ctrl+Z
("Rückgängig" in the grid's context menu) takes back and Ctrl+Shift+Z or Ctrl+Y
("Wiederholen") brings again; the last 1000 are kept. Undo and redo change the program, the
grid and the count beside "PC:", and nothing on the line, in the calculator or in a file.
Read, Write, Save, Save listing and the PDF confirm without a box: a note over the lower edge
of the grid, which needs no click and fades after a few seconds, and the same words in the
journal. The grid's tooltip names the file last loaded or saved. All words of the window,
Qt's own buttons and file dialogs included, are German (from Qt's installed German
translations); the captions of the main window stay as they are.
Write of an empty program asks first, as it would erase the calculator's; No sends nothing.
Closing the window asks "Programm speichern?" while the program came from a paste, a dropped
listing or the editor and has been neither saved nor written since; a stop signal closes without asking.

"Bearbeiten..." in the context menu (Ctrl+E) opens the program as its listing in the dialog
"Programm bearbeiten": mnemonics are offered as they are typed (Return or Tab takes the offer),
each faulty line is marked, and the fault of the cursor's line, or else the first, is named
below the text as "korvu asm" words it. Steps may be named ("loop:") and GOTO and GOSUB may
jump to names; "Sprungziele benennen" names every step a jump goes to. A list names every
fault, what "korvu check" finds, and every jump given as a number whose step moved in the
edit, with "Altes Ziel behalten" to keep its old step. Ctrl+Return or OK replaces the program
with the text's steps; a text that does not assemble or holds no step cannot be taken. Escape
and Cancel change nothing, and ask "Änderungen verwerfen?" first when the text was changed. A
paste or drop beyond 64 KiB or 2000 lines is refused with a notice. The text is taken
renumbered and kept with the program, comments and all, for the next edit and for Copy listing
and Save listing as, until the program changes by other means. The
dialog's size and place are kept in korvu-commander.conf beside terminal.ini.

Ctrl+L, or "Leitungsprotokoll..." in the grid's context menu, opens the journal of the line, a
window beside the main one, never over its controls, or where it was left last (its place is
kept in korvu-commander.conf): every byte sent and received since the port was opened, one line
per burst of up to 16 bytes as "korvu --trace" shows them (milliseconds since the open, the
port, "out" or "in", the bytes in hex and as text). It keeps the newest 64 KiB of lines and
starts afresh when the port is opened again. Kopieren copies them, "Speichern unter..." saves
them as a text file, Leeren empties the journal. The window's own notes (what a command or a
file operation came to, a port gone or back) stand among the bytes, after "--".

When the open port fails because its adapter was pulled out, the window closes it, says so,
and opens it again by itself as soon as the same device is back while the window runs; the
note and the journal say so. A port closed with Close stays closed.
)TXT";

// This and the following meanings start right after the opening parenthesis and close right after
// the last word, so they carry no line break at either end; whoever lays them out adds the
// spacing. The breaks inside are part of the text.
const char* const NoAnswer = R"TXT(Connect had no answer within 1500 ms: the calculator is off
or not ready to link, the cable is loose, the port is another one, or the baud rate differs
from the calculator's. The box says below what to check and that the journal (Ctrl+L) shows
what went over the line. Check them, or let "korvu find" ask every port; then press Connect
again.)TXT";

// One meaning serves several moments, because the same notice is explained for bytes before
// Connect, during its wait, after its answer and during Read. A new occasion for the notice
// belongs in this list.
const char* const Chatter = R"TXT(The port sent bytes without being asked: while Connect
waited, they came in bursts with pauses between, or they were still coming when Connect began;
or more came after the answer to Connect, before Read or Write, or in bursts while Read waited.
A calculator speaks only when asked, so a GPS receiver, a modem or another device is on this
port. The link is not made, or ends; nothing is read or written. Choose the calculator's port in
Settings.)TXT";

const char* const Echo = R"TXT(Connect's byte came back as the first byte of the answer: a
loopback plug, or an adapter that echoes, is on the port. The link is not made; nothing is read
or written. Take the loopback off, or choose the calculator's port in Settings.)TXT";

const char* const NotText = R"TXT(Connect's answer is no text, as a calculator's version always is:
most often the baud rate differs from the calculator's, which turns its bytes into noise. The
link is not made. Choose the calculator's baud rate in Settings.)TXT";

// The quoted German words are typed here and not fetched through NoticeText, so they do not follow
// a change of that wording.
const char* const LateReply = R"TXT(Read had no byte within its wait, and then the calculator's
answer began while "Keine Daten empfangen!" was shown. Nothing of it replaces the program you
had: it may be cut short. Press Connect, then Read, to fetch it whole.)TXT";

const char* const NoData = R"TXT(Read had no byte within 1000 ms: the calculator holds no
program or has left the link. The program you had stays, in the grid and beside "PC:". The box
says below what to check and where the journal is (Ctrl+L); press Connect, then Read.)TXT";

// The limit of 200 bytes is spelled out here as well as in Workflow under Load; both have to
// agree.
const char* const TooLarge = R"TXT(More than the calculator's 200 bytes: a Read that took more
(another device on the port, or a baud rate that turns the line's bytes into noise), a file or
a pasted or dropped listing that is longer, or an assembler source with errors. The program in
memory stays as it was. Check the port and the baud rate, or check the file with "korvu list"
and a listing with "korvu asm".)TXT";

// 11 and 13 are hex, that is 17 and 19 in decimal, the standard XON and XOFF characters. The
// sample message above this text is made with ManualExampleSteps, which holds the single step 4.
const char* const XonXoffInProgram = R"TXT(Write under flow control Software: the program holds the
bytes 11 or 13 (hex; XON and XOFF) at the steps named, which the line would take as its own
signals. Nothing is sent. Choose None or Hardware under Settings and write once more.)TXT";

const char* const XonXoffLostOnRead = R"TXT(Shown after a Read under flow control Software: the
line took any bytes 11 and 13 as its own signals, so the program shown may lack them. Choose
None or Hardware under Settings and read again.)TXT";

const char* const NoProgramInText = R"TXT(A pasted or dropped text holds no step, only blanks or
comments. The program in memory stays as it was.)TXT";

const char* const OneFile = R"TXT(More than one file was dropped on the window; drop one program
file or one listing.)TXT";

// The numbers are Linux errno values: 2 is ENOENT, 13 EACCES and 16 EBUSY. The sample message is
// built with 13, so the text has to go on explaining that number.
const char* const OpenFailed = R"TXT(The port could not be opened. The number is the system's
error: 2, the port does not exist (the adapter is unplugged, or the name is wrong); 13, this
user may not open it (see SERIAL PORT ACCESS); 16, another program holds it. Below the message
the window says what stands in the way and the fix; "korvu doctor --port PORT" says the same
on a terminal.)TXT";

// Its sample message carries error 22, which is EINVAL on Linux, the usual answer to a setting
// that is not accepted.
const char* const ConfigureFailed = R"TXT(The port does not take a setting: a baud rate the adapter
cannot run at, or data bits, parity or stop bits it does not have. On Open the port is closed
again. Choose another setting under Settings.)TXT";

// The only meaning here that stands under two messages, the failed read and the failed write,
// since cause and cure are the same. Both samples use error 5, EIO on Linux.
const char* const LineFailed = R"TXT(The line failed, most often because the adapter was
unplugged; the port is closed. Plug it in again: the window opens the port again by itself once
the same device is back, and says so in its note and the journal. Then Connect again.)TXT";

const char* const NotOpen = R"TXT(A command found the port closed. Open and Close cannot be
pressed while Connect, Read or Write waits, so this comes from a port that closed by itself in
the middle of a command. Open the port (or press F5 or F6) and Connect again.)TXT";

const char* const NoPrinter = R"TXT(Print found no printer set up on this system. "Als PDF
speichern..." in the grid's context menu saves the same page as a PDF file, to print later or
elsewhere.)TXT";

const char* const BadHex = R"TXT(A cell of the grid holds no code in hex, so ASM cannot show it;
Clear or Load the program again.)TXT";

const char* const ListingError = R"TXT(A pasted or dropped listing has a line that is no step;
LINE and COLUMN point to it. Nothing was taken. "korvu asm" reports the same for a file.)TXT";

const char* const FileNotFound = R"TXT(Load found no such file; it was moved or renamed.)TXT";

const char* const FileBadName = R"TXT(The file's folder does not exist, or the name is not a valid
one.)TXT";

const char* const FileDenied = R"TXT(This user may not read or write the file or its folder, the
file system is read-only, or the name is a folder, pipe or device and no plain file. Choose
another file, or change the permissions.)TXT";

// Its sample uses EMFILE, the limit of one process and not that of the whole system, which is why
// "ulimit -n" is the limit to raise.
const char* const FileTooMany = R"TXT(The process has run out of files to open; close other
programs or raise the limit (ulimit -n).)TXT";

// 28 is ENOSPC on Linux, the same error from which the sample message above this text is built, so
// the example and the quoted message fit together.
const char* const FileOther = R"TXT(Any other failure of a file, with the system's error number:
28, for instance, is a full disk.)TXT";

// FOLDER is the same word that CommanderMessages passes to SettingsFolderMessage, so the reader
// can match the command given here with the quoted message.
const char* const SettingsRefused = R"TXT(Shown when the window starts (and its port settings are
neither read nor written) when the folder of terminal.ini could be changed by another user:
it belongs to another user, others may write to it, or it is not a folder. The message ends
with the command that mends it, such as "chmod go-w FOLDER".)TXT";

// Not finished text: the %1 after the sentence on brltty is the place where SerialPortAccess puts
// the advice. Any other percent sign followed by a digit would count as a place marker as well, so
// none may be added without a matching argument.
const char* const SerialPortAdvice = R"TXT(A USB serial adapter shows up as /dev/ttyUSB0 (CH340,
CP210x, FTDI, PL2303) or /dev/ttyACM0. Serial ports belong to the group dialout, and only its
members may open them:

  sudo adduser "$USER" dialout

Then log out and in again: a login keeps the groups it started with ("id -nG" lists them). Do
not run the commander with sudo instead: a program run as root and then killed leaves a lock
file that nobody else can remove.

While a program has the port open it keeps a lock file, /run/lock/LCK..ttyUSB0, whose first
line is its process number. A lock left by an ended program of another user, or of root, keeps
the port shut for everyone else. When "ps -p PID" shows that nothing holds it, remove it:

  sudo rm /run/lock/LCK..ttyUSB0

brltty, the braille display service, claims CH340 and CP210x adapters: the port appears and
vanishes at once. %1

/dev/ttyUSB0 names the first adapter found, and may change with two adapters or after plugging
in again. udev gives each adapter a name that stays, under /dev/serial/by-id/; type that name
under Settings, "Port". A udev rule can give the adapter a short name of its own; the package
korvu ships an example, korvu-calculator.rules, in /usr/share/doc/korvu/. The lock file follows
the name a program opens, so let every program use the same name for the port.
)TXT";

// The literals hold umlauts, for example in "Schreiben und prüfen", so they are decoded as UTF-8
// whatever the system's locale is. This relies on the compiler storing them as UTF-8.
QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// The codec's own message for text that is no hex.
QString hexError() {
    // The message is obtained by provoking the failure: "zz" has no hex digit, so the codec throws
    // and its own words are taken. The manual thus quotes what the codec says without a second
    // copy of the text. An exception of a type not derived from Exception would pass through to
    // the caller.
    try {
        HexToByte(u"zz");
    } catch (const Exception& e) {
        return e.Message();
    }
    // Reached only if the codec accepted "zz". The text is then empty, and WithFullStop leaves an
    // empty text as it is, so the entry would have a blank message above its meaning.
    return {};
}

// What the manual says of each notice; the compiler asks for a new one's.
const char* noticeMeaning(Notice notice) {
    // There is no default label on purpose of the check: with one, the compiler would no longer
    // warn about an enumerator that has no case. A new notice needs a literal above and a case
    // here.
    switch (notice) {
    case Notice::NoAnswer:
        return NoAnswer;
    case Notice::Echo:
        return Echo;
    case Notice::NotText:
        return NotText;
    case Notice::Chatter:
        return Chatter;
    case Notice::NoData:
        return NoData;
    case Notice::LateReply:
        return LateReply;
    case Notice::TooLarge:
        return TooLarge;
    case Notice::XonXoffInProgram:
        return XonXoffInProgram;
    case Notice::XonXoffLostOnRead:
        return XonXoffLostOnRead;
    case Notice::NoProgramInText:
        return NoProgramInText;
    case Notice::OneFileOnly:
        return OneFile;
    case Notice::NoPrinter:
        return NoPrinter;
    }
    // Reached only by a value that matches no case. An empty literal keeps the result a valid
    // pointer, so fromUtf8 turns it into an empty meaning.
    return "";
}

// The exception object is built but not thrown; it serves only to word the message for the given
// system error. The samples for Configure, Read and Write below are made in the same way.
QString openError(int systemError) {
    return EComPort(EComPort::Failed::Open, systemError).Message();
}

} // namespace

QString CommanderWorkflow() {
    return fromUtf8(Workflow);
}

// Returns a freshly built list at each call. The error samples mostly go through WithFullStop, as
// ShowException does before it shows a message, so that they match the box to the last character.
// A message ending in a digit gains a full stop, because digits lie above "." in Unicode; the
// listing sample already ends in "." and stays as it is. Notices and the settings folder message
// are taken as their functions return them.
QList<CommanderMessage> CommanderMessages() {
    using TApplication::WithFullStop;
    // Example values where a message names a number, a step or a place.
    const auto one = [](const QString& text, const char* meaning) {
        // The inner braces make a list of one text. The member is a list because a single meaning
        // may explain several messages, as the entry for LineFailed does.
        return CommanderMessage{{text}, fromUtf8(meaning)};
    };
    QList<CommanderMessage> messages;
    // The order of AllNotices becomes the order in the manual, and a notice absent from it would
    // not appear, even with a case in noticeMeaning. The example steps are handed over for each
    // notice, whether or not its text names steps.
    for (const Notice notice : AllNotices)
        messages << one(NoticeText(notice, ManualExampleSteps), noticeMeaning(notice));
    // The notices come first and the errors are appended, which keeps the order promised in the
    // header. The port samples take plain error numbers and the file samples errno names; in both
    // cases the number only shapes the sample wording, and no port or file is touched. The closed
    // port is worded by StepText from the failed step alone, as no system error goes with it.
    return messages +
           QList<CommanderMessage>{
               one(WithFullStop(openError(13)), OpenFailed),
               one(WithFullStop(EComPort(EComPort::Failed::Configure, 22).Message()),
                   ConfigureFailed),
               {{WithFullStop(EComPort(EComPort::Failed::Read, 5).Message()),
                 WithFullStop(EComPort(EComPort::Failed::Write, 5).Message())},
                fromUtf8(LineFailed)},
               one(WithFullStop(EComPort::StepText(EComPort::Failed::NotOpen)), NotOpen),
               one(WithFullStop(hexError()), BadHex),
               one(WithFullStop(QStringLiteral("Line LINE, column COLUMN: ...")), ListingError),
               one(WithFullStop(FileCauseText({SystemCause::NotFound, ENOENT})), FileNotFound),
               one(WithFullStop(FileCauseText({SystemCause::NameTooLong, ENAMETOOLONG})),
                   FileBadName),
               one(WithFullStop(FileCauseText({SystemCause::AccessDenied, EACCES})), FileDenied),
               one(WithFullStop(FileCauseText({SystemCause::TooManyOpen, EMFILE})), FileTooMany),
               one(WithFullStop(FileCauseText({SystemCause::DiskFull, ENOSPC})), FileOther),
               one(SettingsFolderMessage(QStringLiteral("FOLDER"), QStringLiteral("REASON")),
                   SettingsRefused),
           };
}

// Fills the single %1 of the advice. The inserted text is not searched for markers again, since
// arg is called just once, so a percent sign in it does no harm.
QString SerialPortAccess() {
    return fromUtf8(SerialPortAdvice).arg(BrlttyAdvice());
}
