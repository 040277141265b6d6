// The frames of a super curve and of an interpolation widget, opened through the creators of their kinds:
// the super curve's editor is the frame's controller with the full button row, a change of curve gives
// the row to the new editor, and a set that shows no curve leaves no frame to show.
#include "dialogs/UserDialogFrame.h"
#include "editors/InterpolationWidget.h"
#include "editors/SuperCurveEditor.h"
#include "tests/editors/CurveRig.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/app.h>

#include <gtest/gtest.h>

TEST(UserDialogFrame, ASuperCurveOpensThroughItsKindsCreatorAndFollowsItsChoice)
{
    curvetest::CurveRig rig;
    UserDialogFrame::registerStandardCreators();
    const UserDialogFrame::Creator* creator = UserDialogFrame::findCreator("supercurve");
    ASSERT_NE(creator, nullptr);
    UserDialogFrame::Sources sources{&rig.mgr, &rig.rt, &rig.desc, nullptr, nullptr, {}, {}, {}};
    SuperCurveDescriptor set;
    set.name = "super";
    set.records.Add(SuperCurveRecord("main", "{mode == 1}"));
    set.records.Add(SuperCurveRecord("small", ""));
    rig.mgr.setModelData(*rig.desc.getSymbolMgr().getSymbol("mode"), 0, 0, 1);

    auto* frame = new UserDialogFrame(rig.frame, nullptr, nullptr, nullptr);
    QuorTableDesc table;
    EXPECT_FALSE((*creator)(*frame, &table, sources)) << "anything but a super curve is refused";
    ASSERT_TRUE((*creator)(*frame, &set, sources));
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Main");
    auto* first = dynamic_cast<CurveEditor*>(frame->getStaticViewersController());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(frame->getControlPanel(), nullptr);
    EXPECT_NE(frame->getControlPanel()->findButton(StaticControlPanel::IMPORT), nullptr);
    // The editor sits above its button row.
    EXPECT_TRUE(dynamic_cast<SuperCurveEditor*>(frame->GetSizer()->GetItem(size_t(0))->GetWindow()));
    EXPECT_EQ(frame->GetSizer()->GetItem(size_t(1))->GetWindow(), frame->getControlPanel());

    // The configuration now picks the other curve: its editor takes over the frame and a new button row.
    rig.mgr.setModelData(*rig.desc.getSymbolMgr().getSymbol("mode"), 0, 0, 0);
    auto* panel = dynamic_cast<SuperCurveEditor*>(frame->GetSizer()->GetItem(size_t(0))->GetWindow());
    panel->update();
    wxTheApp->ProcessIdle();
    auto* second = dynamic_cast<CurveEditor*>(frame->getStaticViewersController());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, panel->getCurrentCurveEditor());
    EXPECT_EQ(frame->GetTitle(), "Small");
    ASSERT_NE(frame->getControlPanel(), nullptr);
    EXPECT_EQ(frame->GetSizer()->GetItemCount(), 2u) << "the old button row is gone";
    frame->Destroy();
    wxTheApp->ProcessIdle();

    // A set whose curves are not defined shows nothing: the creator says so and the caller destroys it.
    SuperCurveDescriptor empty;
    empty.name = "ghost";
    empty.records.Add(SuperCurveRecord("nowhere", ""));
    auto* none = new UserDialogFrame(rig.frame, nullptr, nullptr, nullptr);
    EXPECT_FALSE((*creator)(*none, &empty, sources));
    EXPECT_FALSE(none->IsShown());
    none->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(UserDialogFrame, AnInterpolationWidgetOpensUnderItsTitleWithoutButtons)
{
    curvetest::CurveRig rig;
    UserDialogFrame::registerStandardCreators();
    const UserDialogFrame::Creator* creator = UserDialogFrame::findCreator("interpolationWidget");
    ASSERT_NE(creator, nullptr);
    UserDialogFrame::Sources sources{&rig.mgr, &rig.rt, &rig.desc, nullptr, nullptr, {}, {}, {}};
    InterpolationWidgetDescriptor d;
    d.id = "w";
    d.title = "Warm-up ramp";
    d.xAxis.max = 2000;
    d.xAxis.pointCount = 5;
    d.yAxis.min = -10;
    d.yAxis.max = 10;
    d.yAxis.pointCount = 5;
    d.x0 = {InterpolationWidgetInputField::NUMBER, "x0", "100", ""};
    d.x1 = {InterpolationWidgetInputField::NUMBER, "x1", "900", ""};
    d.y0 = {InterpolationWidgetInputField::NUMBER, "y0", "-5", ""};
    d.y1 = {InterpolationWidgetInputField::NUMBER, "y1", "5", ""};

    auto* frame = new UserDialogFrame(rig.frame, nullptr, nullptr, nullptr);
    SuperCurveDescriptor other;
    EXPECT_FALSE((*creator)(*frame, &other, sources));
    ASSERT_TRUE((*creator)(*frame, &d, sources));
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle(), "Warm-up ramp");
    auto* widget = dynamic_cast<InterpolationWidget*>(frame->getStaticViewersController());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(frame->getControlPanel(), nullptr);
    EXPECT_EQ(widget->GetField(1)->GetValue(), "900");
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
