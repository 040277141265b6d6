// The graph colour store: its defaults, "graphcolors.xml" read and written, and broken files.
#include "triggerlog/ui/TriggerLogSettingsHelper.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
using H = TriggerLogSettingsHelper;

// Wraps the inner elements in the XML declaration and the root element that the loader accepts, so
// a case lists just what it tests.
std::string colors(const std::string& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<colors>" + inner + "</colors>\n";
}
} // namespace

TEST(TriggerLogSettings, DefaultsHoldTheKindsTheirOrderAndColours)
{
    H::setDefaults();
    EXPECT_EQ(H::tLogNames.size(), 63u);
    // Order positions and ids part ways after the first 31: position 30 holds id 31, position 31
    // holds id 64. Positions 31 to 61 are 31 places for a range of 34 ids (64 to 97), so an id
    // can't be computed from its position.
    ASSERT_EQ(H::tLogEventsOrder.size(), 62u);
    EXPECT_EQ(H::tLogEventsOrder[0], 1);
    EXPECT_EQ(H::tLogEventsOrder[30], 31);
    EXPECT_EQ(H::tLogEventsOrder[31], 64);
    EXPECT_EQ(H::tLogEventsOrder[61], 97);
    EXPECT_EQ(H::tLogNames[32], "realtime");
    EXPECT_EQ(H::tLogColors[32].Alpha(), 0);
    EXPECT_EQ(H::tLogNames[26], "trigger Nr.26");
    EXPECT_EQ(H::tLogNames[78], "data+timestamp15");
    EXPECT_EQ(H::tLogNames[83], "IGN3_RISING");
    EXPECT_EQ(H::tLogNames[97], "IGN7_FALLING");
    EXPECT_EQ(H::tLogColors[1], wxColour(19, 58, 193, 180));
    EXPECT_EQ(H::tLog_scope, wxColour(132, 194, 251, 180));
    // Uses count, because looking the id up with brackets would insert it.
    EXPECT_EQ(H::tLogNames.count(40), 0u);
}

TEST(TriggerLogSettings, FilesAreReadAsTheyAreMeant)
{
    struct Case
    {
        const char* name;
        std::string content;
        std::function<void()> check;
    } cases[] = {
        {"other root", "<?xml version=\"1.0\"?><Colors><background>#000000</background></Colors>",
         [] { EXPECT_EQ(H::tLog_bg, wxColour(231, 218, 190)); }},
        {"broken", "<colors><background>#000000</backgr",
         [] { EXPECT_EQ(H::tLog_bg, wxColour(231, 218, 190)); }},
        {"background only", colors("<background>#0A0B0C</background>"),
         [] {
             // Six hex digits carry no alpha, so a colour that is read becomes opaque (0A, 0B, 0C
             // gives 10, 11, 12, 255), while colours absent from the file keep their default alpha
             // of 180.
             EXPECT_EQ(H::tLog_bg, wxColour(10, 11, 12, 255));
             EXPECT_EQ(H::tLog_scope.Alpha(), 180);
             EXPECT_EQ(H::tLogColors[1].Alpha(), 180);
         }},
        {"bad id then good",
         colors("<event id=\"abc\">#010203</event><event id=\"-1\">#010203</event>"
                "<event id=\"40\" voffset=\"2.6\">#102030</event>"),
         [] {
             // The two unusable ids before this event do not end the read. Id 40 has no default,
             // so it gets a generated name, and it stays out of the display order.
             EXPECT_EQ(H::tLogColors[40], wxColour(16, 32, 48));
             EXPECT_EQ(H::tLogNames[40], "trigger Nr.40");
             EXPECT_DOUBLE_EQ(H::tLogVerticalOffsets[40], 2.6);
             EXPECT_EQ(H::tLogEventsOrder.Index(40), wxNOT_FOUND);
         }},
        {"later wins, bad offset, kept offset",
         colors("<event id=\"2\" name=\"Cam\" voffset=\"5\">#111111</event>"
                "<event id=\"2\" name=\"Cam2\" voffset=\"x\">#222222</event>"
                "<event id=\"3\" voffset=\"7\">#333333</event><event id=\"3\">#444444</event>"),
         [] {
             EXPECT_EQ(H::tLogNames[2], "Cam2");
             // An offset that is not a number sets 0 and does not keep the earlier 5; a missing
             // offset attribute, as for id 3, leaves the earlier 7 in place.
             EXPECT_DOUBLE_EQ(H::tLogVerticalOffsets[2], 0);
             EXPECT_EQ(H::tLogColors[2], wxColour(0x22, 0x22, 0x22));
             EXPECT_DOUBLE_EQ(H::tLogVerticalOffsets[3], 7);
             EXPECT_EQ(H::tLogColors[3], wxColour(0x44, 0x44, 0x44));
         }},
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        // The settings are static and shared by the cases and tests, so each case starts from the
        // defaults; otherwise values loaded by the case before would show through.
        H::setDefaults();
        H::loadSettings(dir.write("graphcolors.xml", c.content));
        SCOPED_TRACE(c.name);
        c.check();
    }
    H::setDefaults();
    H::loadSettings(dir.file("missing.xml"));
    EXPECT_EQ(H::tLog_bg, wxColour(231, 218, 190));
}

TEST(TriggerLogSettings, SavedSettingsReadBackAndAFailedSaveKeepsTheOldFile)
{
    TempDir dir;
    H::setDefaults();
    H::tLogVerticalOffsets[8] = 2.6;
    // The ampersand and angle brackets are markup in XML, so this name survives just if it is
    // escaped on writing and decoded on reading.
    H::tLogNames[5] = "Cam & <intake>";
    H::tLogColors[40] = wxColour(1, 2, 3);
    H::tLogNames[40] = "not shown";
    const wxString path = dir.file("graphcolors.xml");
    ASSERT_TRUE(H::saveSettings(path));
    const std::string text = TempDir::read(path);
    // The default background 231, 218, 190 in lowercase hex.
    EXPECT_NE(text.find("#e7dabe"), std::string::npos);
    EXPECT_NE(text.find("<!--QuorDesk TriggerLogGraph color settings-->"), std::string::npos) << text;
    size_t events = 0;
    for (size_t at = text.find("<event"); at != std::string::npos; at = text.find("<event", at + 1))
        ++events;
    // One element for each of the 62 ids in the order; ids 32 and 40 have names and colours but no
    // place in it, so they are not written.
    EXPECT_EQ(events, 62u);
    EXPECT_EQ(text.find("id=\"32\""), std::string::npos);
    EXPECT_EQ(text.find("id=\"40\""), std::string::npos);
    EXPECT_LT(text.find("<background>"), text.find("<scope>"));
    EXPECT_LT(text.find("<textcolor>"), text.find("<event"));

    // Going back to the defaults first makes sure the values checked below come from the file and
    // not from memory.
    H::setDefaults();
    H::loadSettings(path);
    EXPECT_EQ(H::tLogNames[5], "Cam & <intake>");
    // Saving rounds the offset to a whole number, 2.6 to 3; reading alone keeps fractions.
    EXPECT_DOUBLE_EQ(H::tLogVerticalOffsets[8], 3);
    EXPECT_EQ(H::tLogColors[1], wxColour(19, 58, 193, 255));
    EXPECT_EQ(H::tLog_scope, wxColour(132, 194, 251, 255));

    const wxString blocked = dir.path() + "/no/such/graphcolors.xml";
    EXPECT_FALSE(H::saveSettings(blocked));
    EXPECT_EQ(TempDir::read(path), text);
}
