// Types.h is header-only; this file keeps the framework library non-empty on a fresh tree.
#include "Types.h"
