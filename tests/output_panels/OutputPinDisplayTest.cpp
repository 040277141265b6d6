// The pins of a row's output on two real connector drawings, over a database built from SQL text.
#include "dialogs/outputs/OutputPinDisplay.h"
#include "common/DirHelper.h"
#include "dialogs/outputs/EconosealPanel.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace {

using Marks = std::vector<std::pair<int, int>>;

class PinDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database is reached through static calls, so one left open by an earlier test is
        // closed before the configuration folder changes.
        OutputChannelSQL::closeDB();
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DirHelper::SetPath(DH_GRAPHICS, QUOR_TEST_DATA_DIR "/../../../resources/graphics");
        // The last column of output_types is the connector's pin count: 36 and 18 have a drawing
        // here, 12 has none. Type 0 gets no output_channels rows, because its pins come from the
        // injector groups handed to showRow.
        ASSERT_TRUE(OutputChannelSQL::buildFromSql(
            m_dir.file(OutputChannelSQL::s_dbFilename),
            "CREATE TABLE output_types (types_id INTEGER, name TEXT, title TEXT, type TEXT, \"current\" TEXT,"
            " connector_type INTEGER);"
            "CREATE TABLE output_channels (type_id INTEGER, channel_id INTEGER, pin TEXT);"
            "INSERT INTO output_types VALUES (2, 'Aux', 'Aux', 'lowside', '2', 36);"
            "INSERT INTO output_types VALUES (3, 'Aux18', 'Aux18', 'lowside', '2', 18);"
            "INSERT INTO output_types VALUES (4, 'Odd', 'Odd', 'x', '1', 12);"
            "INSERT INTO output_types VALUES (0, 'Inj', 'Inj', 'lowside', '4', 36);"
            "INSERT INTO output_channels VALUES (2, 3, '30');"
            "INSERT INTO output_channels VALUES (2, 4, '31');"
            "INSERT INTO output_channels VALUES (2, 7, '33');"
            "INSERT INTO output_channels VALUES (3, 1, '5');"
            "INSERT INTO output_channels VALUES (3, 2, 'x');"
            "INSERT INTO output_channels VALUES (4, 0, '3');"));
        m_labels.build();
        m_frame = new wxFrame(nullptr, wxID_ANY, "pins");
        m_pins36 = new EconosealPanel(m_frame, 36, 3);
        m_pins18 = new EconosealPanel(m_frame, 18, 3);
    }
    void TearDown() override
    {
        // The two panels are children of the frame and go with it, so they are not deleted
        // separately.
        m_frame->Destroy();
        // Members are destroyed after TearDown, so the database file is closed while its temporary
        // folder still exists.
        OutputChannelSQL::closeDB();
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    OutputLabels m_labels;
    wxFrame* m_frame = nullptr;
    EconosealPanel* m_pins36 = nullptr;
    EconosealPanel* m_pins18 = nullptr;
};

} // namespace

TEST_F(PinDisplay, RowsMarkTheirPins)
{
    // Bit i of a group's byte selects the i-th pin of the text, and the highest bit is written
    // first: 0x03 selects pins 7 and 19 and gives "19|7|", while 0x80 selects the eighth, 17.
    const std::vector<wxString> groups =
        OutputPinDisplay::injGroupPins("7|19|8|20|9|18|6|17|", {0x03, 0x80, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(groups[0], "19|7|");
    EXPECT_EQ(groups[1], "17|");
    EXPECT_EQ(groups[2], "");
    // A pin text shorter than the eight bits leaves the missing bits out.
    EXPECT_EQ(OutputPinDisplay::injGroupPins("7|19|", {0xFF, 0, 0, 0, 0, 0, 0, 0})[0], "19|7|");

    struct Case
    {
        const char* what;
        int code;
        bool dual;
        Marks marks;
    };
    // 0x32 is type 2 on channel 3, pin 30 of the 36-pin connector; dual adds channel 4, pin 31.
    // Channel 7 has none above it, so 0x72 marks pin 33 alone. Type 0 uses the groups instead:
    // 0x10 is channel 1, whose group "17|" gives pin 17. A code that leads to no usable pin marks
    // nothing.
    const Case cases[] = {
        {"single", 0x32, false, {{36, 30}}},
        {"inverted", 0xB2, false, {{36, 30}}},
        {"dual takes the channel above", 0x32, true, {{36, 30}, {36, 31}}},
        {"dual on channel 7 is one pin", 0x72, true, {{36, 33}}},
        {"small connector", 0x13, false, {{18, 5}}},
        {"pin text not a number", 0x23, false, {}},
        {"connector of another kind", 0x04, false, {}},
        {"no record", 0x55, false, {}},
        {"disabled", 0xFF, false, {}},
        {"injector group of channel 1", 0x10, false, {{36, 17}}},
        {"injector group beyond the groups", 0x70, false, {}},
    };
    for (const Case& c : cases)
    {
        OutputPinDisplay display(m_pins36, m_pins18, m_labels);
        // The panels are shared by all the cases, so marks from the previous one are cleared
        // first.
        display.clear();
        // Only three groups are passed, which puts channel 7 of code 0x70 past the end of the
        // vector.
        display.showRow(c.code, c.dual, std::vector<wxString>(groups.begin(), groups.begin() + 3));
        EXPECT_EQ(display.marked(), c.marks) << c.what;
    }
}

TEST_F(PinDisplay, AMarkedPinIsRedOnTheDrawing)
{
    OutputPinDisplay display(m_pins36, m_pins18, m_labels);
    // The number would be drawn over the pin and could cover the centre pixel sampled below.
    m_pins36->ShowPinNumbers(false);
    display.showPins(0x32);
    const wxSize size = m_pins36->GetSize();
    wxBitmap target(size.x, size.y, 24);
    {
        // The inner block destroys the DC, which releases the bitmap before it is converted to an
        // image.
        wxMemoryDC dc(target);
        m_pins36->Draw(dc);
    }
    const wxImage image = target.ConvertToImage();
    const wxRealPoint centre = m_pins36->GetPinCentre(30);
    // Limits rather than an exact colour leave room for shading. The low green value is what tells
    // red from white or light grey, which also have a high red value.
    EXPECT_GT(image.GetRed(static_cast<int>(centre.x), static_cast<int>(centre.y)), 200);
    EXPECT_LT(image.GetGreen(static_cast<int>(centre.x), static_cast<int>(centre.y)), 60);
    display.clear();
    EXPECT_TRUE(display.marked().empty());
}
