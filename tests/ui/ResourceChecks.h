#pragma once
// The compiled resources, read back from this executable (which carries the
// same resources as Wexal.exe) and compared with the intended tables.

#include "Checks.h"

void ResourceCase(Checks& checks);
