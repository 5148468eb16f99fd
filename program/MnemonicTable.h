#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The calculator's instruction names, indexed by operation code 0..128. An empty entry is a
// code without a name.
constexpr int MnemonicTableSize = 129;
extern const std::array<const char*, MnemonicTableSize> MnemonicTable;

// The name of any code byte; codes past the table have none.
QString MnemonicOf(quint8 code);

// Every name once, in the table's order ("NOP" stands for two codes).
QStringList MnemonicNames();
