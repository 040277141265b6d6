#include "dialogs/core/ConfigletPanel.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/dialogs_core/ViewerRig.h"
#include "tests/support/TempDir.h"

#include <wx/combobox.h>

#include <gtest/gtest.h>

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

    p.panel->select("fast");
    EXPECT_EQ(raw(rig, 0), 0xC8u);
    EXPECT_EQ(raw(rig, 4), 0xF9u); // only the masked bits: 0xF5 with 0x08 under 0x0C
    EXPECT_EQ(p.panel->getChangeCount(), 2u);
    EXPECT_TRUE(rig.queued("boost"));

    // Another preset first puts the previous one back; a value over a byte is refused, not cut.
    p.panel->select("wide");
    EXPECT_EQ(raw(rig, 0), 100u);
    EXPECT_EQ(raw(rig, 4), 0xF5u);
    EXPECT_EQ(raw(rig, 1), 0x10u);
    EXPECT_EQ(p.panel->getChangeCount(), 1u);
    EXPECT_FALSE(rig.queued("boost"));

    // A file that cannot be read is named and changes nothing.
    ScriptedBoxes boxes;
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
