#include "HelpTexts.h"

namespace {

const char* const Main = R"TXT(Usage: korvu COMMAND [OPTIONS] [FILE...]

The Korvu calculator from the command line: move programs over the serial line, compare them,
list them, assemble them from text. Transfers use the same bytes, waits and judgements as the
commander.

Commands:
  ports                             the serial ports the system reports
  find                              which port the calculator is on (sends AA to every port)
  read --port PORT -o FILE.kvu      read the calculator's program into a file
  write --port PORT FILE.kvu        write a program file into the calculator
  write --port A --port B FILE.kvu  the same into several calculators at once
  write --all FILE.kvu              into every calculator that answers (sends AA to every port)
  diff A.kvu B.kvu                  compare two programs step by step
  diff --port PORT FILE.kvu         compare a program file with the calculator's program
  backup [--dir DIR]                save the program of every calculator that answers (sends
                                    AA to every port), each into a new file
  doctor [--port PORT]...           why a port cannot be used, and the fix
  list FILE.kvu                     print a program, one step per line
  asm SOURCE.txt -o FILE.kvu        assemble a listing into a program file
  help COMMAND                      describe a command

A FILE of "-" is standard input for list, asm, write and diff, and standard output for
"read -o -" and "asm -o -"; the bytes pass unchanged. Without --port, read, write, diff and
doctor take the port from the environment variable KORVU_PORT, or else the one the commander
keeps in ~/.config/korvu-commander/terminal.ini (under $XDG_CONFIG_HOME where that is set).

Options:
  -h, --help     this text; "korvu help COMMAND" describes a command
  --version      print the version and exit
  --trace        (read, write, diff, find, backup) every byte on the line to stderr

Exit status:
  0  success, and for diff: the programs are equal
  1  an unexpected failure
  2  usage error: unknown command or option, a missing or bad argument
  3  a file could not be read or written, standard input and output included
  4  the serial port could not be opened or failed
  5  the calculator did not answer, sent no program or more than 200 bytes, or the line
     answers as no calculator does: an echo of what was sent, or no text (a wrong baud rate)
  6  the programs differ: diff, and write --verify or read --verify
  7  an assembler source with errors, or a program the line or the calculator cannot take

Messages go to stderr. On a terminal, transfers show their progress on stdout.

Stopped by SIGINT (Ctrl-C), SIGTERM or SIGHUP, a command that uses a port closes it, which
gives the line its settings back and releases its lock, stores nothing and exits with 128 plus
the signal's number. Once "S" has told the calculator that a program follows, the program is
sent in full first (at most the 1000 ms wait and the line's time), and korvu says so.
)TXT";

const char* const PortOption = R"TXT(
Port options:
  --port PORT    the serial port: a name from "korvu ports" or a device path (required
                 unless KORVU_PORT or the commander's terminal.ini names it; --trace says
                 which was taken)
)TXT";

const char* const LineOptions =
    R"TXT(  --baud RATE    the line's rate: 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                 38400, 56000, 57600, 115200, 128000, 153600, 230400, 250000, 256000,
                 460800, 500000, 512000, 600000, 750000, 921600, 1000000, 1500000,
                 2000000 or 3000000 (default 9600); 8 data bits, no parity, 1 stop bit
  --flow MODE    flow control: None, Hardware or Software (default None). Software takes
                 the bytes 11 and 13 as its own signals: programs holding them cannot pass
  --trace        every byte on the line to stderr as it goes: milliseconds since start,
                 the port, "out" (to the calculator) or "in", the bytes in hex and as text
  -h, --help     this text
)TXT";

const char* const Ports = R"TXT(Usage: korvu ports

Prints the serial ports the system reports, one a line: the name to give to --port, then the
description and manufacturer where the system knows them.

  -h, --help   this text
)TXT";

const char* const Find =
    R"TXT(Usage: korvu find [--port PORT]... [--baud RATE] [--flow MODE] [--trace]

Finds the port the calculator is on. This sends the byte AA (Connect) to every serial port the
system lists, and to each PORT given, so use it only where no other device minds that byte.
All ports are asked at once and share one Connect wait of 1500 ms, which is also all the time
a port gets to send its byte. A port that answers gets the byte FF (Disconnect) and is printed
with the answer, escaped and cut to 64 characters:

  PORT  VERSION

A port that cannot be opened (held by another program, no permission) or whose output is held
back is named on stderr and skipped, and so is a line that echoes the byte AA (a loopback
cable) or answers with no text (a wrong baud rate). Exit status 0 when one port answered or
more, 5 when none did.

  --port PORT   one more port to ask, also one the system does not list (a pseudo-terminal);
                may be given more than once
)TXT";

const char* const Read =
    R"TXT(Usage: korvu read --port PORT [--baud RATE] [--flow MODE] [--verify] [--trace] -o FILE.kvu

Links with the calculator (Connect: the byte AA, then 1500 ms for its version text) and reads
its program (Read: "R", then 1000 ms for the program's bytes). Prints the version text, and
after a successful read stores the bytes unchanged in FILE.kvu and prints the step count.
A silent calculator, an empty answer, an answer of more than 200 bytes, a line that echoes
the byte AA and a version answer that is no text are errors (exit 5) that leave FILE.kvu as it
was. The line has no framing: whatever arrives is the program. An odd byte count is pointed out
on stderr.

  -o, --output FILE.kvu   where the program goes (required); "-" is standard output, and the
                          reports then go to stderr
  --verify                read a second time, with its own Connect; when the two reads differ
                          the steps are listed, nothing is stored and the exit status is 6.
                          "Verified" means that two reads agree, and no more; with --flow
                          Software it is not said, as both reads lose the bytes 11 and 13
)TXT";

const char* const Write =
    R"TXT(Usage: korvu write --port PORT [--baud RATE] [--flow MODE] [--verify] [--trace] FILE.kvu
       korvu write --port PORT --port PORT... [OPTIONS] FILE.kvu
       korvu write --all [--port PORT]... [OPTIONS] FILE.kvu

Links with the calculator (Connect: the byte AA, then 1500 ms for its version text) and writes
the program of FILE.kvu ("-": standard input) into it (Write: "S", 1000 ms, then the program's
bytes), then gives the calculator 1000 ms to store it. A file of more than 200 bytes, a listing
(the text "korvu list" prints: turn it back with "korvu asm"), and with --flow Software a
program holding the bytes 11 or 13, are refused (exit 7) before the port is opened. An empty
program is written too, with a notice on stderr.

With several ports, each gets its own Connect, Write and with --verify read-back, all at the
same time, each with its own waits. The file is read and judged once, before any port is opened. One line per
port tells how it went, on stdout

  PORT: written, 4 steps (8 bytes), verified; version VERSION

or on stderr why it failed. A port that fails stops no other; the exit status is that of the
first port, in the order given, that failed.

  --verify   then link again, read the program back and compare it byte for byte: each
             step that differs is listed ("step 02: expected 0E 00, got 0E FF") and the exit
             status is 6; an empty program cannot be verified (exit 7)
  --all      write to every port where a calculator answers. This sends the byte AA
             (Connect) to every serial port the system lists, and to each PORT given, as
             "korvu find" does, so use it only where no other device minds that byte. Ports
             that do not answer are skipped and named on stderr; none answering is exit 5
)TXT";

const char* const Backup =
    R"TXT(Usage: korvu backup [--port PORT]... [--dir DIR] [--baud RATE] [--flow MODE] [--trace]

Saves the program of every calculator that answers. This sends the byte AA (Connect) to every
serial port the system lists, and to each PORT given, as "korvu find" does, so use it only
where no other device minds that byte. Each port that answers then gets its own Connect and
Read, all at the same time, and its program goes unchanged into a new file in DIR:

  PORT-VERSION-YYYYmmdd-HHMMSS.kvu

PORT is the port's own name (ttyUSB0), VERSION the calculator's version text, at most 32
characters of it; in both, any character but letters, digits, ".", "_" and "-" becomes "_".
A file of that name is never overwritten: that program is not saved. One line per port says
where its program went, or on stderr why it did not; ports that do not answer are skipped and
named on stderr, and an odd byte count is pointed out there.

Exit status 0 when the program of every calculator that answered was saved, 5 when none
answered, otherwise that of the first port that failed: 4 or 5 for the port or the
calculator, 3 for a file that could not be made. DIR must be a folder that exists and takes
new files (exit 3, before any port is asked).

  --dir DIR     where the files go (default: the current folder)
  --port PORT   one more port to ask, also one the system does not list (a pseudo-terminal);
                may be given more than once
)TXT";

const char* const Diff =
    R"TXT(Usage: korvu diff A.kvu B.kvu
       korvu diff --port PORT [--baud RATE] [--flow MODE] [--trace] FILE.kvu

Compares two programs step by step: two files, or with --port a file and the program the
calculator holds now (Connect, then Read). Each step that differs is printed in the listing's
form with both sides, the first file's on the left:

  02:  80          FF  |  80          00

A step one side lacks reads "(no step)": programs of different lengths differ. A summary line
follows. Exit status 0 when the programs are equal, 6 when they differ; a listing in place of
a program is refused (exit 7). One of the files may be "-", standard input.
)TXT";

const char* const Doctor = R"TXT(Usage: korvu doctor [--port PORT]...

Looks at each PORT given, or without one at the port KORVU_PORT or the commander's
terminal.ini names, or else at every serial port the system lists, and prints what stands in
the way of using it:

  device     the device it names, its owner, group and mode, and whether this user may open it
  lock file  the port's lock file and the process it names, running or ended
  held by    other processes that have the device open, where this user can see them
  by-id      the stable names of the adapter under /dev/serial/by-id
  brltty     whether the braille display service runs (it takes CH340 and CP210x adapters)

Then it opens the port (no byte is sent) and, where that fails, says why and what to do:
"sudo adduser USER dialout" and logging in again, the command that removes a lock file left
by an ended program, the program that holds the port, how to stop brltty. Exit status 0 when
every port opens, 4 when one does not (or none is there).

  --port PORT   a port to look at; may be given more than once
  -h, --help    this text
)TXT";

const char* const List = R"TXT(Usage: korvu list FILE.kvu

Prints the program, one line per step:

  NN:  CC  MNEMON  AA

NN the step number (decimal, from 0), CC the code in hex, the code's mnemonic (blank where the
code has none), AA the operand in hex. A program of odd length ends with a lone code byte,
listed with "--" as its operand. "korvu asm" turns a listing back into the same bytes.
Files of more than 200 bytes are refused (exit 7). FILE.kvu "-" is standard input.

  -h, --help   this text
)TXT";

const char* const Asm = R"TXT(Usage: korvu asm SOURCE.txt -o FILE.kvu

Assembles SOURCE.txt into the program file FILE.kvu. One step per line:

  [NN:]  CODE  [MNEMONIC]  OPERAND   [; comment]

  NN:        an optional step label (decimal digits and a colon), for the reader; skipped
  CODE       two hex digits (00 to FF, any case) are the code itself; any other word is a
             mnemonic, case-sensitive as the calculator names them ("STO", "e^X", "1/X").
             The digit mnemonics are single characters: "5" is code 35 while "05" is code 05
             ("."). "NOP" is code 00; code 4F, also named NOP, is written as 4F.
  MNEMONIC   only after a hex code, as listings show it; it must be that code's name
  OPERAND    two hex digits, or "--" for a lone code byte that ends an odd-length program
  ;          starts a comment; blank lines are ignored

At most 100 steps. Each error is reported as SOURCE.txt:LINE:COLUMN: message (the column
counts bytes) and nothing is written (exit 7). A source without steps gives an empty program,
with a notice on stderr. The output of "korvu list" assembles back to exactly the same bytes.
SOURCE.txt "-" is standard input, FILE.kvu "-" standard output.

  -o, --output FILE.kvu   where the program goes (required)
  -h, --help              this text
)TXT";

const char* const Help = R"TXT(Usage: korvu help [COMMAND]

Describes COMMAND, or without one korvu itself.

  -h, --help   this text
)TXT";

QString portOptions(const char* portText) {
    return QString::fromUtf8(PortOption)
               .replace(QStringLiteral(" (required\n"), QString::fromUtf8(portText)) +
           QString::fromUtf8(LineOptions);
}

} // namespace

QString MainHelp() {
    return QString::fromUtf8(Main);
}

QString CommandHelp(const QString& command) {
    if (command == u"ports")
        return QString::fromUtf8(Ports);
    if (command == u"find")
        return QString::fromUtf8(Find) + QStringLiteral("\nLine options:\n") +
               QString::fromUtf8(LineOptions);
    if (command == u"read")
        return QString::fromUtf8(Read) + portOptions(" (required\n");
    if (command == u"write")
        return QString::fromUtf8(Write) + portOptions(" (required\n");
    if (command == u"backup")
        return QString::fromUtf8(Backup) + QStringLiteral("\nLine options:\n") +
               QString::fromUtf8(LineOptions);
    if (command == u"diff")
        return QString::fromUtf8(Diff) +
               portOptions(
                   "\n                 of the calculator whose program is compared (needed\n");
    if (command == u"doctor")
        return QString::fromUtf8(Doctor);
    if (command == u"list")
        return QString::fromUtf8(List);
    if (command == u"asm")
        return QString::fromUtf8(Asm);
    if (command == u"help")
        return QString::fromUtf8(Help);
    return {};
}

QStringList CommandNames() {
    return {"ports", "find", "read", "write", "diff", "backup", "doctor", "list", "asm", "help"};
}
