#pragma once

#include "program/ProgramSize.h"
#include "storage/SafeFile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The one front door for program files: what a program file is, how it is loaded by its name and
// how it is saved. The window, korvu and the simulator each pass their own rules and tell the
// outcome in their own words; no caller reads or judges a program file on its own.
namespace ProgramFiles {

// What a caller takes from a file.
struct Rules {
    // A longer file is TooLarge.
    qint64 mostBytes = MaxProgramBytes;
    // How much of a file is read: a longer one still tells its size, the most the window and
    // korvu show of it, and is never read whole.
    qint64 readLimit = MaxProgramBytes;
    // The window takes plain files only; korvu and the simulator also pipes and devices.
    FileKinds kinds = FileKinds::AnyKind;
    // A program file that reads whole as a listing (every line a numbered step line as "korvu
    // list" writes it, a comment or blank) is refused, whatever its length: the calculator would
    // get the listing's text, not its steps.
    bool refuseListings = false;

    // The bytes a reader asks for: one beyond the read limit, to notice a file beyond it.
    qint64 bytesToRead() const { return readLimit + 1; }
};

enum class Outcome {
    Loaded,   // bytes hold the program
    Failed,   // error tells why the file could not be read
    TooLarge, // longer than the rules' mostBytes; size tells its length
    Listing,  // a listing's text, refused by the rules
};

struct Load {
    Outcome outcome = Outcome::Failed;
    QByteArray bytes; // the program; for the other outcomes whatever was read
    qint64 size = 0;  // the file's length; the count read where it has no fixed length
    SystemError error;
};

// Loads the program file of that name, the system's own bytes or a name as text, by the rules.
Load LoadProgram(const QByteArray& nativeName, const Rules& rules);
Load LoadProgram(const QString& name, const Rules& rules);
// Judges bytes read elsewhere (korvu's standard input, at most rules.bytesToRead()) as a program
// file's.
Load JudgeProgram(const FileContent& content, const Rules& rules);

// A text beside the programs, a listing or an assembler source: read by the same rules, its
// bytes as they are; only its length is judged.
Load LoadText(const QByteArray& nativeName, const Rules& rules);
Load LoadText(const QString& name, const Rules& rules);
Load JudgeText(const FileContent& content, const Rules& rules);

// Saves the program as the whole content of the file of that name; no cause when it is saved.
SystemError SaveProgram(const QByteArray& nativeName, const QByteArray& program,
                        FileKinds kinds = FileKinds::AnyKind);
SystemError SaveProgram(const QString& name, const QByteArray& program,
                        FileKinds kinds = FileKinds::AnyKind);
// A new file only: a name that is taken is refused (NameTaken) and left as it is.
SystemError SaveNewProgram(const QByteArray& nativeName, const QByteArray& program);

// Why a program cannot be saved under the name, told before it is had from the calculator: its
// folder is missing or takes no new file, or the name is a folder.
SystemError OutputRefusal(const QByteArray& nativeName);
// Why a folder cannot take new program files.
SystemError FolderRefusal(const QByteArray& folder);

// Every line that is not blank or a comment begins with a step number, and the whole reads back
// as steps.
bool IsListing(const QByteArray& content);

} // namespace ProgramFiles
