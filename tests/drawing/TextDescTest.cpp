// Text descriptors: defaults, the log dump, copies that share nothing, the state-list icon fallback and the
// status-bar event carrying descriptors across threads.
#include "drawing/TextDesc.h"
#include "drawing/StatusBarEvent.h"

#include "tests/support/CloneAcrossThreads.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/object.h>

#include <memory>

namespace {

TEST(TextDesc, DefaultsAndTheDefaultInstanceAgree)
{
    // A default-constructed descriptor has to equal the shared DefaultTextDesc, so code can
    // compare against that instance to find out whether anything was set.
    const TextDesc desc;
    EXPECT_EQ(desc, DefaultTextDesc);
    EXPECT_TRUE(desc.m_text.empty());
    EXPECT_EQ(desc.m_level, 0);
    EXPECT_EQ(desc.m_align, 0);
    EXPECT_EQ(desc.m_colour, wxColour(0, 0, 0, 255));
    EXPECT_EQ(desc.m_weight, 0.0);
    EXPECT_EQ(desc.m_height, 12.0);
    EXPECT_EQ(desc.m_angle, 0.0);
    EXPECT_EQ(desc.m_fontFile, "arial.ttf");
    EXPECT_EQ(desc.m_position, wxRealPoint(0.0, 0.0));
    EXPECT_EQ(desc.m_style, 0);
    // The dump is one name=value pair per line with no newline after the last. Weight and height
    // carry one decimal and the angle two, so a default angle reads 0.00 while a default weight
    // reads 0.0.
    EXPECT_EQ(desc.ToString().ToStdString(),
              "Text=\nLevel=0\nAlign=0\nColor=black\nWeight=0.0\nHeight=12.0\nAngle=0.00\n"
              "Fontfile=arial.ttf\nPosition:x=0,y=0\nStyle=0");
}

TEST(TextDesc, DumpTruncatesThePositionAndNamesTheColour)
{
    struct Case
    {
        wxRealPoint position;
        wxColour colour;
        const char* positionLine;
        const char* colourLine;
    };
    // The position is cut toward zero, not rounded: 12.7 gives 12, -3.2 gives -3, and both -0.9
    // and 0.9 give a plain 0. A colour is written by name where wxWidgets knows one, otherwise as
    // rgb(). The newlines around each expected text pin the whole line, so x=1 could not pass for
    // x=12.
    const Case cases[] = {
        {{12.7, -3.2}, wxColour(0, 0, 0), "\nPosition:x=12,y=-3\n", "\nColor=black\n"},
        {{-0.9, 0.9}, wxColour(1, 2, 3), "\nPosition:x=0,y=0\n", "\nColor=rgb(1, 2, 3)\n"},
        {{1e3, -1e3}, wxColour(255, 0, 0), "\nPosition:x=1000,y=-1000\n", "\nColor=red\n"},
    };
    for (const Case& c : cases)
    {
        TextDesc desc;
        desc.m_position = c.position;
        desc.m_colour = c.colour;
        const wxString dump = desc.ToString();
        SCOPED_TRACE(dump);
        EXPECT_TRUE(dump.Contains(c.positionLine));
        EXPECT_TRUE(dump.Contains(c.colourLine));
    }

    // These values make the formatting visible: 1.26 rounds up to 1.3, 9.96 carries over to 10.0,
    // 90.006 becomes 90.01, and the alignment 0x0100 is printed in decimal as 256.
    TextDesc filled;
    filled.m_text = "Boost";
    filled.m_level = 3;
    filled.m_align = 0x0100;
    filled.m_weight = 1.26;
    filled.m_height = 9.96;
    filled.m_angle = 90.006;
    filled.m_fontFile = "arialbd.ttf";
    filled.m_style = -7;
    EXPECT_EQ(filled.ToString().ToStdString(),
              "Text=Boost\nLevel=3\nAlign=256\nColor=black\nWeight=1.3\nHeight=10.0\n"
              "Angle=90.01\nFontfile=arialbd.ttf\nPosition:x=0,y=0\nStyle=-7");
    EXPECT_FALSE(filled.ToString().EndsWith("\n"));
}

TEST(TextDesc, CopiesShareNoColourData)
{
    StatusTextDesc desc;
    desc.m_textDesc.m_text = "field";
    desc.m_textDesc.m_colour = wxColour(10, 20, 30, 40);
    desc.m_background = wxColour(200, 10, 10);
    const StatusTextDesc copy(desc);
    EXPECT_EQ(copy, desc);
    // An ordinary wxColour copy shares reference-counted data, and that count is not atomic, so
    // two threads holding such copies could corrupt it. Equal values with different data pointers
    // show that the copy constructor rebuilt the colours.
    EXPECT_NE(copy.m_textDesc.m_colour.GetRefData(), desc.m_textDesc.m_colour.GetRefData());
    EXPECT_NE(copy.m_background.GetRefData(), desc.m_background.GetRefData());
    StatusTextDesc assigned;
    // Assignment is a separate path from copy construction and has to detach the colours as well;
    // a defaulted operator= would go back to sharing.
    assigned = desc;
    EXPECT_EQ(assigned, desc);
    EXPECT_NE(assigned.m_background.GetRefData(), desc.m_background.GetRefData());

    // No background stays no background through a copy.
    const StatusTextDesc plain(DefaultStatusTextDesc);
    // Rebuilding a colour from its components must not happen for an invalid one, or a missing
    // background would turn into a real colour.
    EXPECT_FALSE(plain.m_background.IsOk());
    EXPECT_NE(plain, desc);
}

TEST(StatusTextDesc, Defaults)
{
    const StatusTextDesc desc;
    EXPECT_EQ(desc, DefaultStatusTextDesc);
    EXPECT_EQ(desc.m_textDesc, DefaultTextDesc);
    EXPECT_EQ(desc.m_id, 0);
    EXPECT_EQ(desc.m_width, 0);
    EXPECT_FALSE(desc.m_background.IsOk());
    EXPECT_TRUE(desc.m_iconFile.empty());
    EXPECT_EQ(desc.m_style, 0);
    EXPECT_EQ(desc.m_widget, nullptr);
    EXPECT_EQ(desc.m_widgetX, 0);
    // The vertical widget offset is the one numeric default here that is not zero.
    EXPECT_EQ(desc.m_widgetY, 2);
}

TEST(StateListViewItemTypeDesc, LoadsTheIconOrFallsBackToTheMissingImage)
{
    // Saving and loading PNG both need the image handlers registered; without this call SaveFile
    // fails and the test stops at the assertion below.
    wxInitAllImageHandlers();
    TempDir dir;
    wxImage icon(5, 7);
    // One marked pixel in an image with unequal sides shows that the very picture was loaded and
    // that its axes were not swapped.
    icon.SetRGB(2, 3, 9, 8, 7);
    const wxString path = dir.file("state.png");
    ASSERT_TRUE(icon.SaveFile(path, wxBITMAP_TYPE_PNG));

    TextDesc look;
    look.m_text = "running";
    const StateListViewItemTypeDesc loaded(path, wxColour(0, 128, 0), "run", look);
    ASSERT_TRUE(loaded.m_image.IsOk());
    EXPECT_EQ(loaded.m_image.GetSize(), wxSize(5, 7));
    EXPECT_EQ(loaded.m_image.GetRed(2, 3), 9);
    EXPECT_EQ(loaded.m_iconFile, path);
    EXPECT_EQ(loaded.m_colour, wxColour(0, 128, 0));
    EXPECT_EQ(loaded.m_name, "run");
    EXPECT_EQ(loaded.m_textDesc, look);

    // A file that does not exist still yields a valid image, a 16 by 16 substitute, so a list can
    // draw the state without checking for it.
    const StateListViewItemTypeDesc missing(dir.file("nothing.png"), wxColour(), "off", TextDesc());
    ASSERT_TRUE(missing.m_image.IsOk());
    EXPECT_EQ(missing.m_image.GetSize(), wxSize(16, 16));

    // A file that is not a PNG is left as the loader leaves it.
    const wxString broken = dir.write("broken.png", "not a picture");
    // The failed load would write to the wxWidgets log; this object silences it until the end of
    // the test.
    wxLogNull quiet;
    EXPECT_FALSE(StateListViewItemTypeDesc(broken, wxColour(), "bad", TextDesc()).m_image.IsOk());
}

TEST(StatusBarEvent, IsMadeByNameAndItsCloneCrossesThreadsIntact)
{
    // Creation by name works through the wxWidgets run-time class information. The new object
    // belongs to the caller, and the event pointer below is just a typed view of it, null if the
    // class were another one.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("StatusBarEvent"));
    auto* event = wxDynamicCast(made.get(), StatusBarEvent);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetId(), -1);
    EXPECT_EQ(event->GetEventType(), wxEVT_STATUSBAR_CLICK);
    EXPECT_EQ(event->GetDesc(), DefaultStatusTextDesc);

    StatusTextDesc marker;
    marker.m_id = 2;
    marker.m_textDesc.m_text = "LOG MARK";
    marker.m_textDesc.m_colour = *wxWHITE;
    marker.m_background = wxColour(200, 10, 10);
    // The old descriptor shares the id with the new one but differs in text, icon and width, so
    // mixing up the two during cloning would be noticed.
    StatusTextDesc old;
    old.m_id = 2;
    old.m_iconFile = "quorlogo-icon-16.png";
    old.m_width = -2;

    auto status = std::make_unique<StatusBarEvent>(marker, wxEVT_STATUSBAR_CHANGED);
    status->SetOldDesc(old);
    status->SetIsEntered(true);
    // Ownership of the event moves into the helper, so status is empty afterwards. The first
    // callback overwrites both descriptors with defaults, while the second expects the values set
    // above.
    expectCloneCrossesIntact<StatusBarEvent>(
        std::move(status),
        [](StatusBarEvent& e) {
            e.SetDesc(StatusTextDesc());
            e.SetOldDesc(StatusTextDesc());
        },
        [&](StatusBarEvent& e) {
            EXPECT_EQ(e.GetEventType(), wxEVT_STATUSBAR_CHANGED);
            EXPECT_EQ(e.GetDesc(), marker);
            EXPECT_EQ(e.GetOldDesc(), old);
            EXPECT_TRUE(e.IsEntered());
            EXPECT_FALSE(e.IsClickDown());
        });
}

} // namespace
