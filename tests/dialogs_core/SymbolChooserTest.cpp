// The symbol chooser over a small descriptor store and a real flag store: titles, the menu's groups and
// columns, the check mark and the change event.
#include "common/EditorEvents.h"
#include "descriptors/FlagDescStore.h"
#include "dialogs/core/SymbolChooserPanel.h"
#include "widgets/GaugeProperties.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <gtest/gtest.h>

#include <map>

namespace {

// An in-memory descriptor source. The map is ordered by symbol name, which makes the order of
// entries repeatable, and the overrides these tests have no use for return empty results.
class GroupedStore : public GaugeDescManager
{
public:
    struct Entry
    {
        wxString title;
        wxString group;
    };
    WidgetThemeTableArray* GetWidgetThemes() override { return nullptr; }
    MTConfigData* getMTConfigData() override { return nullptr; }
    wxString GetGaugeSymbolType(const wxString&) override { return wxString(); }
    // An unknown symbol gives an empty title. Flags are not in this map, so asking for "fanOn"
    // ends here and the chooser has to show the name instead.
    wxString GetGaugeSymbolTitle(const wxString& symbol) override
    {
        auto it = symbols.find(symbol);
        return it == symbols.end() ? wxString() : it->second.title;
    }
    void GetSymbolDescs(SymbolGaugeDescArray& out) override
    {
        for (const auto& [name, e] : symbols)
            out.Add(SymbolGaugeDesc("gauge", name, e.title, e.group));
    }
    void GetSymbolDescs(const wxString& group, SymbolGaugeDescArray& out) override
    {
        for (const auto& [name, e] : symbols)
            if (e.group == group)
                out.Add(SymbolGaugeDesc("gauge", name, e.title, e.group));
    }
    void GetSymbolGroupListM(wxSortedArrayString& out) override
    {
        // Many symbols share a group and the sorted array accepts duplicates, so the lookup keeps
        // each group to one entry. Sorting yields Basic, Engine, Zeta whatever order the symbols
        // have.
        for (const auto& [name, e] : symbols)
            if (out.Index(e.group) == wxNOT_FOUND)
                out.Add(e.group);
    }
    int GetGaugeSettings(wxString, int, wxVariantHash&) override { return 0; }
    int SaveGaugeSettings(wxString, int, wxVariantHash&) override { return 0; }
    std::map<wxString, Entry> symbols;
};

// Fills the store with the cases the tests need: 45 symbols in one group to force column breaks,
// two symbols titled "Same" in different groups, and a flag whose group was never added. The
// chooser is built after the data is in place.
struct ChooserRig
{
    ChooserRig()
    {
        for (int i = 0; i < 45; ++i)
            store.symbols[wxString::Format("s%02d", i)] = {wxString::Format("Sensor %02d", i), "Engine"};
        store.symbols["rpm"] = {"Engine speed", "Basic"};
        store.symbols["rpm2"] = {"Same", "Basic"};
        store.symbols["rpm3"] = {"Same", "Zeta"};
        flags.AddGroup("Status");
        QuorFlagDesc flag;
        flag["name"] = "fanOn";
        flag["group_title"] = "Status";
        flags.AddFlag(flag);
        QuorFlagDesc lost;
        lost["name"] = "orphan";
        lost["group_title"] = "Nowhere";
        flags.AddFlag(lost);
        store.m_flagDescs = &flags;
        frame = new wxFrame(nullptr, wxID_ANY, "chooser");
        chooser = new SymbolChooserPanel(frame, &store);
        // The counter listens on the parent frame, so it also shows that the change event travels
        // up from the chooser.
        frame->Bind(EditorValueChangedEvent, [this](wxCommandEvent&) { ++changes; });
        frame->Show();
    }
    // The frame goes here, with idle processing completing the deferred deletion, so the chooser
    // is gone before the store and the flags it uses, which are destroyed as members afterwards.
    ~ChooserRig()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Finds the group's entry by its text, then searches inside that submenu only. A search of the
    // whole menu could not tell the two entries titled "Same" apart. A text the group lacks gives
    // wxNOT_FOUND.
    int idOf(wxMenu* menu, const wxString& sub, const wxString& text)
    {
        wxMenuItem* item = menu->FindItem(menu->FindItem(sub));
        wxMenu* submenu = item ? item->GetSubMenu() : nullptr;
        return submenu ? submenu->FindItem(text) : wxNOT_FOUND;
    }

    GroupedStore store;
    QuorFlagDescManager flags;
    wxFrame* frame;
    SymbolChooserPanel* chooser;
    int changes = 0;
};

} // namespace

TEST(SymbolChooserPanel, GroupsBreakIntoColumnsOfTwenty)
{
    ChooserRig rig;
    std::map<wxString, std::vector<int>> columns;
    // The menu belongs to the caller. The optional map receives the column lengths per group, with
    // flag groups listed under a "Flags/" prefix.
    std::unique_ptr<wxMenu> menu(rig.chooser->buildMenu(&columns));
    EXPECT_EQ(columns["Engine"], (std::vector<int>{20, 20, 5}));
    EXPECT_EQ(columns["Basic"], (std::vector<int>{2}));
    EXPECT_EQ(columns["Flags/Status"], (std::vector<int>{1}));
    EXPECT_EQ(columns.count("Flags/Nowhere"), 0u); // a flag whose group has no submenu is left out
    // Three symbol groups and the Flags submenu make four; Flags comes last, at position 3.
    ASSERT_EQ(menu->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabelText(), "Flags");
}

TEST(SymbolChooserPanel, ValueTitleMarkAndChangeEvent)
{
    ChooserRig rig;
    rig.chooser->SetValue(wxVariant("rpm"));
    EXPECT_EQ(rig.chooser->GetLabelText(), "Engine speed");
    EXPECT_EQ(rig.chooser->GetValue().GetString(), "rpm");

    {
        // The check mark is already set when buildMenu returns, so each new value is tested on a
        // freshly built menu.
        std::unique_ptr<wxMenu> menu(rig.chooser->buildMenu());
        const int shown = rig.idOf(menu.get(), "Basic", "Engine speed");
        ASSERT_NE(shown, wxNOT_FOUND);
        EXPECT_TRUE(menu->IsChecked(shown));
        rig.chooser->selectMenuItem(shown); // the name already chosen: no change
        // Delivers queued events first; without this an unwanted change event could still be
        // waiting and the zero below would pass anyway.
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(rig.changes, 0);

        // The ids belong to the menu built above, so it has to stay alive until the selection is
        // made.
        rig.chooser->selectMenuItem(rig.idOf(menu.get(), "Engine", "Sensor 07"));
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(rig.changes, 1);
        EXPECT_EQ(rig.chooser->GetSymbolName(), "s07");
        EXPECT_EQ(rig.chooser->GetLabelText(), "Sensor 07");
    }

    // A flag has no title: its name shows and its entry carries the mark.
    rig.chooser->SetSymbolName("fanOn", false);
    EXPECT_EQ(rig.chooser->GetLabelText(), "fanOn");
    {
        std::unique_ptr<wxMenu> menu(rig.chooser->buildMenu());
        // Flags are nested one level deeper than symbols: the Flags entry, then the group, then
        // the flag itself.
        wxMenuItem* flags = menu->FindItemByPosition(3);
        wxMenuItem* status = flags->GetSubMenu()->FindItemByPosition(0);
        const int id = status->GetSubMenu()->FindItem("fanOn");
        EXPECT_TRUE(menu->IsChecked(id));
    }

    // Two groups with the label's title: the later group's entry carries the mark.
    rig.chooser->SetSymbolName("rpm2", false);
    std::unique_ptr<wxMenu> menu(rig.chooser->buildMenu());
    // The chosen symbol is rpm2, which belongs to Basic, yet its entry is unmarked: the mark goes
    // by title, and Zeta's rpm3 carries the same one.
    EXPECT_FALSE(menu->IsChecked(rig.idOf(menu.get(), "Basic", "Same")));
    EXPECT_TRUE(menu->IsChecked(rig.idOf(menu.get(), "Zeta", "Same")));
}
