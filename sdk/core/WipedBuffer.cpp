/*
 * Wipes bytes through explicit_bzero, which the compiler may not drop, and fills a zeroed buffer
 * from caller bytes.
 */
#include "sdk/core/WipedBuffer.h"

#include <string.h>

#include <algorithm>
#include <cstring>

void WipeBytes(void* data, std::size_t size)
{
    explicit_bzero(data, size);
}

WipedBuffer::WipedBuffer(std::size_t size, const void* from, std::size_t length) : _bytes(size, 0)
{
    if (from != nullptr)
        std::memcpy(_bytes.data(), from, std::min(length, size));
}
