#pragma once
#include <cstdint>

#include "sdk/commands/CommandBlocks.h"
#include "sdk/commands/DeviceTarget.h"

inline constexpr std::size_t kSerialSlotSize = 128;
inline constexpr std::size_t kMaxLuns = 8;

// One listed device ("token").
struct TokenRecord {
    char driveLetters[kMaxLuns] = {};    // by LUN; '?' for a LUN without a visible volume
    std::uint32_t letterCount = 0;       // how many of driveLetters a search by letter looks at
    std::uint32_t deviceType = 0;        // INFO byte 172
    std::uint16_t deviceCode = 0;        // identity bytes 154..155, big-endian
    std::uint8_t deviceFlag = 0;
    char serial[kSerialSlotSize] = {};
    char hidPath[kHidPathSize] = {};
    std::uint8_t hidReportMode = 0;
    std::uint8_t rdPage[kPageSize] = {};  // copy of the RD page; first byte 0 when absent

    void Clear() { *this = TokenRecord{}; }
};

// The SDK's table of listed devices: 32 records, a count of valid ones and a generation word.
class TokenTable {
public:
    static constexpr std::uint32_t kCapacity = 32;

    TokenTable() { Reset(); }

    // Count 0, every record cleared. The generation is kept.
    void Reset();
    // 0; 1 index beyond the capacity; 2 no output place.
    int Get(std::uint32_t index, TokenRecord** out);
    std::uint32_t Capacity() const { return kCapacity; }
    // Index of the first counted record whose first letterCount letters include the letter
    // (case-insensitive). 0; 1 not a letter; 2 no output place; 3 not found.
    int FindByLetter(char letter, std::uint32_t* index) const;
    // 0; 1 index beyond the capacity.
    int Set(std::uint32_t index, const TokenRecord& record);
    // Sets records 0..n-1 and the count. 1 n outside 1..capacity; 2 a set failed.
    int SetAll(const TokenRecord* records, std::uint32_t n, std::uint32_t count);
    // FindByLetter then Get: 0 and the record with its index, or FindByLetter's failure.
    int FindRecord(char letter, TokenRecord** record, std::uint32_t* index);

    std::uint32_t Count() const { return _count; }
    void SetCount(std::uint32_t count) { _count = count; }
    std::int32_t Generation() const { return _generation; }
    void SetGeneration(std::int32_t generation) { _generation = generation; }
    TokenRecord* Records() { return _records; }

private:
    TokenRecord _records[kCapacity];
    std::uint32_t _count = 0;
    std::uint32_t _capacity = kCapacity;
    std::int32_t _generation = 0;
};
