#pragma once

#include <QPlainTextEdit>

class QCompleter;

// The text of a listing, in a fixed-width face, with the calculator's mnemonics offered while a
// word is typed: "st" offers STO. The offer takes Return, Enter and Tab while it is open; Escape
// closes it. A paste, a drop or a key that would make the text larger than a listing ever is
// refused whole.
class ListingEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    // 100 steps with a comment line, a name and a blank line each are some 400 lines and 12 KiB;
    // the limits leave room for long comments and keep every check of the text short.
    static constexpr qsizetype MaxBytes = 64 * 1024; // as UTF-8
    static constexpr int MaxLines = 2000;

    explicit ListingEdit(QWidget* parent = nullptr);

    QCompleter* Completer() const { return m_completer; }

signals:
    // Ctrl+Return: the text is to be taken.
    void takeAsked();
    // A change was refused: the text would have passed a limit.
    void tooLarge();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The word from its start up to the cursor.
    QString wordBeforeCursor() const;
    void insertCompletion(const QString& name);
    // Whether the text stays within the limits with the selection replaced by this.
    bool takes(const QString& inserted) const;

    QCompleter* m_completer = nullptr;
};
