// Alignment bits and grid cells both ways, and the preview icons.
#include "widgets/AlignmentHelper.h"

#include <gtest/gtest.h>

TEST(AlignmentHelper, CellsAndFlagsBothWays)
{
    const int flags[] = {0x000, 0x100, 0x200, 0x800, 0x900, 0xA00, 0x400, 0x500, 0x600};
    for (int p = 0; p < 9; ++p)
    {
        EXPECT_EQ(AlignmentHelper::PosToFlag(p), flags[p]) << p;
        EXPECT_EQ(AlignmentHelper::FlagToPos(flags[p]), p) << p;
        EXPECT_EQ(AlignmentHelper::PosToFlag(AlignmentHelper::FlagToPos(flags[p])), flags[p]);
    }
    // The centre bits win; other bits are ignored.
    EXPECT_EQ(AlignmentHelper::FlagToPos(0x0C00), 3);
    EXPECT_EQ(AlignmentHelper::FlagToPos(0x0300), 1);
    EXPECT_EQ(AlignmentHelper::FlagToPos(0x0A00 | 0x0001 | 0x2000), 5);
}

TEST(AlignmentHelper, IconsFillTheChosenCellOnly)
{
    struct Case
    {
        long flags;
        int filled; // -1: none
    };
    const Case cases[] = {{-1, -1}, {0x0000, 0}, {0x0A00, 5}, {0x0600, 8}, {0x0C00, 3}};
    for (const Case& c : cases)
    {
        const wxImage image = AlignmentHelper::CreateImage(c.flags, 16, *wxBLACK);
        ASSERT_TRUE(image.IsOk());
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetSize(), wxSize(16, 16));
        for (int i = 0; i < 9; ++i)
        {
            const int x = 1 + (i % 3) * 5;
            const int y = 1 + (i / 3) * 5;
            // Each cell: a 1-pixel outline from 1.5 to 4.5, its inside at pixels 2 and 3.
            EXPECT_GT(image.GetAlpha(x, y + 1), 200) << "outline of " << i;
            EXPECT_EQ(image.GetAlpha(x + 1, y + 1) > 200, i == c.filled)
                << "inside of " << i << " for " << c.flags;
            EXPECT_EQ(image.GetAlpha(x + 2, y + 2) > 200, i == c.filled);
        }
        // Between the cells nothing is drawn.
        EXPECT_LT(image.GetAlpha(0, 0), 10);
    }
    const auto all = AlignmentHelper::CreateImageToAll(16, *wxWHITE);
    ASSERT_EQ(all.size(), 9u);
    EXPECT_GT(all.at(0x0900).GetAlpha(7, 7), 200);
    EXPECT_LT(all.at(0x0000).GetAlpha(7, 7), 10);
}
