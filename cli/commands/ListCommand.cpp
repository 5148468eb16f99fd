/*
 * Loads a program file, turns its bytes into a listing and writes that to standard output, with
 * jump targets named on request. The data takes one path: FileArgument picks the file,
 * LoadProgramNotListing reads it, ListingOf makes the text, and NamedJumps may rewrite that text.
 */
#include "cli/CommandFiles.h"
#include "cli/CommandOptions.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"
#include "program/Listing.h"
#include "program/ListingText.h"

namespace {

// The same rule serves the lookup in run, the accepted options and the usage form, so the three
// cannot drift apart in spelling.
constexpr OptionRule LabelsOption{"labels"};

ExitCode run(const QString&, const Arguments& arguments) {
    // The whole listing is built before a byte is written, so a file refused while loading leaves
    // standard output empty.
    const QByteArray listing = ListingOf(LoadProgramNotListing(FileArgument(arguments, 0)));
    // NamedJumps works on the finished listing and not on the program, so both forms start from
    // the same text.
    WriteOut(arguments.isSet(LabelsOption.name) ? NamedJumps(listing) : listing);
    return ExitCode::Ok;
}

constexpr CommandArgument File{"FILE.kvu", "file", "the program file; \"-\" is standard input"};

const char* const Help = R"TXT(
Prints the program, one line per step:

  NN:  CC  MNEMON  AA

NN the step number (decimal, from 0), CC the code in hex, the code's mnemonic (blank where the
code has none), AA the operand in hex. A program of odd length ends with a lone code byte,
listed with "--" as its operand. "korvu asm" turns a listing back into the same bytes.
Files of more than 200 bytes, and a listing in place of a program, are refused (exit 7).
FILE.kvu "-" is standard input.

With --labels every step a GOTO or GOSUB goes to is named on a line of its own before it
("s03:" for step 3) and the jumps give that name, so that steps can be inserted and removed
without breaking a jump; the listing still assembles to the same bytes:

  s01:
  01:  08  RCL     01
  ...
  05:  0A  GOTO    s01

  --labels     name the steps that jumps go to
  -h, --help   this text
)TXT";

} // namespace

extern const KorvuCommand ListCommand{
    .name = "list",
    .options = {LabelsOption},
    .arguments = {File},
    .fewest = 1,
    .usage = {{Optional(LabelsOption), ArgumentAt(0)}},
    .listed = {{"list [--labels] FILE.kvu", "print a program, one step per line"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
