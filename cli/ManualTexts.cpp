/*
 * Puts together the text of a manual topic when it is asked for, from fixed raw strings and, for
 * some topics, parts produced by other functions of the program. The code table, the sample
 * listings and the lists of commands follow a change in those functions, while the prose around
 * them has to be kept in step by hand. ManualText chooses the pieces by topic, and indented shifts
 * the generated table and listing into the layout of the fixed text.
 */
#include "cli/ManualTexts.h"

#include "cli/CodeTable.h"
#include "cli/HelpTexts.h"
#include "cli/KorvuCommand.h"
#include "program/Listing.h"

#include <QList>

namespace {

// This text goes through QString::arg: %1 becomes the listing of the Fahrenheit bytes and %2 the
// example with named steps. A percent sign followed by a digit elsewhere in the prose would be
// taken for another such place.
const char* const Formats =
    R"TXT(A program file (FILE.kvu) holds the calculator's program bytes and nothing else, as Read
receives them and Write sends them: two bytes a step, the code and its operand, at most 200
bytes (100 steps). There is no header, no checksum and no line ending; the commander's Save and
Load write and read the same files.

A listing is the same program as text, one step a line, as "korvu list" prints it and as
"korvu asm" reads it (see those commands for each column). The converter to Fahrenheit among
the examples, nine steps, lists as:

%1
The step numbers are only for the reader: asm skips them, and so steps may be inserted or
removed in a listing without renumbering the rest. Comments after ";" and blank lines are
ignored, so a source may explain itself, and an operand of 00 may be left out:

  ; degrees Celsius in X to Fahrenheit
  ENTER
  1           ; X * 1.8 + 32
  .
  8
  *
  3
  2
  +
  HALT

A step may have a name, "name:" before it or on the line above, and GOTO and GOSUB may jump to
the name in place of the step's number (operands are hex, step labels decimal, and a number
goes on pointing to the same place when a step is inserted before it; a name moves with its
step). "korvu list --labels" names every step a jump goes to:

%2
"korvu asm" describes each column and each error; "korvu check" finds jumps beyond the last
step, codes without a mnemonic and a lone last byte.

A listing given where a program file is expected (write, diff) is refused with exit status 7:
assemble it first. Listings are plain UTF-8 text; program files are bytes and do not survive
being opened and saved in a text editor.
)TXT";

// Only the heading of the topic: the table is appended to it, so the empty line at the end is what
// separates the two.
const char* const Codes =
    R"TXT(The codes the calculator names, as "korvu codes" prints them, listings show them and
"korvu asm" reads them. Mnemonics are case-sensitive; codes not listed have no mnemonic and
are written in hex.

)TXT";

// The variables that name ports, each filled anew as its list of commands grows.
const char* const KorvuPort = R"TXT(      The port for %1 when --port is not given: a name from
      "korvu ports" or a device path. It comes before the port the commander keeps.
)TXT";

const char* const KorvuSkip =
    R"TXT(      Ports that %1 leave out, separated by ":", as --skip would:
      names from "korvu ports" or device paths, such as a modem or a device that must not
      get the byte AA (KORVU_SKIP=ttyS0:/dev/serial/by-id/usb-...).
)TXT";

// The environment's lines are at most this long, and their text is indented so.
constexpr qsizetype EnvironmentWidth = 91;
// The six spaces match those typed by hand before the descriptions in Environment, so that
// refilled and fixed entries line up.
const QString Indent(6, u' ');

// Appended after the two refilled entries without being wrapped again, so its line breaks are
// final, as are the two spaces before a name and the six before a description.
const char* const Environment = R"TXT(  XDG_CONFIG_HOME
      Where the commander keeps its settings: $XDG_CONFIG_HOME/korvu-commander/terminal.ini,
      whose port korvu takes when neither --port nor KORVU_PORT names one. Unset, empty or
      not an absolute path, it is $HOME/.config.
  HOME
      The home folder, for ~/.config when XDG_CONFIG_HOME is not set; where HOME is unset,
      the one the user database names.
)TXT";

const char* const Files = R"TXT(  ~/.config/korvu-commander/terminal.ini
      The commander's port settings (section ComPort, keys ComPort, BaudRate and
      FlowControl). korvu takes only the port from it, when neither --port nor KORVU_PORT
      names one, and only from a folder that is the user's and that nobody else may write;
      it never writes the file.
  /run/lock/LCK..NAME
      The lock file of the device /dev/NAME while a program has it open, named after the
      device a port's name leads to. It is judged before a port is opened: one that names a
      running process keeps the port for it, one that an ended program left behind is taken
      over where the user may remove it, and anything else under that name (a pipe, a link,
      a large file) is refused. "korvu doctor" names what it finds. korvu then makes the
      lock in one step that fails where a file has appeared meanwhile, holding its process
      id in ten characters, and removes it when the port closes.
  /usr/share/doc/korvu-commander/examples/
      Example program files.
)TXT";

const char* const Examples = R"TXT(Find the calculator, then read its program and look at it:

  korvu find
  korvu read --port /dev/ttyUSB0 -o saved.kvu
  korvu list saved.kvu

Keep the port in the environment, write a program and read it back to check it:

  export KORVU_PORT=/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0
  korvu write --verify program.kvu

Edit a program as text and put it back:

  korvu list saved.kvu > program.txt
  editor program.txt
  korvu asm program.txt -o program.kvu
  korvu diff saved.kvu program.kvu

Check that the calculator still holds what the file holds, in a script:

  if korvu diff --port /dev/ttyUSB0 program.kvu; then echo unchanged; fi

Give a class's calculators, on a hub of USB adapters, the same program and check each, then
keep a copy of what every one of them holds at the end of the lesson:

  korvu write --verify --port /dev/ttyUSB0 --port /dev/ttyUSB1 program.kvu
  korvu backup --dir lesson-12

Find out why a port cannot be opened:

  korvu doctor --port /dev/ttyUSB0

Try it all without a calculator, on the simulator's pseudo-terminal:

  korvu-sim --link /tmp/korvu &
  korvu read --port /tmp/korvu -o - | korvu list -
)TXT";

// The converter to Fahrenheit of the examples: ENTER 1 . 8 * 3 2 + HALT.
const char Fahrenheit[] =
    "\x06\x00\x31\x00\x05\x00\x38\x00\x03\x00\x33\x00\x32\x00\x01\x00\x0E\x00";

// Puts two spaces before each line and ends it with a line break, also where the last one had
// none; empty text stays empty.
QString indented(const QByteArray& text) {
    QString result;
    for (const QByteArray& line : text.split('\n')) {
        // Text that ends with a line break gives an empty last piece when split, which would
        // otherwise add a line of two spaces. Blank lines within the text are dropped by the same
        // test.
        if (!line.isEmpty())
            result += QStringLiteral("  ") + QString::fromUtf8(line) + u'\n';
    }
    return result;
}

} // namespace

QString ManualText(const QString& topic) {
    if (topic == u"codes")
        return QString::fromUtf8(Codes) + indented(CodeTable().toUtf8());
    // The sample program contains zero bytes, so its length cannot come from a search for the
    // terminator: sizeof gives 19, and less the terminating zero that is 18 bytes, the nine steps
    // the prose speaks of. Both texts go into one arg call, which fills the places in a single
    // pass, so a percent sign within the listing is not taken for a place.
    if (topic == u"formats")
        return QString::fromUtf8(Formats).arg(
            indented(ListingOf(QByteArray(Fahrenheit, sizeof Fahrenheit - 1))),
            NamedStepsExample());
    // The command names go in before the refilling, so that the line breaks allow for their
    // length. The variable names stay outside it because they stand at two spaces, not at the six
    // of the descriptions.
    if (topic == u"environment")
        return QStringLiteral("  KORVU_PORT\n") +
               Refilled(Indent,
                        QString::fromUtf8(KorvuPort).arg(EnglishList(CommandsTakingKeptPort())),
                        EnvironmentWidth, Indent.size()) +
               QStringLiteral("  KORVU_SKIP\n") +
               Refilled(Indent,
                        QString::fromUtf8(KorvuSkip).arg(EnglishList(CommandsAskingEveryPort())),
                        EnvironmentWidth, Indent.size()) +
               QString::fromUtf8(Environment);
    if (topic == u"files")
        return QString::fromUtf8(Files);
    if (topic == u"examples")
        return QString::fromUtf8(Examples);
    // Topics are compared exactly, case included, so "Files" ends here too and gives a null
    // string.
    return {};
}
