#pragma once
#include <cstddef>

// Overwrites memory that held command or secret bytes; the compiler may not drop it.
void WipeBytes(void* data, std::size_t size);
