#include "program/MnemonicGuess.h"

#include "program/MnemonicTable.h"

#include <algorithm>

namespace {

// Words longer than any name are no slip of one.
constexpr qsizetype LongestWord = 16;
// No name is longer than this.
constexpr qsizetype LongestName = 6;

// Edits to turn a into b, each an insertion, deletion, change or swap of neighbours.
int slips(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = a.size(), m = b.size();
    Q_ASSERT(n <= LongestWord && m <= LongestName);
    int d[LongestWord + 1][LongestName + 1];
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

// Every name once, with its upper-case form, made once: a text with many unknown words asks for
// each of them.
struct FoldedName {
    QString name;
    QByteArray folded;
};
const QList<FoldedName>& foldedNames() {
    static const QList<FoldedName> names = [] {
        QList<FoldedName> list;
        for (const QString& name : MnemonicNames())
            list.append({name, name.toLatin1().toUpper()});
        return list;
    }();
    return names;
}

} // namespace

QStringList MnemonicsMeant(const QByteArray& word) {
    if (word.isEmpty() || word.size() > LongestWord)
        return {};
    const QByteArray folded = word.toUpper();
    const QList<FoldedName>& names = foldedNames();
    for (const FoldedName& name : names) {
        if (name.folded == folded)
            return {name.name};
    }
    const int allowed = word.size() > 4 ? 2 : 1;
    int best = allowed + 1;
    QStringList guesses;
    for (const FoldedName& name : names) {
        if (name.folded.size() < 2)
            continue;
        const int distance = slips(folded, name.folded);
        // A slip leaves something of the word: "X" is no slip of "CX".
        if (distance > allowed || distance > best || distance >= word.size())
            continue;
        if (distance < best) {
            best = distance;
            guesses.clear();
        }
        guesses << name.name;
    }
    return guesses;
}

QString MeantText(const QStringList& guesses) {
    if (guesses.size() <= 1)
        return guesses.value(0);
    return guesses.mid(0, guesses.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           guesses.last();
}
