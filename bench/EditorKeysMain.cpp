// korvu-bench-editor: what one keystroke costs in "Programm bearbeiten". A 100-step listing with
// a comment on every step and a comment line above every tenth is opened in the real editor,
// offscreen; characters are typed into lines across the text, and each keystroke is timed from
// the key to the end of its checking and highlighting (the editor does both before the key
// returns). The goal is 20 ms a keystroke; the median, the 95th percentile and the worst are
// printed, and the exit status is 1 when the 95th percentile misses the goal.
//   korvu-bench-editor [--keys N]

#include "app/ListingEdit.h"
#include "app/ProgramEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStringList>
#include <QTextBlock>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalMs = 20.0;

QString commentedListing() {
    QString text;
    for (int step = 0; step < 100; ++step) {
        if (step % 10 == 0)
            text += QStringLiteral("; part %1 of the program, steps %2 to %3\n")
                        .arg(step / 10 + 1)
                        .arg(step)
                        .arg(step + 9);
        const bool jump = step % 7 == 6;
        text += QStringLiteral("%1:  %2  ; step %3, what it is for\n")
                    .arg(step, 2, 10, QChar(u'0'))
                    .arg(jump ? QStringLiteral("GOTO %1").arg(step / 2, 2, 16, QChar(u'0'))
                              : QStringLiteral("RCL 01"))
                    .arg(step);
    }
    return text;
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[size_t(share * double(values.size() - 1))];
}

// Types keys into lines across the text, each key then taken back; prints the figures and
// returns whether the 95th percentile meets the goal and every key reached the text.
bool measure(const char* what, const QString& text, int keys) {
    ProgramEditor editor(text, QString());
    editor.show();
    std::vector<double> ms;
    QElapsedTimer clock;
    const QString start = editor.Text();
    int changed = 0;
    for (int key = 0; key < keys; ++key) {
        // A comment typed at the end of a line somewhere in the text, then taken back.
        const int line = (key / 2 * 37) % editor.Edit->document()->blockCount();
        QTextCursor cursor(editor.Edit->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor.Edit->setTextCursor(cursor);
        const bool typing = key % 2 == 0;
        QKeyEvent press(QEvent::KeyPress, typing ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        typing ? QStringLiteral("x") : QString());
        const QString before = editor.Text();
        clock.start();
        QApplication::sendEvent(editor.Edit, &press);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        changed += editor.Text() != before ? 1 : 0;
    }
    const double median = percentile(ms, 0.5), p95 = percentile(ms, 0.95),
                 worst = *std::max_element(ms.begin(), ms.end());
    std::printf("editor keystroke, %s (%d lines, %lld bytes), %d keys (%d changed the text): "
                "median %.2f ms, 95%% %.2f ms, worst %.2f ms (goal %.0f ms)\n",
                what, editor.Edit->document()->blockCount(), qlonglong(text.toUtf8().size()), keys,
                changed, median, p95, worst, GoalMs);
    // Every key must have reached the text, or the figures measure nothing.
    return p95 <= GoalMs && changed == keys && editor.Text() == start;
}

// As much text as the editor takes: 2000 lines, each a fault with a comment.
QString faultyTextAtTheLimits() {
    QString line = QStringLiteral("FOO 00 ; not a step at all, x");
    return line.append(u'\n').repeated(ListingEdit::MaxLines - 1);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int keys = 400;
    const QStringList arguments = app.arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--keys")); at > 0)
        keys = std::max(2, arguments.value(at + 1).toInt());
    const bool listing = measure("100 steps with comments", commentedListing(), keys);
    // Not the goal's case: what the limits let through at most.
    measure("at the limits, every line a fault", faultyTextAtTheLimits(), std::min(keys, 40));
    return listing ? 0 : 1;
}
