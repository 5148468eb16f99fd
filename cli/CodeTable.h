#pragma once

#include <QString>

// Every code the calculator names, one line each under a header line, from the mnemonic table:
//
//   Hex  Dec  Mnemonic
//   00     0  NOP
//
// What "korvu codes" prints, and what the manual page and the README show.
QString CodeTable();
