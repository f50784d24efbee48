/*
 * Zeroes every value and text of a device's identification, so a reused object keeps nothing from
 * an earlier read.
 */
#include "sdk/commands/CDevString.h"

#include <cstring>

void CDevString::Reset()
{
    identity176 = identity180 = identity184 = controllerCode = 0;
    spare0 = spare1 = spare2 = spare3 = spare4 = 0;
    std::memset(identity156, 0, sizeof identity156);
    std::memset(manufacturer, 0, sizeof manufacturer);
    std::memset(product, 0, sizeof product);
    std::memset(serial, 0, sizeof serial);
    std::memset(firmware, 0, sizeof firmware);
    std::memset(vendorIdText, 0, sizeof vendorIdText);
    std::memset(productIdText, 0, sizeof productIdText);
    std::memset(spare5, 0, sizeof spare5);
}
