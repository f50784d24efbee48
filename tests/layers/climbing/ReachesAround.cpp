// Fixture of the include scan: an include that climbs out of its folder. Never compiled.
#include "../../../sdk/device/UDV_CDevice.h"
