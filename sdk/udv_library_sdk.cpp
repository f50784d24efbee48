// The UDV_ operations are added to this archive one file per group of operations.
#include "sdk/udv.h"
