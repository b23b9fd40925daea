#pragma once

#include "dbaccess/serverdb/DbArrayC.h"
#include "dbaccess/serverdb/DbValueC.h"

// The inputs or outputs of a statement, at positions from 1.
using DbValueArrayC = DbArrayC<DbValueC>;
