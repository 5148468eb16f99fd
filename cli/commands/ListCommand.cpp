#include "CommandFiles.h"
#include "CommandOptions.h"
#include "Console.h"
#include "KorvuCommand.h"
#include "Listing.h"

namespace {

ExitCode run(const QString&, const Arguments& arguments) {
    WriteOut(ListingOf(LoadProgramNotListing(FileArgument(arguments, 0))));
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

  -h, --help   this text
)TXT";

} // namespace

extern const KorvuCommand ListCommand{
    .name = "list",
    .options = {},
    .arguments = {File},
    .fewest = 1,
    .usage = {{ArgumentAt(0)}},
    .listed = {{"list FILE.kvu", "print a program, one step per line"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
