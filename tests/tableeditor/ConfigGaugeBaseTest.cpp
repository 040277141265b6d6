// The configuration-editor widget base: the hosted grid and its button bar are replaced, never stacked,
// when the table changes; group commands act only on the own group and never twice on the sender.
#include "common/Geometry.h"
#include "tests/tableeditor/TableRig.h"

#include <gtest/gtest.h>
#include <wx/sizer.h>

using namespace tabletest;

namespace {
// Counts direct children only, so a bar that a table switch left behind under the editor shows up
// as 2, even if it was already taken out of the sizer.
int panelsIn(wxWindow* w)
{
    int n = 0;
    for (wxWindow* child : w->GetChildren())
        if (dynamic_cast<StaticControlPanel*>(child))
            ++n;
    return n;
}
} // namespace

TEST(ConfigGaugeBase, TableSwitchesReplaceGridAndButtonBar)
{
    TableRig rig;
    // The second table is a copy of "ve" under the name "ign", and the map key repeats that name.
    // Both names used in the loop below therefore have a definition in the same description.
    auto* other = new QuorTableDesc(*rig.desc.m_tableEditors["ve"]);
    other->name = "ign";
    rig.desc.m_tableEditors["ign"] = other;
    GaugeProperties record;
    record.m_symbolName = "ve";
    record.m_width = 400;
    record.m_height = 300;
    // The property has to be in the record before the editor is constructed from it; the non-null
    // control panel asserted after init() rests on it.
    record.m_properties["hasControlPanel"] = true;
    auto* editor = new TableEditor(rig.frame, wxID_ANY, nullptr, nullptr, record);
    editor->init("ve", &rig.mgr, &rig.rt, &rig.desc);
    ASSERT_NE(editor->GetControlPanel(), nullptr);
    // init() showed "ve", so each of the three names is a real change: to "ign", back to "ve", and
    // to "ign" again.
    for (const char* name : {"ign", "ve", "ign"})
    {
        editor->GetController()->changeToTable(name);
        rig.settle();
        // Two sizer items are the grid at index 0 and one more below it. A replacement that was
        // added without removing the old one would give three or more.
        EXPECT_EQ(editor->GetSizer()->GetItemCount(), 2u) << name;
        EXPECT_EQ(panelsIn(editor), 1) << name;
        EXPECT_EQ(editor->GetSizer()->GetItem(size_t(0))->GetWindow(), editor->GetTable());
    }
    // The bar's Send goes through the widget's own write rules.
    EXPECT_NE(editor->GetControlPanel()->findButton(StaticControlPanel::SEND), nullptr);
    EXPECT_EQ(editor->GetControlPanel()->findButton(StaticControlPanel::IMPORT), nullptr);
}

TEST(ConfigGaugeBase, GroupCommands)
{
    TableRig rig;
    TableEditor* w = rig.editor;
    w->m_gaugeProperties.m_groupName = "g";
    // The sender is compared by window id, so own + 1 stands for some other widget of the group.
    const long own = w->GetId();
    struct Case
    {
        const char* what;
        wxString group;
        wxString cmd;
        long sender;
        bool selectedBefore;
        bool selectedAfter;
        wxPoint moved;
    };
    // The commands carry the offset (5, 7) in every row, but only the fourth expects it applied:
    // the group matches, the sender is another widget and this one is selected. Changing any one
    // of the three leaves the position alone.
    const Case cases[] = {
        {"other group ignored", "h", "gauge_click", own + 1, true, true, wxPoint()},
        {"click by another deselects", "g", "gauge_click", own + 1, true, false, wxPoint()},
        {"own click keeps", "g", "gauge_click", own, true, true, wxPoint()},
        {"move by another moves a selected member", "g", "gauge_move", own + 1, true, true, wxPoint(5, 7)},
        {"own move is not applied twice", "g", "gauge_move", own, true, true, wxPoint()},
        {"move leaves an unselected member", "g", "gauge_move", own + 1, false, false, wxPoint()},
        {"deselect", "g", "gauge_deselect", own, true, false, wxPoint()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        w->SetSelected(c.selectedBefore);
        // The position is read anew for each case because the widget stays where the fourth case
        // moved it; only the difference is compared.
        const wxPoint before = w->GetPosition();
        wxVariantHash command;
        command["groupname"] = c.group;
        command["cmd"] = c.cmd;
        command["sender_id"] = c.sender;
        command["target_id"] = wxString("0");
        wxVariant delta;
        delta << wxPointEx(5, 7);
        command["deltapos"] = delta;
        w->ProcessWidgetCommand(command);
        EXPECT_EQ(w->IsSelected(), c.selectedAfter);
        EXPECT_EQ(w->GetPosition() - before, c.moved);
    }
}
