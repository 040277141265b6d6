// A super curve picks its curve from the configuration; the interpolation widget shows configuration
// values and expressions as whole numbers.
#include "editors/InterpolationWidget.h"
#include "editors/SuperCurveEditor.h"
#include "tests/editors/CurveRig.h"

#include <gtest/gtest.h>

using curvetest::CurveRig;

TEST(SuperCurve, TheFirstTrueConditionElseTheLastRecordWins)
{
    struct Case
    {
        int mode;
        const char* shown;
    };
    // Records: main when mode is 1, small when mode is 1 or 2, seq otherwise (its condition is never true).
    const Case cases[] = {{1, "main"}, {2, "small"}, {0, "seq"}, {7, "seq"}};
    CurveRig rig;
    SuperCurveDescriptor set;
    set.name = "super";
    set.records.Add(SuperCurveRecord("main", "{mode == 1}"));
    set.records.Add(SuperCurveRecord("", ""));
    set.records.Add(SuperCurveRecord("small", "{mode == 1 || mode == 2}"));
    set.records.Add(SuperCurveRecord("seq", "{0}"));
    auto* panel = new SuperCurveEditor(rig.frame, nullptr, &set, &rig.desc.m_curveEditors, nullptr, &rig.mgr,
                                       &rig.rt, &rig.desc.getSymbolMgr(), nullptr);
    for (const Case& c : cases)
    {
        rig.mgr.setModelData(*rig.desc.getSymbolMgr().getSymbol("mode"), 0, 0, c.mode);
        CurveEditor* before = panel->getCurrentCurveEditor();
        const wxString beforeName = before ? before->getDialogName() : wxString();
        panel->update();
        ASSERT_NE(panel->getCurrentCurveEditor(), nullptr);
        EXPECT_EQ(panel->getCurrentCurveEditor()->getDialogName(), c.shown) << c.mode;
        if (beforeName == c.shown)
        {
            EXPECT_EQ(panel->getCurrentCurveEditor(), before) << "the same winner keeps its editor";
        }
    }
    panel->Destroy();
}

TEST(InterpolationWidget, FieldsShowWholeNumbersAndTheGraphTheirPoints)
{
    CurveRig rig;
    Symbol& gain = rig.define(rig.symbols.scalar("gain", 1, 40, 4), 0.01, 0, 5000, 2);
    rig.mgr.setModelData(gain, 0, 0, 1234.56);
    InterpolationWidgetDescriptor d;
    d.id = "w";
    d.xAxis.min = 0;
    d.xAxis.max = 2000;
    d.xAxis.pointCount = 5;
    d.yAxis.min = -10;
    d.yAxis.max = 10;
    d.yAxis.pointCount = 5;
    d.x0 = {InterpolationWidgetInputField::NUMBER, "x0", "100", ""};
    d.x1 = {InterpolationWidgetInputField::VARIABLE, "x1", "gain", "{mode}"};
    d.y0 = {InterpolationWidgetInputField::EXPRESSION, "y0", "{0 - 7.9}", ""};
    d.y1 = {InterpolationWidgetInputField::VARIABLE, "y1", "nothing", ""};
    auto* widget = new InterpolationWidget(rig.frame, &d, &rig.mgr, &rig.rt, &rig.desc.getSymbolMgr());
    deliverPendingEvents();
    EXPECT_EQ(widget->GetField(0)->GetValue(), "100");
    EXPECT_EQ(widget->GetField(1)->GetValue(), "1235");
    EXPECT_EQ(widget->GetField(2)->GetValue(), "-7");
    EXPECT_EQ(widget->GetField(3)->GetValue(), "INVALID");
    EXPECT_FALSE(widget->GetField(1)->IsEnabled()) << "mode is 0";
    ASSERT_EQ(widget->GetGraph()->m_points.size(), 1u) << "the point with the invalid field is left out";
    EXPECT_EQ(widget->GetGraph()->m_points[0].x, 100);
    EXPECT_EQ(widget->GetGraph()->m_points[0].y, -7);
    widget->Destroy();
}
