#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Overwrites memory that held command or secret bytes; the compiler may not drop it.
void WipeBytes(void* data, std::size_t size);

// Bytes that may carry a secret (a password, a hint, a page or a report with them): zeroed
// when made, overwritten when they go, never copied, moved or grown, so no copy of them is
// left behind anywhere.
class WipedBuffer {
public:
    explicit WipedBuffer(std::size_t size) : _bytes(size, 0) {}
    // The first min(length, size) bytes of `from` (none when it is null), the rest zero.
    WipedBuffer(std::size_t size, const void* from, std::size_t length);
    ~WipedBuffer() { WipeBytes(_bytes.data(), _bytes.size()); }
    WipedBuffer(const WipedBuffer&) = delete;
    WipedBuffer& operator=(const WipedBuffer&) = delete;

    std::uint8_t* data() { return _bytes.data(); }
    const std::uint8_t* data() const { return _bytes.data(); }
    // The same bytes as text (a password, a hint, a label).
    char* chars() { return reinterpret_cast<char*>(_bytes.data()); }
    const char* chars() const { return reinterpret_cast<const char*>(_bytes.data()); }
    std::span<std::uint8_t> span() { return _bytes; }
    std::size_t size() const { return _bytes.size(); }
    std::uint8_t& operator[](std::size_t i) { return _bytes[i]; }
    std::uint8_t operator[](std::size_t i) const { return _bytes[i]; }

private:
    std::vector<std::uint8_t> _bytes;
};
