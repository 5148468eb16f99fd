#pragma once

#include <QPlainTextEdit>

class QCompleter;

// The text of a listing, in a fixed-width face, with the calculator's mnemonics offered while a
// word is typed: "st" offers STO. The offer takes Return, Enter and Tab while it is open; Escape
// closes it.
class ListingEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ListingEdit(QWidget* parent = nullptr);

    QCompleter* Completer() const { return m_completer; }

signals:
    // Ctrl+Return: the text is to be taken.
    void takeAsked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The word from its start up to the cursor.
    QString wordBeforeCursor() const;
    void insertCompletion(const QString& name);

    QCompleter* m_completer = nullptr;
};
