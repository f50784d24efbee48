#include "ui/SdkText.h"

#include <algorithm>

SdkText::SdkText(const QString& text) : _bytes(text.toLocal8Bit()) {}

SdkText::~SdkText()
{
    // The array is this object's own (nothing else shares it), so data() wipes it in place.
    std::fill(_bytes.data(), _bytes.data() + _bytes.size(), '\0');
}
