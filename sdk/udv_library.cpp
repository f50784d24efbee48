// The shared library carries the UDV_ operations of the SDK archive; this file only gives
// the library target a source of its own.
#include "udv.h"
