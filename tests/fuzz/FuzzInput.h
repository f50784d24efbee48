#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Takes a fuzzer's input apart front to back: fixed-size pieces, single values, and the
// rest. Reading past the end yields zeros, so every input is a valid run.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : _data(data, size) {}

    bool empty() const { return _at >= _data.size(); }

    std::uint8_t byte() { return _at < _data.size() ? _data[_at++] : 0; }
    std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | static_cast<std::uint32_t>(u16()) << 16; }

    // `n` bytes, zero-padded where the input runs out.
    std::vector<std::uint8_t> bytes(std::size_t n)
    {
        std::vector<std::uint8_t> out(n, 0);
        const std::size_t take = std::min(n, _data.size() - std::min(_at, _data.size()));
        std::copy_n(_data.begin() + static_cast<std::ptrdiff_t>(std::min(_at, _data.size())), take, out.begin());
        _at += n;
        return out;
    }
    // A piece whose length (up to `max`) comes from the input first: one byte for pieces of
    // up to 255 bytes, two (little-endian) for longer ones.
    std::vector<std::uint8_t> piece(std::size_t max)
    {
        const std::size_t length = max < 256 ? byte() : u16();
        return bytes(length % (max + 1));
    }
    std::vector<std::uint8_t> rest() { return bytes(_data.size() - std::min(_at, _data.size())); }
    std::string text(std::size_t max)
    {
        const auto b = piece(max);
        return std::string(b.begin(), b.end());
    }

private:
    std::span<const std::uint8_t> _data;
    std::size_t _at = 0;
};
