#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

// Colours a listing as the assembler reads it: step labels, names, codes, mnemonics, operands
// and comments each in their own colour; words it cannot place stay plain.
class ListingHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    enum class Part { Label, Name, Code, Mnemonic, Operand, Comment };

    explicit ListingHighlighter(QTextDocument* document);

    // The format each part is drawn in.
    static QTextCharFormat FormatOf(Part part);

protected:
    void highlightBlock(const QString& text) override;
};
