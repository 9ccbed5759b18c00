#include "reports/DBMod.h"

TDBMod* DBMod = nullptr;
