/*
 * Turns a notice into its German text, a hint on what to do next where there is one, and a message
 * box that shows both. Texts are chosen by switches over the notice, and a notice without a text
 * or hint gives an empty string. The second half words the outcome of a transfer: it takes a
 * program as two bytes per step, counts the steps, and finds the first one where two programs
 * differ. Nothing is kept between calls.
 */
#include "app/NoticeTexts.h"

#include "app/MessageBoxes.h"

#include <QStringList>

namespace {

// A box names this many steps at most; a longer list ends in "...".
constexpr qsizetype ListedSteps = 12;

QString stepList(const QList<int>& steps) {
    QStringList numbers;
    for (qsizetype i = 0; i < steps.size() && i < ListedSteps; ++i)
        numbers << QString::number(steps[i]);
    QString text = numbers.join(QStringLiteral(", "));
    // Exactly 12 steps are listed without dots; with 13, the first twelve numbers are followed by
    // ", ...".
    if (steps.size() > ListedSteps)
        text += QStringLiteral(", ...");
    return text;
}

} // namespace

QString NoticeText(Notice notice, const QList<int>& steps) {
    switch (notice) {
    case Notice::NoAnswer:
        return QStringLiteral("Korvu antwortet nicht!");
    case Notice::Echo:
        return QStringLiteral("Die Leitung sendet zurück, was sie bekommt: kein Korvu (ein "
                              "Loopback-Stecker oder ein Adapter mit Echo?)");
    case Notice::NotText:
        return QStringLiteral("Die Antwort ist kein Text eines Korvu (stimmt die Baudrate?)");
    case Notice::Chatter:
        return QStringLiteral("Die Leitung sendet ungefragt: kein Korvu (ein GPS, ein Modem?)");
    case Notice::NoData:
        return QStringLiteral("Keine Daten empfangen!");
    case Notice::LateReply:
        return QStringLiteral("Die Antwort kam zu spät und wurde nicht übernommen: das Programm "
                              "bleibt. Connect und Read holen sie neu.");
    case Notice::TooLarge:
        return QStringLiteral("Datensatz zu groß");
    // The one notice whose text uses steps; the other cases ignore the argument.
    case Notice::XonXoffInProgram:
        return QStringLiteral("Bytes 11 und 13 gehen bei Flow control Software verloren "
                              "(Schritt %1). Bitte None oder Hardware wählen!")
            .arg(stepList(steps));
    case Notice::XonXoffLostOnRead:
        return QStringLiteral("Bei Flow control Software können Bytes 11 und 13 nicht "
                              "ankommen!");
    case Notice::NoProgramInText:
        return QStringLiteral("Kein Programm im Text.");
    case Notice::OneFileOnly:
        return QStringLiteral("Bitte nur eine Datei ablegen");
    case Notice::NoPrinter:
        return QStringLiteral("Es ist kein Drucker eingerichtet.");
    }
    // Reached only for a value without a case above. With no default label in the switch, a
    // compiler can warn when a new notice has no text.
    return QString();
}

QString NoticeDetails(Notice notice) {
    // Where the journal shows what went over the line, as its menu entry says.
    const QString journal =
        QStringLiteral("Was über die Leitung ging, zeigt das Leitungsprotokoll (Strg+L).");
    switch (notice) {
    case Notice::NoAnswer:
        return QStringLiteral("Ist der Korvu eingeschaltet und das Kabel an diesem Port "
                              "gesteckt? Stimmt die Baudrate (Settings)? ") +
               journal;
    case Notice::NoData:
        return QStringLiteral("Ist der Korvu noch eingeschaltet und das Kabel gesteckt? "
                              "Stimmt die Baudrate (Settings)? ") +
               journal;
    case Notice::NoPrinter:
        return QStringLiteral("\"Als PDF speichern...\" im Menü der Programmschritte "
                              "(rechte Maustaste) legt das Listing als PDF-Datei ab, die sich "
                              "auch später drucken lässt.");
    default:
        return QString();
    }
}

void ShowNoticeBox(Notice notice, const QList<int>& steps) {
    ShowBox(BoxKind::Notice, QStringLiteral("Error"), NoticeText(notice, steps),
            NoticeDetails(notice));
}

namespace {

// The step's bytes as the grid shows them, or what stands in for a step one side lacks.
QString stepBytes(const QByteArray& program, qsizetype step) {
    // mid() cuts at the end of the data: of 3 bytes, step 1 gives the single last byte and step 2
    // gives nothing.
    const QByteArray bytes = program.mid(2 * step, 2);
    if (bytes.isEmpty())
        return QStringLiteral("nichts");
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

QString StepsText(const QString& what, const QByteArray& program) {
    // Rounds up, so an odd last byte counts as a step: 3 bytes are 2 steps, 4 bytes are 2 as well.
    const qsizetype steps = (program.size() + 1) / 2;
    return steps == 1 ? QStringLiteral("%1: 1 Schritt").arg(what)
                      : QStringLiteral("%1: %2 Schritte").arg(what).arg(steps);
}

QString CheckFailedText(const QByteArray& written, const QByteArray& readBack) {
    // Goes by the longer of the two, so that a program cut short on either side is found as a
    // difference.
    const qsizetype steps = (qMax(written.size(), readBack.size()) + 1) / 2;
    for (qsizetype step = 0; step < steps; ++step) {
        // Past the end of one side its part is empty and so differs: with 4 bytes written and 2
        // read back, step 1 is reported with "nichts" as read. Steps count from 0.
        if (written.mid(2 * step, 2) != readBack.mid(2 * step, 2))
            return QStringLiteral("Prüfung fehlgeschlagen: Schritt %1 geschrieben %2, gelesen %3")
                .arg(step)
                .arg(stepBytes(written, step), stepBytes(readBack, step));
    }
    return {};
}
