// Look profiles: the default values, profiles filled and selected independently, and the fallback of
// every typed getter for an absent profile or key.
#include "canvas/BitmapCanvasSystemSettings.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from an empty table with profile 1 current and leaves it so.
class LookProfile : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        reset();
        BitmapCanvasSystemSettings::Init(-1);
    }
    static void reset()
    {
        BitmapCanvasSystemSettings::m_properties.clear();
        BitmapCanvasSystemSettings::SetProfileId(1);
    }
};

struct ColourRow
{
    int key;
    unsigned char r, g, b, a;
};

TEST_F(LookProfile, InitFillsProfileOneWithTheDefaults)
{
    BitmapCanvasSystemSettings::Init(-1);
    EXPECT_EQ(BitmapCanvasSystemSettings::m_currProfile, 1);
    const ColourRow colours[] = {
        {BCS_BACKGROUND_COLOR, 255, 255, 255, 255},
        {BCS_MID_GREY_COLOR, 140, 140, 140, 255},
        {BCS_FOREGROUND_COLOR, 0, 0, 0, 255},
        {BCS_BORDER_COLOR, 0, 0, 0, 255},
        {BCS_FOCUS_BORDER_COLOR, 255, 255, 255, 255},
        {BCS_LINK_COLOR, 0, 102, 153, 255},
        {BCS_TEXT_COLOR, 0, 0, 0, 255},
        {BCS_LIGHT_GREY_COLOR, 190, 190, 190, 255},
        {BCS_TEXT_HIGHLIGHT_COLOR, 255, 255, 255, 255},
        {BCS_LIGHT_COLOR, 255, 255, 255, 255},
        {BCS_TEXT_SHADOW_COLOR, 0, 0, 0, 180},
        {BCS_ACCENT_COLOR, 171, 8, 8, 255},
        {BCS_MARK_COLOR, 171, 8, 8, 255},
    };
    for (const auto& row : colours)
    {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(BitmapCanvasSystemSettings::GetColor(row.key), wxColour(row.r, row.g, row.b, row.a));
    }
    const std::pair<int, double> doubles[] = {{BCS_BORDER_WIDTH, 1.0},
                                              {BCS_CORNER_RADIUS, 2.0},
                                              {BCS_PADDING, 2.0},
                                              {BCS_FONT_HEIGHT, 12.0},
                                              {BCS_FONT_WEIGHT, 0.0}};
    for (const auto& [key, value] : doubles)
        EXPECT_DOUBLE_EQ(BitmapCanvasSystemSettings::GetDouble(key), value) << key;
    EXPECT_EQ(BitmapCanvasSystemSettings::GetString(BCS_FONT_FILE), "arial.ttf");
    EXPECT_EQ(BitmapCanvasSystemSettings::m_properties[1].size(), 19u);
}

TEST_F(LookProfile, ProfilesAreFilledAndSelectedIndependently)
{
    BitmapCanvasSystemSettings::Init(-1);
    BitmapCanvasSystemSettings::m_properties[1][BCS_PADDING] = wxVariant(7.0);
    BitmapCanvasSystemSettings::Init(3);
    EXPECT_EQ(BitmapCanvasSystemSettings::m_currProfile, 3);
    EXPECT_DOUBLE_EQ(BitmapCanvasSystemSettings::GetDouble(BCS_PADDING), 2.0);
    EXPECT_EQ(BitmapCanvasSystemSettings::GetColor(BCS_LINK_COLOR), wxColour(0, 102, 153, 255));
    // Profile 1 keeps its own values; a second Init rewrites the defaults but keeps foreign keys.
    BitmapCanvasSystemSettings::SetProfileId(1);
    EXPECT_DOUBLE_EQ(BitmapCanvasSystemSettings::GetDouble(BCS_PADDING), 7.0);
    BitmapCanvasSystemSettings::m_properties[1][4711] = wxVariant(5L);
    BitmapCanvasSystemSettings::Init(1);
    EXPECT_DOUBLE_EQ(BitmapCanvasSystemSettings::GetDouble(BCS_PADDING), 2.0);
    EXPECT_EQ(BitmapCanvasSystemSettings::GetLong(4711), 5);
}

TEST_F(LookProfile, AbsentProfileOrKeyGivesEachTypesFallback)
{
    BitmapCanvasSystemSettings::Init(-1);
    for (int profile : {2, 1})
    {
        BitmapCanvasSystemSettings::SetProfileId(profile);
        // Profile 2 was never filled: every key is absent; in profile 1 the keys past the table are.
        for (int key : profile == 2 ? std::vector<int>{2000, 2004, 2009, 2019} : std::vector<int>{2019, 2030})
        {
            SCOPED_TRACE(testing::Message() << "profile " << profile << " key " << key);
            EXPECT_FALSE(BitmapCanvasSystemSettings::GetColor(key).IsOk());
            EXPECT_DOUBLE_EQ(BitmapCanvasSystemSettings::GetDouble(key), -1.0);
            EXPECT_EQ(BitmapCanvasSystemSettings::GetString(key), "");
            EXPECT_EQ(BitmapCanvasSystemSettings::GetLong(key), -1);
            EXPECT_FALSE(BitmapCanvasSystemSettings::GetBool(key));
            EXPECT_EQ(BitmapCanvasSystemSettings::GetPoint(key), wxDefaultPosition);
            EXPECT_EQ(BitmapCanvasSystemSettings::GetSize(key), wxDefaultSize);
            EXPECT_EQ(BitmapCanvasSystemSettings::GetRealSize(key), wxDefaultRealSize);
            EXPECT_EQ(BitmapCanvasSystemSettings::GetRealPoint(key), wxRealPoint(0.0, 0.0));
        }
    }
    // The getters never add what they did not find.
    EXPECT_EQ(BitmapCanvasSystemSettings::m_properties.count(2), 0u);
    EXPECT_EQ(BitmapCanvasSystemSettings::m_properties[1].count(2019), 0u);
    // Restoring the current profile restores the answers.
    EXPECT_EQ(BitmapCanvasSystemSettings::GetColor(BCS_MARK_COLOR),
              BitmapCanvasSystemSettings::GetColor(BCS_ACCENT_COLOR));
}

TEST_F(LookProfile, ValueOfAnotherTypeConvertsOrFallsToTheTypesDefault)
{
    BitmapCanvasSystemSettings::Init(-1);
    // A colour asked as a number or a number as a colour must not stop a widget from drawing.
    EXPECT_DOUBLE_EQ(BitmapCanvasSystemSettings::GetDouble(BCS_LINK_COLOR), 0.0);
    EXPECT_FALSE(BitmapCanvasSystemSettings::GetColor(BCS_PADDING).IsOk());
    EXPECT_EQ(BitmapCanvasSystemSettings::GetLong(BCS_PADDING), 2);
}

} // namespace
