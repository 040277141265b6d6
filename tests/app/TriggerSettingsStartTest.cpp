// The started program reaches the trigger settings: a description that offers the special dialog
// "triggerSettingsVisual" puts it on the window's menu bar, the window's own menu command opens it with the
// editor over the configuration, and a change in the editor lands in the edited configuration.
#include "data/STDataMgr.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "dialogs/outputs/TriggerSettingsVisualPanel.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/combobox.h>
#include <wx/menu.h>

using mainframetest::MainFrameStart;

namespace {

// Seven one-byte constants lie at offsets 0 to 6 of page 1. ign_tdcdelay has the scale 0.5, so its
// upper limit of 127.5 is the raw byte 255. The dialog name must read the same under UserDefined,
// in the subMenu entry and in the test's menuIdOf call.
const char* const kTriggerDescription =
    "[MegaTune]\nsignature = \"QK7 1.2.3\"\n\n"
    "[Constants]\npage = 1\n"
    "nCylinders = scalar, U08, 0, \"\", 1, 0, 0, 15, 0\n"
    "primary_trig1 = bits, U08, 1, [0:0], \"Missing tooth\", \"Coil type\"\n"
    "primary_trig_miss = bits, U08, 2, [0:0], \"Two missing\", \"One missing\"\n"
    "primary_trigger_sel = bits, U08, 3, [0:2], \"Normal\", \"INVALID\", \"Divide by 3\"\n"
    "ign_tdcdelay = scalar, U08, 4, \"deg\", 0.5, 0, 0, 127.5, 1\n"
    "tooth_wheel = scalar, U08, 5, \"\", 1, 0, 0, 255, 0\n"
    "trigger_tooth = scalar, U08, 6, \"\", 1, 0, 0, 255, 0\n\n"
    "[UserDefined]\ndialog = triggerSettingsVisual, \"Trigger settings\", 0\n\n"
    "[Menu]\nmenu = \"Trigger\"\nsubMenu = triggerSettingsVisual, \"Trigger settings\"\n";

// Searches depth first: a child is tested before its own children, and the first match ends the
// search. The window passed in is not tested itself, and a tree without a match gives nullptr.
template <class Panel> Panel* findPanel(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* panel = dynamic_cast<Panel*>(child))
            return panel;
        if (Panel* found = findPanel<Panel>(child))
            return found;
    }
    return nullptr;
}

} // namespace

TEST_F(MainFrameStart, TriggerSettingsOpenFromTheDescriptionsMenuAndStoreAChange)
{
    MainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    UserDialogManager* dialogs = frame->GetUserDialogManager();
    ASSERT_NE(dialogs, nullptr);
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_NE(description, nullptr);
    // Parses into the description the running program already uses, not a copy, so RebuildGUI has
    // to come after it for the new menu to appear.
    K7iniParser parser(description, nullptr);
    parser.parse(temp.write("trigger.ini", kTriggerDescription), true);
    frame->RebuildGUI();

    STDataMgrBase* st = frame->GetController()->getSTDataMgr();
    ASSERT_NE(st, nullptr);
    SymbolMgr& symbols = description->m_symbolMgr;
    // A stored 3 goes with a four-entry table further down and a stored 5 with a six-entry one:
    // the byte is one less than the number of entries.
    st->setModelData(*symbols.getSymbol("nCylinders"), 0, 0, 3);
    st->setModelData(*symbols.getSymbol("tooth_wheel"), 0, 0, 58);
    st->setModelData(*symbols.getSymbol("trigger_tooth"), 0, 0, 10);
    st->setModelData(*symbols.getSymbol("ign_tdcdelay"), 0, 0, 60);

    const int id = dialogs->menuIdOf("triggerSettingsVisual");
    ASSERT_NE(id, 0);
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabled());
    // ProcessEvent runs the handlers before it returns, so the open frame can be looked up
    // directly afterwards with the same id.
    wxCommandEvent chosen(wxEVT_MENU, id);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    UserDialogFrame* open = dialogs->getOpenFrame(id);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsShown());
    auto* host = findPanel<TriggerSettingsVisualPanel>(open);
    ASSERT_NE(host, nullptr);
    TriggerSettingsPanel* editor = host->editor();
    // The members used from here on are controls, so their creation is checked before the first is
    // touched.
    ASSERT_TRUE(editor->m_controlsCreated);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return editor->m_refTableText->GetValue() == "0, 30, 0, 30"; }, 20000));

    // SetSelection sends no event of its own in wxWidgets; the combo box event is therefore built
    // and sent by hand.
    editor->m_cylindersCombo->SetSelection(5);
    wxCommandEvent changed(wxEVT_COMBOBOX, editor->m_cylindersCombo->GetId());
    changed.SetEventObject(editor->m_cylindersCombo);
    editor->m_cylindersCombo->GetEventHandler()->ProcessEvent(changed);
    Symbol* cylinders = symbols.getSymbol("nCylinders");
    // Waits for the stored byte first and the derived table second, so a failure shows which half
    // of the change got lost. The six entries step down by 20 modulo 60: 0, 40, 20, then again.
    ASSERT_TRUE(runEventLoopUntil([&] { return st->getDataFromViewerModel(*cylinders, 0, 0) == 5; }, 20000));
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return editor->m_refTableText->GetValue() == "0, 40, 20, 0, 40, 20"; }, 20000));
}
