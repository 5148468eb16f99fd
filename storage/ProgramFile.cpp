#include "ProgramFile.h"
