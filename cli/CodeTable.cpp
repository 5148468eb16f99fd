/*
 * Builds the mnemonic table as plain text, walking the codes in ascending order and leaving out
 * those without a name.
 */
#include "cli/CodeTable.h"

#include "program/MnemonicTable.h"

QString CodeTable() {
    QString table = QStringLiteral("Hex  Dec  Mnemonic\n");
    for (int code = 0; code < MnemonicTableSize; ++code) {
        const QString name = MnemonicOf(quint8(code));
        if (name.isEmpty())
            continue;
        // Code 10 gives "0A", then its decimal padded to four places.
        const QString hex = QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
        table += hex + QStringLiteral("  %1  ").arg(code, 4) + name + u'\n';
    }
    return table;
}
