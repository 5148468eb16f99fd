#include "MnemonicGuess.h"

#include "MnemonicTable.h"

#include <algorithm>
#include <vector>

namespace {

// Edits to turn a into b, each an insertion, deletion, change or swap of neighbours.
int slips(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(size_t(n + 1), std::vector<int>(size_t(m + 1)));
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

// Words longer than any name are no slip of one.
constexpr qsizetype LongestWord = 16;

} // namespace

QStringList MnemonicsMeant(const QByteArray& word) {
    if (word.isEmpty() || word.size() > LongestWord)
        return {};
    const QByteArray folded = word.toUpper();
    const QStringList names = MnemonicNames();
    for (const QString& name : names) {
        if (name.toLatin1().toUpper() == folded)
            return {name};
    }
    const int allowed = word.size() > 4 ? 2 : 1;
    int best = allowed + 1;
    QStringList guesses;
    for (const QString& name : names) {
        if (name.size() < 2)
            continue;
        const int distance = slips(folded, name.toLatin1().toUpper());
        // A slip leaves something of the word: "X" is no slip of "CX".
        if (distance > allowed || distance > best || distance >= word.size())
            continue;
        if (distance < best) {
            best = distance;
            guesses.clear();
        }
        guesses << name;
    }
    return guesses;
}

QString MeantText(const QStringList& guesses) {
    if (guesses.size() <= 1)
        return guesses.value(0);
    return guesses.mid(0, guesses.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") +
           guesses.last();
}
