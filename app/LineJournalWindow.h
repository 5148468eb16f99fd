#pragma once

#include "link/LineJournal.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class TFileDialog;

// The window "Leitungsprotokoll": the journal of the line, newest line last, beside the main
// window and not modal. While it is shown it follows the line a few times a second; hidden, it
// asks the journal for nothing.
class LineJournalWindow : public QWidget {
    Q_OBJECT
public:
    // Runs a reaction the way the main window runs its own (held while a link command waits).
    using React = std::function<void(const std::function<void()>&)>;

    LineJournalWindow(LineJournal& journal, React react, QWidget* parent);
    ~LineJournalWindow() override;

    QPlainTextEdit* Lines = nullptr;
    QPushButton* CopyButton = nullptr;  // "Kopieren"
    QPushButton* SaveButton = nullptr;  // "Speichern unter..."
    QPushButton* ClearButton = nullptr; // "Leeren"

    // The window keeps the size it has, instead of widening to its first lines.
    void KeepSize() { m_fitted = true; }

    // Every line kept to the clipboard.
    void CopyLines();
    // Every line kept to a text file the user chooses.
    void SaveLinesAs();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Brings the view up to the journal: new lines are added below, unless the journal no
    // longer reaches back to what is shown, which is then replaced.
    void follow();
    void showAll();
    // The lines in place of what was shown, the newest in view.
    void showOnly(const QStringList& lines);
    // The view keeps no more than the journal does.
    void dropOldLines();
    void fitWidth();

    LineJournal& m_journal;
    React m_react;
    std::unique_ptr<TFileDialog> m_saveDialog;
    QTimer m_follow;
    LineJournal::Mark m_shown = 0;
    bool m_fitted = false;
    bool m_atNewest = true;
};
