#include "KorvuSimulator.h"
