#pragma once

// What korvu's exit status tells a script. The values are part of the command line's contract
// and appear in "korvu --help".
enum class ExitCode : int {
    Ok = 0,
    Failure = 1,         // an unexpected failure
    Usage = 2,           // bad arguments
    FileError = 3,       // a file could not be read or written
    PortError = 4,       // the serial port could not be opened or failed
    CalculatorError = 5, // the calculator was silent, sent nothing or sent too much
    VerifyMismatch = 6,  // the program read back differs from the one written
    CheckFindings = 6,   // check found something amiss in a program
    BadProgram = 7,      // an assembler source with errors, or a program of more than 200 bytes
};
