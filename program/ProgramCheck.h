#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a program holds that the calculator's code table says is amiss, without a guess about
// what the calculator does with it: a GOTO or GOSUB beyond the last step, a code without a
// mnemonic, a last code byte without its operand.
struct CheckFinding {
    int step = 0;
    QString message; // "GOTO 14 goes to step 20, beyond the last step (07)"
    bool operator==(const CheckFinding&) const = default;
};

// In the order of the steps.
QList<CheckFinding> CheckProgram(const QByteArray& program);

// "03: GOTO 14 goes to step 20, beyond the last step (07)"
QString FindingText(const CheckFinding& finding);
