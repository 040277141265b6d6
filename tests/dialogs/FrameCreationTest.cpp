// The frames of tables, super tables and table mappers on a real configuration-data manager: the editor
// becomes the frame's controller, the button row follows the definition, the frame shows under the title.
#include "dialogs/UserDialogFrame.h"
#include "tests/support/LogCapture.h"
#include "tests/tableeditor/TableRig.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/SuperTable.h"
#include "widgets/table/TableMapper.h"

#include <wx/app.h>

#include <gtest/gtest.h>

namespace {

// The caller gets a raw pointer and ends the frame with Destroy(); rig.frame is passed first, the
// other three arguments stay null.
UserDialogFrame* newFrame(tabletest::TableRig& rig)
{
    return new UserDialogFrame(rig.frame, nullptr, nullptr, nullptr);
}

/// The bits of the row that vary between editors: Remap 8, the remap dialog 32, Import 128.
int varyingButtons(const StaticControlPanel* panel)
{
    // Starts empty and gains a bit for each button found: a row with Remap and the remap dialog
    // but no Import gives 8 + 32 = 40.
    int mask = 0;
    for (int bit : {8, 32, 128})
        if (panel->findButton(bit))
            mask |= bit;
    return mask;
}

} // namespace

TEST(UserDialogFrame, TablesAndMappersOpenUnderTheirTitles)
{
    tabletest::TableRig rig;
    struct Case
    {
        bool mapper;
        bool threeD;
        int buttons;
    };
    for (const Case& c : {Case{false, false, UserDialogFrame::BUTTONS_ALL},
                          Case{true, false, UserDialogFrame::BUTTONS_TABLE_MAPPER},
                          Case{false, true, UserDialogFrame::BUTTONS_NO_IMPORT}})
    {
        // This is a reference into the rig's own description, so both flags are set on every pass;
        // otherwise a value from the previous case would carry over.
        QuorTableDesc& table = *rig.desc.m_tableEditors["ve"];
        table.useTableMapper = c.mapper;
        table.is3D = c.threeD;
        UserDialogFrame* frame = newFrame(rig);
        frame->createTable(table, &rig.mgr, &rig.rt, &rig.desc, nullptr);
        EXPECT_TRUE(frame->IsShown()) << c.buttons;
        EXPECT_EQ(frame->GetTitle(), "VE");
        ASSERT_NE(frame->getControlPanel(), nullptr);
        // The expected set is cut to the same three bits, so buttons outside varyingButtons()
        // cannot make the comparison fail.
        EXPECT_EQ(varyingButtons(frame->getControlPanel()), c.buttons & (8 | 32 | 128)) << c.buttons;
        EXPECT_NE(dynamic_cast<TableEditor*>(frame->getStaticViewersController()), nullptr);
        // Destroy() only schedules a top-level window for deletion; the idle pass deletes it
        // before the next case opens its frame.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    TblMapDesc mapper;
    mapper.name = "veMapper";
    mapper.ySymbol = "mapBins";
    mapper.xSymbol = "rpmBins";
    mapper.tables.Add("veTable");
    UserDialogFrame* frame = newFrame(rig);
    // A mapper opened by itself takes its title from its own name, whereas the table with
    // useTableMapper set above still shows "VE".
    frame->createMapper(mapper, &rig.mgr, &rig.symbols.table);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "veMapper");
    ASSERT_NE(frame->getControlPanel(), nullptr);
    EXPECT_EQ(varyingButtons(frame->getControlPanel()), UserDialogFrame::BUTTONS_MAPPER & (8 | 32 | 128));
    ASSERT_NE(frame->getStaticViewersController(), nullptr);
    EXPECT_EQ(frame->getStaticViewersController()->getDialogName(), "veMapper");
    EXPECT_FALSE(frame->getStaticViewersController()->getViewers().empty());
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(UserDialogFrame, ASuperTableOpensItsCurrentTableOrNoFrameAtAll)
{
    tabletest::TableRig rig;
    auto* super = new SuperTableDescriptor;
    super->name = "fuel";
    // As the only record it is also the last, so "ve" is chosen whether or not mode is 7.
    super->records.Add(SuperTableRecord("ve", "mode == 7"));
    rig.desc.m_superTables["fuel"] = super;

    // The last record applies when no condition holds.
    UserDialogFrame* frame = newFrame(rig);
    ASSERT_TRUE(frame->createSuperTable(super, &rig.mgr, &rig.rt, &rig.desc, nullptr));
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "VE");
    frame->Destroy();
    wxTheApp->ProcessIdle();

    // The registered descriptor is changed in place, leaving its only record with a table name
    // this test never defines.
    super->records[0].m_table = "gone";
    // Capturing starts before the call so that its message is counted.
    LogCapture log;
    frame = newFrame(rig);
    // No Destroy() follows here: the failed call must dispose of the frame itself, and the pointer
    // is not used again.
    EXPECT_FALSE(frame->createSuperTable(super, &rig.mgr, &rig.rt, &rig.desc, nullptr));
    wxTheApp->ProcessIdle();
    EXPECT_EQ(log.count("\"fuel\" has no current table"), 1);
    // Checked after the idle pass, when a frame scheduled for deletion has left the list; windows
    // of other types may remain.
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<UserDialogFrame*>(w), nullptr);
}
