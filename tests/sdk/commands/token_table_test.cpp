/*
 * Exercises TokenTable through its return codes: SetAll loads records along with a count,
 * FindByLetter and FindRecord search the drive letters without regard to case, and Get, Set and
 * Reset check and clear the fixed-size table. The codes seen here are 0 for found or done, 1 for
 * an out-of-range index or count or a non-letter, 2 for a null output pointer, and 3 for a letter
 * that is not among the counted records and letters.
 */
#include <gtest/gtest.h>

#include "sdk/commands/TokenTable.h"

namespace {

// Fills the letter array from the C string, stopping at its NUL or at kMaxLuns, and sets
// letterCount on its own, so a test can make the two disagree.
TokenRecord withLetters(const char* letters, std::uint32_t count)
{
    TokenRecord r;
    for (std::uint32_t i = 0; letters[i] && i < kMaxLuns; ++i)
        r.driveLetters[i] = letters[i];
    r.letterCount = count;
    return r;
}

TEST(TokenTable, FindsByLetterCaseInsensitivelyAmongCountedRecordsAndLetters)
{
    TokenTable table;
    TokenRecord records[3] = {withLetters("EF", 2), withLetters("GH", 1), withLetters("IJ", 2)};
    // The last argument is the table count, so only the first two records are searched and "IJ"
    // stays hidden.
    ASSERT_EQ(table.SetAll(records, 3, 2), 0);
    std::uint32_t index = 99;
    EXPECT_EQ(table.FindByLetter('f', &index), 0);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(table.FindByLetter('G', &index), 0);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(table.FindByLetter('H', &index), 3) << "beyond the record's letter count";
    EXPECT_EQ(table.FindByLetter('I', &index), 3) << "beyond the table's count";
    EXPECT_EQ(table.FindByLetter('5', &index), 1);
    EXPECT_EQ(table.FindByLetter('E', nullptr), 2);
}

TEST(TokenTable, RecordWithoutLetterCountIsNeverFound)
{
    TokenTable table;
    TokenRecord record = withLetters("EFGH", 0);
    ASSERT_EQ(table.SetAll(&record, 1, 1), 0);
    std::uint32_t index = 0;
    // The letters are stored but letterCount is 0, so real letters give 3, while '\0' is not a
    // letter and gives 1.
    for (char c : {'E', 'F', 'G', 'H', '\0'})
        EXPECT_EQ(table.FindByLetter(c, &index), c ? 3 : 1);
}

TEST(TokenTable, BoundsAndReset)
{
    TokenTable table;
    TokenRecord* out = nullptr;
    EXPECT_EQ(table.Capacity(), 32u);
    EXPECT_EQ(table.Get(31, &out), 0);
    EXPECT_EQ(table.Get(32, &out), 1);
    EXPECT_EQ(table.Get(0, nullptr), 2);
    EXPECT_EQ(table.Set(32, TokenRecord{}), 1);
    TokenRecord r = withLetters("E", 1);
    EXPECT_EQ(table.SetAll(&r, 0, 0), 1);
    EXPECT_EQ(table.SetAll(&r, 33, 0), 1);

    // Reset clears the records and the count but keeps the generation set here, as the checks
    // after it show.
    table.SetGeneration(1);
    ASSERT_EQ(table.SetAll(&r, 1, 1), 0);
    std::uint32_t index = 0;
    ASSERT_EQ(table.FindRecord('e', &out, &index), 0);
    EXPECT_EQ(out->driveLetters[0], 'E');
    table.Reset();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Generation(), 1);
    EXPECT_EQ(table.Records()[0].driveLetters[0], 0);
    EXPECT_EQ(table.FindRecord('E', &out, &index), 3);
}

}  // namespace
