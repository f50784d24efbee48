#pragma once
#include <cstdint>

// The identification texts and values of a device, filled from its identity page by the
// device information operation. Construction and Reset zero every field.
class CDevString {
public:
    CDevString() { Reset(); }
    virtual ~CDevString() = default;
    void Reset();

    std::uint32_t identity176 = 0;      // identity bytes 176..179
    std::uint32_t identity180 = 0;      // identity bytes 180..183
    std::uint8_t spare0 = 0;
    std::uint8_t identity156[16] = {};  // identity bytes 156..171
    std::uint8_t spare1 = 0;
    std::uint32_t identity184 = 0;      // identity bytes 184..187
    std::uint8_t spare2 = 0;
    char manufacturer[24] = {};
    std::uint8_t spare3 = 0;
    char product[24] = {};
    std::uint8_t spare4 = 0;
    char serial[129] = {};              // at most 50 characters used
    char firmware[9] = {};              // "%02X.%02X.%02X"
    char vendorIdText[5] = {};          // "%02X%02X"
    char productIdText[5] = {};         // "%02X%02X"
    std::uint8_t spare5[3] = {};
    std::uint32_t controllerCode = 0;
};
