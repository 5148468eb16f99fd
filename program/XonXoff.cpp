/*
 * Scans codes and operands alike and turns each matching byte's index into its step.
 */
#include "program/XonXoff.h"

QList<int> XonXoffSteps(const QByteArray& program) {
    QList<int> steps;
    for (qsizetype i = 0; i < program.size(); ++i) {
        if (program[i] != XonByte && program[i] != XoffByte)
            continue;
        const int step = int(i / 2);
        // Indices only rise, so comparing with the last entry is enough.
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
    }
    return steps;
}
