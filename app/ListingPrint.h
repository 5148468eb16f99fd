#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrintDialog;
class QPrinter;
class QWidget;

// What a printed program page shows.
struct PrintedProgram {
    QString source; // where the program came from; empty when that is not known
    QDateTime printedAt;
    QByteArray program;
};

// The page as plain text: the source, the date and time, the step count, then the listing
// (step, code, mnemonic, operand) as korvu lists it.
QString ListingPage(const PrintedProgram& page);

// Draws the text in a fixed-pitch face, over as many pages as it needs. Throws Exception when
// the device cannot be started; target names it for the message.
void PrintText(QPagedPaintDevice& device, const QString& text, const QString& target);

// Prints the text on the printer the print dialog chose.
void PrintText(QPrinter& printer, const QString& text);

// The text as a PDF document, drawn in memory: the caller saves it as the window saves its files
// (plain files only, the old one kept until the new one is whole).
QByteArray PdfOf(const QString& text, const QString& title);

// The print dialog, with the printers of the system; it offers no print to a file.
class TPrintDialog {
public:
    // Modal; true when the user chose to print, with the choices in the printer.
    static bool Execute(QPrinter& printer, QWidget* parent);

    // Lets tests answer the dialog like a person: the hook runs once the dialog is shown and
    // sets its choices and accepts, or rejects.
    using Hook = std::function<void(QPrintDialog&)>;
    static void SetHook(Hook hook);
};
