#include "dialogs/core/ConfigletPanel.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/dialogs_core/ViewerRig.h"
#include "tests/support/TempDir.h"

#include <wx/combobox.h>

#include <gtest/gtest.h>

#include <memory>

using namespace dlgtest;

namespace {
struct Presets
{
    /// `strayName`: the bytes of one more file's name in the folder.
    explicit Presets(ViewerRig& rig, const std::string& strayName = std::string())
    {
        header.m_cfgTable["cfgBoost"] = new Symbol(*rig.boost); // offset 0, device 100
        header.m_cfgTable["cfgFlags"] = new Symbol(*rig.mode);  // offset 4, device 0xF0
        header.m_cfgTable["cfgFlags"]->setBit(-1, -1, 0, wxArrayString());
        header.m_cfgTable["cfgFuel"] = new Symbol(*rig.fuel); // offset 1, device 150
        dir.write("fast.quorcfg", "# fast\ncfgBoost=C8\ncfgFlags=08:0C\nunknownName=01\n");
        dir.write("wide.txt", "cfgFuel=10\ncfgBoost=1FF\n");
        dir.write("broken.quorcfg", "cfgBoost=ZZ\n");
        if (!strayName.empty())
            dir.writeNamedBytes(strayName, "cfgBoost=01\n");
        panel = new ConfigletPanel(rig.host, dir.path() + "/", &header);
        panel->SetDataMgr(&rig.mgr);
        rig.mgr.RegisterViewer(panel);
    }
    ~Presets() { header.clearCfgTable(); }

    TempDir dir;
    SymbolMgr header;
    ConfigletPanel* panel;
};

unsigned raw(ViewerRig& rig, int offset)
{
    return rig.edited.getRawBuffer(1)[offset];
}
} // namespace

TEST(ConfigletPanel, PresetsApplyUndoAndRefuse)
{
    ViewerRig rig;
    rig.edited.getRawBuffer(1)[4] = 0xF5;
    rig.device.getRawBuffer(1)[4] = 0xF5;
    Presets p(rig);
    wxArrayString offered = p.panel->getComboBox()->GetStrings();
    offered.Sort();
    EXPECT_EQ(wxJoin(offered, ','), "broken,default,fast,wide");

    ScriptedBoxes boxes;
    p.panel->select("fast");
    EXPECT_EQ(raw(rig, 0), 0xC8u);
    EXPECT_EQ(raw(rig, 4), 0xF9u); // only the masked bits: 0xF5 with 0x08 under 0x0C
    EXPECT_EQ(p.panel->getChangeCount(), 2u);
    EXPECT_TRUE(rig.queued("boost"));
    // The name the description does not know is told with its line.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(boxes.asked[0].message.Contains("line 4: unknownName is not in the firmware's description"))
        << boxes.asked[0].message;
    boxes.asked.clear();

    // Another preset first puts the previous one back; a value over a byte is refused, not cut.
    p.panel->select("wide");
    EXPECT_EQ(raw(rig, 0), 100u);
    EXPECT_EQ(raw(rig, 4), 0xF5u);
    EXPECT_EQ(raw(rig, 1), 0x10u);
    EXPECT_EQ(p.panel->getChangeCount(), 1u);
    EXPECT_FALSE(rig.queued("boost"));

    // A file that cannot be read is named and changes nothing.
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(boxes.asked[0].message.Contains("line 2: cfgBoost = 511 is no byte"))
        << boxes.asked[0].message;
    boxes.asked.clear();
    p.panel->getComboBox()->SetValue("broken");
    p.panel->select("broken");
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(boxes.asked[0].message.Contains("broken.quorcfg")) << boxes.asked[0].message;
    EXPECT_EQ(raw(rig, 1), 0x10u);
    EXPECT_EQ(p.panel->getComboBox()->GetValue(), "wide");

    p.panel->select("default");
    EXPECT_EQ(raw(rig, 1), 150u);
    EXPECT_EQ(p.panel->getChangeCount(), 0u);
    EXPECT_TRUE(rig.mgr.m_writingQueue.empty());
}

// Every line of a preset that is not blank and not a comment is applied, or told with the preset's file and
// its line in one box; a name the description does not know was passed over without a word.
TEST(ConfigletPanel, EveryPresetLineIsAppliedOrToldWithItsLine)
{
    struct Case
    {
        const char* line;
        int boost;        ///< read: the boost byte the line gives; -1: told
        const char* told; ///< the box's entry for line 2
    };
    const Case cases[] = {
        {"cfgBoost=C8", 0xC8, ""},
        {"cfgBoost= C8", 0xC8, ""},
        {"cfgBoost =\tC8", 0xC8, ""},
        {"unknownName=01", -1, "line 2: unknownName is not in the firmware's description\n"},
        {"unknownName = 01", -1, "line 2: unknownName is not in the firmware's description\n"},
        {"cfgBoost=1FF", -1, "line 2: cfgBoost = 511 is no byte\n"},
        {"q[0]=01 02", -1, "line 2: q[0] is no table of the firmware's description a preset sets\n"},
        {"h[0]=01 02", -1, "line 2: h[0] is no table of the firmware's description a preset sets\n"},
        {"page2[0]=01", -1, "line 2: page2[0] is a page line, which a preset does not set\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ViewerRig rig;
        Presets p(rig);
        p.dir.write("row.quorcfg", "# row\n" + std::string(c.line) + "\ncfgFuel=10\n");
        auto* panel = new ConfigletPanel(rig.host, p.dir.path() + "/", &p.header);
        panel->SetDataMgr(&rig.mgr);
        rig.mgr.RegisterViewer(panel);
        ScriptedBoxes boxes;
        panel->select("row");
        // The preset's other line is applied either way.
        EXPECT_EQ(raw(rig, 1), 0x10u);
        if (c.boost >= 0)
        {
            EXPECT_TRUE(boxes.asked.empty()) << boxes.asked[0].message;
            EXPECT_EQ(raw(rig, 0), unsigned(c.boost));
            continue;
        }
        EXPECT_EQ(raw(rig, 0), 100u);
        ASSERT_EQ(boxes.asked.size(), 1u);
        const wxString& message = boxes.asked[0].message;
        EXPECT_TRUE(message.Contains(p.dir.path() + "/row.quorcfg")) << message;
        EXPECT_TRUE(message.EndsWith(c.told)) << message;
        EXPECT_EQ(boxes.asked[0].caption, "Defaults");
    }
}

// A row of an h table sets the table's own cells and tells the ones past them with its line, however many:
// they were passed over without a word.
TEST(ConfigletPanel, AnHRowWiderThanItsTableSetsItsCellsAndTellsTheRest)
{
    struct Case
    {
        int cells;
        const char* told; ///< the box's entry for line 2; empty: nothing told
    };
    const Case cases[] = {
        {4, ""},
        {6, "line 2: h[0] gives 6 cells, and table h0 holds 4: cells 5 to 6 are not set\n"},
        {40, "line 2: h[0] gives 40 cells, and table h0 holds 4: cells 5 to 40 are not set\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cells);
        ViewerRig rig;
        Presets p(rig);
        // The description's table h0: four cells at bytes 8 to 11.
        const std::unique_ptr<Symbol> h0(Symbol::createArray("h0", 4, 1, 1, 8));
        p.header.m_arrayTable["h0"] = h0.get();
        std::string row = "h[0]=";
        for (int i = 0; i < c.cells; ++i)
            row += (i ? " " : "") + std::string(1, "0123456789ABCDEF"[(i + 1) / 16]) +
                   "0123456789ABCDEF"[(i + 1) % 16];
        p.dir.write("row.quorcfg", "# row\n" + row + "\n");
        auto* panel = new ConfigletPanel(rig.host, p.dir.path() + "/", &p.header);
        panel->SetDataMgr(&rig.mgr);
        rig.mgr.RegisterViewer(panel);
        ScriptedBoxes boxes;
        panel->select("row");
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(raw(rig, 8 + i), unsigned(i + 1)) << i;
        EXPECT_EQ(raw(rig, 12), 0u);
        if (*c.told == 0)
            EXPECT_TRUE(boxes.asked.empty()) << boxes.asked[0].message;
        else
        {
            ASSERT_EQ(boxes.asked.size(), 1u);
            EXPECT_TRUE(boxes.asked[0].message.EndsWith(c.told)) << boxes.asked[0].message;
        }
        p.header.m_arrayTable.erase("h0");
    }
}

// A preset whose name the system decodes to a code beyond U+10FFFF (F4 90 80 80) can be neither shown nor
// opened again: it is not offered, where listing the folder raised an assertion.
TEST(ConfigletPanel, PresetsNamedWithCodesThatAreNoCharacterAreNotOffered)
{
    for (const char* name : {"odd\xF4\x90\x80\x80.quorcfg", "odd\xF4\x90\x80\x80.txt"})
    {
        SCOPED_TRACE(name);
        ViewerRig rig;
        Presets p(rig, name);
        wxArrayString offered = p.panel->getComboBox()->GetStrings();
        offered.Sort();
        EXPECT_EQ(wxJoin(offered, ','), "broken,default,fast,wide");
    }
}

TEST(ConfigletPanel, WithoutTheFirmwareHeaderNothingCanBeChosen)
{
    ViewerRig rig;
    SymbolMgr empty;
    auto* panel = new ConfigletPanel(rig.host, "/nowhere/", &empty);
    EXPECT_EQ(panel->getComboBox(), nullptr);
}
