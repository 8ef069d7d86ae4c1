#pragma once
// Kept where the report screens include it from.
#include "data/WorkerRead.h"
