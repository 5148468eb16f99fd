#pragma once

#include <QByteArray>
#include <QStringList>

// The mnemonics a word that is none was most likely meant to be, best first: the same name in
// another case ("sto" is STO), or else the names one slip of the fingers away (a letter wrong,
// missing, added, or two swapped: "HLAT" is HALT); longer words allow two slips. Empty when
// nothing is that close. Single-character names are offered only for a case slip, since almost
// any short word is one slip from one of them.
QStringList MnemonicsMeant(const QByteArray& word);

// "HALT", "SQRT or SQR": the guesses as a message names them; empty without guesses.
QString MeantText(const QStringList& guesses);
