#include "app/ListingPrint.h"

#include "app/BusyCursor.h"
#include "app/TestHook.h"
#include "program/Exception.h"
#include "program/Listing.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>

namespace {

TestHook<void(QPrintDialog&)>& printHook() {
    static TestHook<void(QPrintDialog&)> h("TPrintDialog::SetHook");
    return h;
}

} // namespace

QString ListingPage(const PrintedProgram& page) {
    QString text;
    if (!page.source.isEmpty())
        text += QStringLiteral("Program: %1\n").arg(page.source);
    text += QStringLiteral("Printed: %1\n")
                .arg(page.printedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    text += QStringLiteral("Steps: %1\n\n").arg(page.program.size() / 2);
    return text + QString::fromLatin1(ListingOf(page.program));
}

void PrintText(QPagedPaintDevice& device, const QString& text, const QString& target) {
    QPainter painter;
    if (!painter.begin(&device))
        throw Exception(QStringLiteral("Drucken auf %1 nicht möglich").arg(target));
    QTextDocument document;
    // Laid out for the device's resolution, so that the face keeps its size on paper.
    document.documentLayout()->setPaintDevice(&device);
    QFont face = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    face.setPointSize(10);
    document.setDefaultFont(face);
    document.setPlainText(text);
    const QRectF page(QPointF(0, 0),
                      device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    document.setPageSize(page.size());
    for (int index = 0; index < document.pageCount(); ++index) {
        if (index > 0)
            device.newPage();
        painter.save();
        painter.translate(0, -page.height() * index);
        document.drawContents(&painter, page.translated(0, page.height() * index));
        painter.restore();
    }
    painter.end();
}

void PrintText(QPrinter& printer, const QString& text) {
    PrintText(printer, text, printer.printerName());
}

QByteArray PdfOf(const QString& text, const QString& title) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QCoreApplication::applicationName());
        PrintText(writer, text, QStringLiteral("PDF"));
    }
    return pdf.data();
}

void TPrintDialog::SetHook(Hook h) {
    printHook().set(std::move(h));
}

bool TPrintDialog::Execute(QPrinter& printer, QWidget* parent) {
    const AskingCursor pointer;
    QPrintDialog dialog(&printer, parent);
    // Qt's own print to a file opens the chosen name itself, before anything is drawn: a pipe
    // there would hold the window, a link that points nowhere would make its target. PDFs are
    // saved by the window's own "Als PDF speichern...".
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (Hook answer = printHook().take())
        QTimer::singleShot(0, &dialog, [&dialog, answer] { answer(dialog); });
    return dialog.exec() == QDialog::Accepted;
}
