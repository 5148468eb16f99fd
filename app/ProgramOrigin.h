#pragma once

// Where a new program in the window came from. A program from the calculator, a file or Clear can
// be had again from there; one made from text exists nowhere else until it is saved or written.
enum class ProgramOrigin {
    Calculator, // Read
    File,       // Load, a dropped program file, the file named at start
    Cleared,    // Clear
    Text,       // a paste, a dropped listing, the program editor
};
