#pragma once

// Where a new program in the window comes from.
enum class ProgramOrigin {
    Calculator, // Read
    File,       // Load, a dropped program file
    Cleared,    // Clear
    Text,       // a listing: pasted, dropped or edited
};
