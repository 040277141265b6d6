// The file-set dialog's boxes as grids: the add row and the caption row above the configuration lines, the
// controls each kind of line gets, a group's caption, brackets and bottom line, radio groups per group, and
// deleting a line closing its gap (the only line of a group takes its caption and bottom line along).
#include "projects/ui/Unidlg2Test.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

namespace {
struct ItemDesc
{
    const char* name;
    const char* type;
    const char* group;
    bool mandatory;
    bool active;
};

// Base box: a mandatory base and an optional header, both filled before the add row exists. Config Files:
// a mandatory inactive map, three lines of "Inj", one ungrouped line, then the adjacent groups "Cool" and
// "Trig" of one line each, the last closing at the end of the list. The download item has no box here.
const ItemDesc kItems[] = {
    {"Base", "base", "", true, true},
    {"Opt header", "header", "", false, true},
    {"Down", "config_download", "", false, false},
    {"Map", "config", "", true, false},
    {"G1a", "config", "Inj", false, true},
    {"G1b", "config", "Inj", false, false},
    {"G1c", "config", "Inj", false, false},
    {"Free", "config", "", false, true},
    {"G2a", "config", "Cool", false, true},
    {"G2b", "config", "Trig", false, true},
};

struct BuiltDialog
{
    BuiltDialog()
    {
        FirmwareConfigItemArray array;
        for (const ItemDesc& d : kItems)
        {
            auto item = std::make_unique<FirmwareConfigItem>();
            item->m_name = d.name;
            item->m_type = d.type;
            item->m_group = d.group;
            item->m_mandatory = d.mandatory;
            item->m_active = d.active;
            item->m_isFile = true;
            item->m_value = "/nowhere/" + item->m_name;
            array.Add(item.get());
            items.push_back(std::move(item));
        }
        dialog = new Unidlg2Test(nullptr, wxID_ANY);
        dialog->setDialogType("config_upload");
        dialog->loadProject(array);
        grid = dialog->boxGrid("Config Files");
    }
    ~BuiltDialog() { dialog->Destroy(); }

    Unidlg2Test::Line* line(const wxString& name) const
    {
        for (const auto& l : dialog->lines())
            if (l->item->m_name == name && l->item->m_editState != FirmwareConfigItem::EDIT_DELETED)
                return l.get();
        return nullptr;
    }
    int rowOf(const wxString& name) const
    {
        Unidlg2Test::Line* l = line(name);
        return l && l->text ? grid->GetItemPosition(l->text).GetRow() : -1;
    }
    // The label of the caption text inside the sizer at a cell, or empty.
    wxString captionAt(int row, int column) const
    {
        wxGBSizerItem* item = grid->FindItemAtPosition(wxGBPosition(row, column));
        if (!item || !item->IsSizer())
            return wxString();
        for (wxSizerItem* part : item->GetSizer()->GetChildren())
            if (auto* text = part->IsWindow() ? dynamic_cast<wxStaticText*>(part->GetWindow()) : nullptr)
                return text->GetLabel();
        return wxString();
    }
    // Position and span of the separator sizer at a cell: "row+rows x col+cols", or "none".
    std::string sizerAt(int row, int column) const
    {
        wxGBSizerItem* item = grid->FindItemAtPosition(wxGBPosition(row, column));
        if (!item || !item->IsSizer())
            return "none";
        int rows = 0, columns = 0;
        item->GetSpan(rows, columns);
        return std::to_string(item->GetPos().GetRow()) + "+" + std::to_string(rows) + "x" +
               std::to_string(item->GetPos().GetCol()) + "+" + std::to_string(columns);
    }

    std::vector<std::unique_ptr<FirmwareConfigItem>> items;
    Unidlg2Test* dialog = nullptr;
    wxGridBagSizer* grid = nullptr;
};
} // namespace

TEST(FileSetLayout, RowsControlsAndGroupsStandWhereTheyBelong)
{
    BuiltDialog built;
    Unidlg2Test* dialog = built.dialog;
    wxGridBagSizer* grid = built.grid;
    const auto line = [&](const char* name) { return built.line(name); };
    const auto rowOf = [&](const char* name) { return built.rowOf(name); };
    const auto captionAt = [&](int r, int c) { return built.captionAt(r, c); };
    const auto sizerAt = [&](int r, int c) { return built.sizerAt(r, c); };
    ASSERT_TRUE(grid);
    EXPECT_EQ(dialog->rowNames("Config Files"),
              (std::vector<wxString>{"addNewLine BUTTON", "CAPTION", "Map", "G1a", "G1b", "G1c", "Free",
                                     "G2a", "G2b"}));
    // The add row, then the caption row.
    auto* add = dynamic_cast<wxStaticText*>(grid->FindItemAtPosition(wxGBPosition(0, 1))->GetWindow());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->GetLabel(), "Add New Line: ");
    EXPECT_EQ(grid->FindItemAtPosition(wxGBPosition(0, 2))->GetWindow()->GetName(), "ADD_LINE_COMBO");
    EXPECT_EQ(grid->FindItemAtPosition(wxGBPosition(1, 1))->GetWindow()->GetName(), "Delete Line");
    EXPECT_EQ(grid->FindItemAtPosition(wxGBPosition(1, 6))->GetWindow()->GetName(), "File select");

    EXPECT_EQ(rowOf("Map"), 2);
    EXPECT_EQ(captionAt(3, 1), " / Inj \\ ");
    EXPECT_EQ(rowOf("G1a"), 4);
    EXPECT_EQ(rowOf("G1c"), 6);
    EXPECT_EQ(sizerAt(4, 0), "4+3x0+1");
    EXPECT_EQ(sizerAt(6, 7), "4+3x7+1");
    EXPECT_EQ(sizerAt(7, 1), "7+1x1+6") << "the group's bottom line";
    EXPECT_EQ(rowOf("Free"), 8);
    EXPECT_EQ(captionAt(9, 1), " / Cool \\ ");
    EXPECT_EQ(rowOf("G2a"), 10);
    EXPECT_EQ(sizerAt(11, 1), "11+1x1+6");
    EXPECT_EQ(captionAt(12, 1), " / Trig \\ ");
    EXPECT_EQ(rowOf("G2b"), 13);
    EXPECT_EQ(sizerAt(14, 1), "14+1x1+6") << "the last item of the list closes its group right below it";

    // The first line of each group starts a radio group; the others join it.
    const auto starts = [&](const char* name) {
        return line(name)->choice->HasFlag(wxRB_GROUP) && dynamic_cast<wxRadioButton*>(line(name)->choice);
    };
    EXPECT_TRUE(starts("G1a"));
    EXPECT_FALSE(starts("G1b"));
    EXPECT_TRUE(starts("G2a"));
    EXPECT_TRUE(starts("G2b"));
    // Mandatory: no delete button, no choice, the text only enabled when active.
    EXPECT_EQ(line("Map")->remove, nullptr);
    EXPECT_EQ(line("Map")->choice, nullptr);
    EXPECT_FALSE(line("Map")->text->IsEnabled());
    EXPECT_EQ(line("Map")->text->GetName(), "Map_ctrl");
    EXPECT_EQ(line("Map")->mark->GetName(), "Map_bmap");
    EXPECT_NE(line("Free")->remove, nullptr);
    EXPECT_NE(dynamic_cast<wxCheckBox*>(line("Free")->choice), nullptr);
    // The optional header was filled before the add row: it can be unticked but not deleted.
    EXPECT_EQ(line("Opt header")->remove, nullptr);
    EXPECT_NE(dynamic_cast<wxCheckBox*>(line("Opt header")->choice), nullptr);
    // The download item has no line, yet the dialog gives it.
    EXPECT_EQ(line("Down"), nullptr);
    EXPECT_EQ(dialog->getDownloadConfigFiles().size(), 1u);
}

TEST(FileSetLayout, ADeletedLineLeavesNoGap)
{
    struct Case
    {
        const char* deleted;
        std::vector<std::pair<const char*, int>> rows;
        std::string bracket; ///< the first group's left bracket
        int trigCaptionRow;
    };
    const Case cases[] = {
        {"G1a", {{"G1b", 4}, {"G1c", 5}, {"Free", 7}, {"G2b", 12}}, "4+2x0+1", 11},
        {"G1b", {{"G1a", 4}, {"G1c", 5}, {"Free", 7}, {"G2b", 12}}, "4+2x0+1", 11},
        {"G1c", {{"G1a", 4}, {"G1b", 5}, {"Free", 7}, {"G2b", 12}}, "4+2x0+1", 11},
        {"Free", {{"G1c", 6}, {"G2a", 9}, {"G2b", 12}}, "4+3x0+1", 11},
        // The only line of "Cool": its caption, brackets and bottom line go, three rows up.
        {"G2a", {{"Free", 8}, {"G2b", 10}}, "4+3x0+1", 9},
    };
    for (const Case& c : cases)
    {
        BuiltDialog fresh;
        SCOPED_TRACE(c.deleted);
        FirmwareConfigItem* item = fresh.line(c.deleted)->item;
        fresh.dialog->OnDelete(fresh.line(c.deleted));
        EXPECT_EQ(item->m_editState, FirmwareConfigItem::EDIT_DELETED);
        for (const auto& [name, row] : c.rows)
            EXPECT_EQ(fresh.rowOf(name), row) << name;
        EXPECT_EQ(fresh.sizerAt(4, 0), c.bracket);
        EXPECT_EQ(fresh.captionAt(c.trigCaptionRow, 1), " / Trig \\ ");
        EXPECT_EQ(fresh.sizerAt(c.trigCaptionRow + 1, 0), std::to_string(c.trigCaptionRow + 1) + "+1x0+1");
        const auto names = fresh.dialog->rowNames("Config Files");
        EXPECT_EQ(std::count(names.begin(), names.end(), wxString(c.deleted)), 0);
        EXPECT_EQ(names.size(), 8u);
    }
}
