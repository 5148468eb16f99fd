/*
 * Builds a fresh modal dialog from the object's fields on each Execute and writes FileName back
 * only after acceptance. A cancelled dialog therefore keeps the earlier name, which the next
 * Execute preselects. SetHook and Execute share one function-local hook.
 */
#include "app/TFileDialog.h"

#include "app/BusyCursor.h"
#include "app/TestHook.h"

#include <QFileDialog>
#include <QTimer>

namespace {

TestHook<void(QFileDialog&)>& fileDialogHook() {
    static TestHook<void(QFileDialog&)> h("TFileDialog::SetHook");
    return h;
}

// "Programmdateien | *.kvu" is one entry: its description, then its pattern.
QString toQtFilter(const QString& filter) {
    // Splits at the first bar only: "Programmdateien | *.kvu" becomes "Programmdateien (*.kvu)".
    const qsizetype bar = filter.indexOf(u'|');
    if (bar < 0)
        return filter;
    return QStringLiteral("%1 (%2)").arg(filter.left(bar).trimmed(), filter.mid(bar + 1).trimmed());
}

} // namespace

void TFileDialog::SetHook(Hook h) {
    fileDialogHook().set(std::move(h));
}

bool TFileDialog::Execute(QWidget* parent) {
    const AskingCursor pointer;
    QFileDialog dialog(parent);
    dialog.setNameFilter(toQtFilter(Filter));
    // A typed name need not exist (Load then reports it), and Save replaces without a question.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(m_kind == SaveKind ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    // Must be queued before exec(), which blocks: the zero timer fires inside the dialog's own
    // event loop. With the dialog as context, the call is dropped once the dialog is destroyed.
    if (Hook answer = fileDialogHook().take())
        QTimer::singleShot(0, &dialog, [&dialog, answer] { answer(dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    FileName = chosen.first();
    return true;
}
