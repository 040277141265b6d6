// The frame of a curve: the standard creator of the kind "curve" builds the curve editor, which becomes
// the frame's controller with its full button row, and shows the frame under the curve's title.
#include "dialogs/UserDialogFrame.h"
#include "tests/editors/CurveRig.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/app.h>

#include <gtest/gtest.h>

TEST(UserDialogFrame, ACurveOpensThroughItsKindsCreator)
{
    curvetest::CurveRig rig;
    UserDialogFrame::registerStandardCreators();
    const UserDialogFrame::Creator* creator = UserDialogFrame::findCreator("curve");
    ASSERT_NE(creator, nullptr);
    auto* frame = new UserDialogFrame(rig.frame, nullptr, nullptr, nullptr);
    UserDialogFrame::Sources sources{&rig.mgr, &rig.rt, &rig.desc, nullptr, nullptr, {}, {}, {}};
    // Anything but a curve definition is refused.
    QuorTableDesc table;
    EXPECT_FALSE((*creator)(*frame, &table, sources));
    ASSERT_TRUE((*creator)(*frame, rig.curves["main"], sources));
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Main");
    auto* editor = dynamic_cast<CurveEditor*>(frame->getStaticViewersController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getDialogName(), "main");
    ASSERT_NE(frame->getControlPanel(), nullptr);
    EXPECT_NE(frame->getControlPanel()->findButton(StaticControlPanel::IMPORT), nullptr);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
