/*
 * Fills the table of instruction names from runs of neighbouring codes, then answers from it by
 * code or as a list of distinct names. Each run has its first code and its length written in its
 * loop, so a name added to a run needs the loop's bound changed too.
 */
#include "program/MnemonicTable.h"

namespace {

constexpr std::array<const char*, MnemonicTableSize> buildTable() {
    std::array<const char*, MnemonicTableSize> t{};
    // Empty strings instead of null pointers, so a reader can treat every entry as a C string.
    for (auto& entry : t)
        entry = "";
    const char* const arithmetic[] = {"NOP",    "+",   "-",    "*",    "/",    ".",
                                      "ENTER",  "STO", "RCL",  "SQRT", "GOTO", "GOSUB",
                                      "RETURN", "LN",  "HALT", "CX",   "X^Y",  "X-Y"};
    for (int i = 0; i < 18; ++i)
        t[i] = arithmetic[i];
    const char* const figures[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i)
        t[0x30 + i] = figures[i];
    const char* const functions[] = {"DIM", "CHS", "RND", "1/X", "FIX", "RDN"};
    for (int i = 0; i < 6; ++i)
        t[0x41 + i] = functions[i];
    // The run before ends at 0x46, so 0x47 and 0x48 stay nameless. The "NOP" here lands on 0x4F,
    // the second code of that name besides 0.
    const char* const tests[] = {"SQR", "X>0", "X=0", "X<0", "e^X", "PRG", "NOP", "PI", "LSTX"};
    for (int i = 0; i < 9; ++i)
        t[0x49 + i] = tests[i];
    const char* const scientific[] = {"GRD",  "INT",  "FRAC", "ABS", "ASIN",
                                      "ACOS", "ATAN", "SIN",  "COS", "TAN"};
    for (int i = 0; i < 10; ++i)
        t[0x70 + i] = scientific[i];
    return t;
}

} // namespace

const std::array<const char*, MnemonicTableSize> MnemonicTable = buildTable();

QStringList MnemonicNames() {
    QStringList names;
    for (const char* entry : MnemonicTable) {
        const QString name = QString::fromLatin1(entry);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QString MnemonicOf(quint8 code) {
    // A code byte reaches 255, but the last index is 128.
    if (code >= MnemonicTableSize)
        return {};
    return QString::fromLatin1(MnemonicTable[code]);
}
