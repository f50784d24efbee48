/*
 * Keeps the fixed 32-record device table. Set and SetAll fill records, and the count bounds which
 * records a search by drive letter visits. Get and FindRecord hand out pointers into the table
 * itself, so those pointers see later Set calls.
 */
#include "sdk/commands/TokenTable.h"

#include <cctype>

void TokenTable::Reset()
{
    _count = 0;
    _capacity = kCapacity;
    for (auto& record : _records)
        record.Clear();
}

int TokenTable::Get(std::uint32_t index, TokenRecord** out)
{
    if (index >= _capacity)
        return 1;
    if (out == nullptr)
        return 2;
    *out = &_records[index];
    return 0;
}

int TokenTable::FindByLetter(char letter, std::uint32_t* index) const
{
    if (!std::isalpha(static_cast<unsigned char>(letter)))
        return 1;
    if (index == nullptr)
        return 2;
    const int wanted = std::toupper(static_cast<unsigned char>(letter));
    // Only counted records are searched, and in each one at most letterCount letters, capped at 8.
    // The first match wins, so a letter listed on two records finds the lower index.
    for (std::uint32_t i = 0; i < _count && i < _capacity; ++i) {
        const TokenRecord& record = _records[i];
        for (std::uint32_t l = 0; l < record.letterCount && l < kMaxLuns; ++l) {
            if (std::toupper(static_cast<unsigned char>(record.driveLetters[l])) == wanted) {
                *index = i;
                return 0;
            }
        }
    }
    return 3;
}

int TokenTable::Set(std::uint32_t index, const TokenRecord& record)
{
    if (index >= _capacity)
        return 1;
    _records[index] = record;
    return 0;
}

int TokenTable::SetAll(const TokenRecord* records, std::uint32_t n, std::uint32_t count)
{
    if (n < 1 || n > _capacity)
        return 1;
    // The count is stored as given and apart from n, so a caller may copy more records than it
    // counts, or the reverse.
    _count = count;
    for (std::uint32_t i = 0; i < n; ++i)
        if (Set(i, records[i]) != 0)
            return 2;
    return 0;
}

int TokenTable::FindRecord(char letter, TokenRecord** record, std::uint32_t* index)
{
    std::uint32_t found = 0;
    if (int result = FindByLetter(letter, &found))
        return result;
    if (index)
        *index = found;
    return Get(found, record);
}
