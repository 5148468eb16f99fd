/*
 * Prints the calculator's code table as UTF-8 and ends with Ok; the command uses no arguments,
 * files or port.
 */
#include "cli/CodeTable.h"
#include "cli/Console.h"
#include "cli/KorvuCommand.h"

namespace {

ExitCode run(const QString&, const Arguments&) {
    WriteOut(CodeTable().toUtf8());
    return ExitCode::Ok;
}

// The digit codes are hex 30 plus the digit: "5" is code 35, which is 53 in decimal.
const char* const Help = R"TXT(
Prints every code the calculator has a mnemonic for, one line each: the code in hex, the same
in decimal, and its mnemonic as listings show it and as "korvu asm" reads it. Mnemonics are
case-sensitive ("e^X"); the digits "0" to "9" are the codes 30 to 39. Codes 00 and 4F are both
named NOP: asm reads NOP as 00. Codes not listed have no mnemonic and are written in hex.

  -h, --help   this text
)TXT";

} // namespace

extern const KorvuCommand CodesCommand{
    .name = "codes",
    .options = {},
    .arguments = {},
    .usage = {{}},
    .listed = {{"codes", "every code with its mnemonic"}},
    .help = QString::fromUtf8(Help),
    .run = run,
};
