#pragma once

// The tool's own notices: not failures, but what the user is to know about a reply, a program or
// a setting. The window words each one in its German text; the console judges them by kind.
enum class Notice {
    NoAnswer,          // Connect: nothing arrived
    Echo,              // Connect: the line sends back what it gets, no calculator
    NotText,           // Connect: the reply is no text, as at a wrong baud rate
    Chatter,           // the line sends without being asked, no calculator
    NoData,            // Read: nothing arrived
    LateReply,         // Read: the reply began only after the wait; the program stays
    TooLarge,          // a program of more than 200 bytes
    XonXoffInProgram,  // Write under Software flow: the program holds XON/XOFF bytes
    XonXoffLostOnRead, // Read under Software flow: such bytes cannot have arrived
    NoProgramInText,   // a pasted or dropped text holds no step
    OneFileOnly,       // more than one file dropped on the window at once
    NoPrinter,         // Print: the system has no printer set up
};
