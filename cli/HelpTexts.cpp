#include "HelpTexts.h"

namespace {

const char* const Main = R"(Usage: korvu COMMAND [OPTIONS] [FILE]

The Korvu calculator from the command line: move programs over the serial line, list them,
assemble them from text. Transfers use the same bytes, waits and judgements as the commander.

Commands:
  ports                              the serial ports the system reports
  read  --port PORT -o FILE.kvu      read the calculator's program into a file
  write --port PORT FILE.kvu         write a program file into the calculator (--verify)
  list  FILE.kvu                     print a program, one step per line
  asm   SOURCE.txt -o FILE.kvu       assemble a listing into a program file

"korvu COMMAND --help" describes each command.

Exit status:
  0  success
  1  an unexpected failure
  2  usage error: unknown command or option, a missing or bad argument
  3  a file could not be read or written
  4  the serial port could not be opened or failed
  5  the calculator did not answer, sent no program or more than 200 bytes
  6  write --verify: the program read back differs from the one written
  7  an assembler source with errors, or a program file of more than 200 bytes

Messages go to stderr. On a terminal, transfers show their progress on stdout.
)";

const char* const PortOptions = R"(
Port options:
  --port PORT    the serial port: a name from "korvu ports" or a device path (required)
  --baud RATE    the line's rate: 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200,
                 38400, 56000, 57600, 115200, 128000, 153600, 230400, 250000, 256000,
                 460800, 500000, 512000, 600000, 750000, 921600, 1000000, 1500000,
                 2000000 or 3000000 (default 9600); 8 data bits, no parity, 1 stop bit
  --flow MODE    flow control: None, Hardware or Software (default None)
  -h, --help     this text
)";

const char* const Ports = R"(Usage: korvu ports

Prints the serial ports the system reports, one a line: the name to give to --port, then the
description and manufacturer where the system knows them.
)";

const char* const Read = R"(Usage: korvu read --port PORT [--baud RATE] [--flow MODE] -o FILE.kvu

Links with the calculator (Connect: the byte AA, then 1500 ms for its version text) and reads
its program (Read: "R", then 1000 ms for the program's bytes). Prints the version text, and
after a successful read stores the bytes unchanged in FILE.kvu and prints the step count.
A silent calculator, an empty answer and an answer of more than 200 bytes are errors (exit 5)
that leave FILE.kvu as it was.

  -o, --output FILE.kvu   where the program goes (required)
)";

const char* const Write =
    R"(Usage: korvu write --port PORT [--baud RATE] [--flow MODE] [--verify] FILE.kvu

Links with the calculator (Connect: the byte AA, then 1500 ms for its version text) and writes
the program of FILE.kvu into it (Write: "S", 1000 ms, then the program's bytes), then gives
the calculator 1000 ms to store it. A file of more than 200 bytes is refused (exit 7) before
the port is opened.

  --verify   then link again, read the program back and compare it byte for byte: each
             step that differs is listed ("step 02: expected 0E 00, got 0E FF") and the exit
             status is 6
)";

const char* const List = R"(Usage: korvu list FILE.kvu

Prints the program, one line per step:

  NN:  CC  MNEMON  AA

NN the step number (decimal, from 0), CC the code in hex, the code's mnemonic (blank where the
code has none), AA the operand in hex. A program of odd length ends with a lone code byte,
listed with "--" as its operand. "korvu asm" turns a listing back into the same bytes.
Files of more than 200 bytes are refused (exit 7).

  -h, --help   this text
)";

const char* const Asm = R"(Usage: korvu asm SOURCE.txt -o FILE.kvu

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
counts bytes) and nothing is written (exit 7). The output of "korvu list" assembles back to
exactly the same bytes.

  -o, --output FILE.kvu   where the program goes (required)
  -h, --help              this text
)";

} // namespace

QString MainHelp() {
    return QString::fromUtf8(Main);
}

QString CommandHelp(const QString& command) {
    if (command == u"ports")
        return QString::fromUtf8(Ports) + QStringLiteral("\n  -h, --help   this text\n");
    if (command == u"read")
        return QString::fromUtf8(Read) + QString::fromUtf8(PortOptions);
    if (command == u"write")
        return QString::fromUtf8(Write) + QString::fromUtf8(PortOptions);
    if (command == u"list")
        return QString::fromUtf8(List);
    if (command == u"asm")
        return QString::fromUtf8(Asm);
    return {};
}
