#include "TMemIniFile.h"
