/*
 * Checks how a viewers controller moves field values towards the device when the user steps
 * between dialogs or sends them. Each test builds a rig, names the controller's dialog, connects
 * it to the rig's manager and adds a boost field. Results are read from the edited copy, the
 * writing queue, a recording stepper and the captured log.
 */
#include "config/QDPreferences.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/dialogs_core/ViewerRig.h"
#include "tests/support/LogCapture.h"
#include "widgets/table/StaticViewersController.h"

#include <gtest/gtest.h>

using namespace dlgtest;

namespace {
// Writes each step as a direction sign plus the dialog name, so one list shows both order and
// direction. Only "fuel" has a next dialog, and none has a previous one.
class RecordingStepper : public DialogStepperIF
{
public:
    void changeToPreviousDialog(const wxString& name) override { steps.push_back("<" + name); }
    void changeToNextDialog(const wxString& name) override { steps.push_back(">" + name); }
    bool hasNextDialog(const wxString& name) override { return name == "fuel"; }
    bool hasPrevDialog(const wxString&) override { return false; }
    std::vector<wxString> steps;
};

// The host panel owns the new field as its parent, so the returned pointer must not be deleted.
// The symbol is set before the controller gets the viewer.
STViewerTextCtrl* field(ViewerRig& rig, StaticViewersController& controller, const Symbol& symbol)
{
    auto* f = new STViewerTextCtrl(rig.host, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0);
    f->setSymbol(symbol);
    controller.addViewer(f);
    return f;
}
} // namespace

TEST(StaticViewersController, StepsSendPendingEditsEvenOffline)
{
    ViewerRig rig;
    StaticViewersController controller(rig.host, "fuel_help");
    controller.setDialogName("fuel");
    controller.setController(&rig.mgr);
    STViewerTextCtrl* boost = field(rig, controller, *rig.boost);
    controller.updateData(true);
    // No stepper is set yet, so there is no next dialog even though the name is already "fuel".
    EXPECT_FALSE(controller.hasNextDialog());

    RecordingStepper stepper;
    controller.setUserDialogManager(&stepper);
    EXPECT_TRUE(controller.hasNextDialog());
    EXPECT_FALSE(controller.hasPrevDialog());

    // The field holds a value the edited copy does not have yet: stepping puts it there and queues it.
    boost->ChangeValue("150");
    // ChangeValue() sends no text event, so the typed value has to be accepted explicitly.
    boost->acceptGuiValue();
    // Puts the edited copy back to 100 while the field keeps 150, so only the step can bring 150
    // there.
    rig.mgr.setModelData(*rig.boost, 0, 0, 100);
    ASSERT_FALSE(rig.queued("boost"));
    controller.changeToNextDialog();
    EXPECT_DOUBLE_EQ(rig.edit(*rig.boost), 150);
    EXPECT_TRUE(rig.queued("boost"));
    controller.changeToPreviousDialog();
    EXPECT_EQ(stepper.steps, (std::vector<wxString>{">fuel", "<fuel"}));
}

TEST(StaticViewersController, SendOfEveryWindowIsLogged)
{
    ConfigFolders folders;
    QDPreferences::Scope prefs(nullptr);
    ViewerRig rig;
    rig.mgr.setLinkState(true, true);
    StaticViewersController controller(rig.host, "fuel_help");
    controller.setDialogName("fuel");
    controller.setController(&rig.mgr);
    field(rig, controller, *rig.boost);
    LogCapture log;
    controller.writeData();
    // The same call is made with the preference unset and then set, so the single line counted
    // below comes from the second send.
    EXPECT_EQ(log.count("writes the values of every open window"), 0);
    QDPreferences::SetValue("/general/enableWriteBurnAll", 1L);
    controller.writeData();
    EXPECT_EQ(log.count("Send of \"fuel\" writes the values of every open window"), 1);
}
