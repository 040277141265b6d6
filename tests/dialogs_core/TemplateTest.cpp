// The dialog template over the real parser's description and a real configuration-data manager: which row
// each field line becomes, the validation marks, hidden rows, and what dropped files do.
#include "common/DirHelper.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/core/STViewerComboBox.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/core/UserDialogTemplate.h"
#include "tests/dialogs_core/DialogTestSupport.h"
#include "tests/dialogs_core/ValidatorRecorder.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

namespace {

// Wraps a single string in the array type that both the marked names of build and the file lists
// of dropFiles take.
wxArrayString one(const wxString& name)
{
    wxArrayString names;
    names.Add(name);
    return names;
}

/// Records imports instead of reading files.
class ImportRecorder : public UserDialogTemplate
{
public:
    // Stands in for the step that dropFiles ends in, so the drop test counts imports by the paths
    // collected here and the files' contents never matter.
    void importFromFile(const wxString& path) override { imported.Add(path); }
    wxArrayString imported;
};

// Owns what a dialog needs: the parsed description, two models built from its symbols, the manager
// over both, and a frame as parent. The member order is part of the design. d comes first because
// both models take its symbol table and descriptor, and mgr comes after the models, so it is
// destroyed before the objects it was pointed at.
struct TemplateRig
{
    TemplateRig()
        : edited(d.data.m_symbolMgr.m_allSymbols, &d.data.m_vezaDescriptor),
          device(d.data.m_symbolMgr.m_allSymbols, &d.data.m_vezaDescriptor)
    {
        // The list of image handlers is shared by the whole process and a rig is made per test, so
        // the handler is added only when absent. Without it SaveFile could not write the PNG
        // icons.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // Told apart by their widths: marker 8, warning 9, error 10.
        int width = 8;
        for (const char* file : {UserDialogTemplate::MarkedIconFile, UserDialogTemplate::WarningIconFile,
                                 UserDialogTemplate::ErrorIconFile})
        {
            // The image takes the current width and the SetRGB call below then raises it for the
            // next pass, so the order of the file names in the loop fixes which icon gets 8, 9 and
            // 10.
            wxImage picture(width, 8);
            picture.SetRGB(wxRect(0, 0, width++, 8), 200, 10, 10);
            picture.SaveFile(icons.file(file), wxBITMAP_TYPE_PNG);
        }
        DirHelper::SetPath(DH_ICONS, icons.path());
        // Names a folder inside the temporary one that the rig does not create, which is why the
        // first test finds no presets row in its grid.
        DirHelper::SetPath(DH_CONFIGLETS, icons.file("configlets"));
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        frame = new wxFrame(nullptr, wxID_ANY, "template", wxPoint(0, 0), wxSize(500, 400));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    // The order matters. Viewers leave the manager while their windows still exist. Destroy only
    // schedules a top-level window for deletion, and ProcessIdle carries that out. The validator
    // goes last because the dialog was given a pointer to it and may use it until the window is
    // gone.
    ~TemplateRig()
    {
        mgr.UnregisterAll(false);
        frame->Destroy();
        wxTheApp->ProcessIdle();
        ValidatorRecorder::destroy(validator);
    }
    // Needs the constructor's icons, folders and models in place. The result is null when
    // newInstance hands back a controller of another type, so the first test asserts on it before
    // use.
    UserDialogTemplate* build(const wxString& dialog, const wxArrayString& marked = {})
    {
        auto* controller = UserDialogTemplate::newInstance(frame, *d.dialog(dialog), nullptr,
                                                           &d.data.m_symbolMgr, &mgr, validator, marked);
        frame->Show();
        return dynamic_cast<UserDialogTemplate*>(controller);
    }
    // Gives null for an empty cell, which lets a test check that a column is unused. Column 0
    // holds the marker or a heading, 1 the label, 2 the control, and 3 and 4 the units and the
    // status icon.
    wxWindow* at(UserDialogTemplate* t, int row, int column)
    {
        wxGBSizerItem* item = t->getGrid()->FindItemAtPosition(wxGBPosition(row, column));
        return item ? item->GetWindow() : nullptr;
    }
    // The name must exist in the parsed description, since the pointer is dereferenced directly.
    Symbol& symbol(const char* name) { return *d.data.m_symbolMgr.getSymbol(name); }

    ParsedDialogs d;
    TempDir icons;
    DirHelper::Scope folders;
    STDataModelSerial edited;
    STDataModelSerial device;
    STDataMgrFacade mgr;
    ConfigValidatorBase* validator = ValidatorRecorder::create();
    wxFrame* frame;
};

} // namespace

TEST(UserDialogTemplate, EachFieldLineBecomesItsRow)
{
    TemplateRig rig;
    UserDialogTemplate* t = rig.build("fuel", one("idleRpm"));
    ASSERT_NE(t, nullptr);

    // The second-symbol drop-down never carries validation marks; headings and unknown symbols neither.
    EXPECT_EQ(wxJoin(t->getSymbolNames(), ','), "reqFuel,injMode,idleRpm,fanMode");
    // Building the dialog is enough to register it and to have validation run. The next check asks
    // for at least one run, so further runs while the window opens do not fail the test.
    EXPECT_TRUE(ValidatorRecorder::registered(rig.validator, t));
    EXPECT_GE(ValidatorRecorder::runs(rig.validator), 1);

    // Numeric field with units: units in column 3, status icon in column 4.
    EXPECT_NE(dynamic_cast<STViewerTextCtrl*>(rig.at(t, 0, 2)), nullptr);
    auto* units = dynamic_cast<wxStaticText*>(rig.at(t, 0, 3));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->GetLabel(), "ms");
    EXPECT_EQ(rig.at(t, 0, 4), t->getIcon("reqFuel"));
    // Drop-down without units: the status icon moves to column 3.
    EXPECT_NE(dynamic_cast<STViewerComboBox*>(rig.at(t, 1, 2)), nullptr);
    EXPECT_EQ(rig.at(t, 1, 3), t->getIcon("injMode"));
    EXPECT_EQ(rig.at(t, 1, 4), nullptr);
    // The drop-down with a typed second value shows the second symbol's units, padded to six.
    EXPECT_NE(dynamic_cast<STViewerComboBoxSpec*>(rig.at(t, 3, 2)), nullptr);
    EXPECT_EQ(dynamic_cast<wxStaticText*>(rig.at(t, 3, 3))->GetLabel(), "V     ");

    // Only the marked symbol's row shows the marker.
    EXPECT_EQ(dynamic_cast<wxStaticBitmap*>(rig.at(t, 2, 0))->GetBitmap().GetWidth(), 8);
    // An unmarked row still has a bitmap control in column 0. Only its picture is invalid, so the
    // cast succeeds and IsOk tells the two states apart.
    EXPECT_FALSE(dynamic_cast<wxStaticBitmap*>(rig.at(t, 0, 0))->GetBitmap().IsOk());

    // The heading loses its "!" and is red and bold.
    auto* heading = dynamic_cast<wxStaticText*>(rig.at(t, 4, 0));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetLabel(), "Fan heading");
    EXPECT_EQ(heading->GetForegroundColour(), wxTheColourDatabase->Find("RED"));
    EXPECT_EQ(heading->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    // An unknown symbol gives the red row and no control.
    auto* lost = dynamic_cast<wxStaticText*>(rig.at(t, 5, 1));
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetLabel(), "variable 'noSuchSymbol' not found in the ini file!!!");
    // The repeated dialog line added "Fan" to the first definition: the last row.
    EXPECT_NE(dynamic_cast<STViewerComboBox*>(rig.at(t, 6, 2)), nullptr);
    // Rows 0 to 3 are fields, 4 is the heading, 5 the unknown symbol and 6 the added field, which
    // makes seven.
    EXPECT_EQ(t->getGrid()->GetRows(), 7);

    // No presets folder, no presets row; every field and the conditional heading are viewers.
    EXPECT_EQ(t->getViewers().size(), 6u);
    // Five fields (rows 0 to 3 and 6) and the heading make six. The unknown symbol in row 5 has no
    // control and so nothing to register.
    EXPECT_EQ(rig.mgr.getRegisteredCount(), 6);
}

TEST(UserDialogTemplate, HeadingRowFollowsItsVisibleCondition)
{
    TemplateRig rig;
    UserDialogTemplate* t = rig.build("fuel");
    wxWindow* heading = rig.at(t, 4, 0);
    ASSERT_NE(heading, nullptr);

    // The condition depends on injMode: 0 hides the heading and 1 shows it. Each write is followed
    // by updateData(true), which brings the row in line with the new value. The heading pointer
    // stays good throughout because the window is hidden, not removed.
    rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, 0);
    t->updateData(true);
    EXPECT_FALSE(heading->IsShown());
    rig.mgr.setModelData(rig.symbol("injMode"), 0, 0, 1);
    t->updateData(true);
    EXPECT_TRUE(heading->IsShown());
}

TEST(UserDialogTemplate, ValidationMarksFollowEachRun)
{
    TemplateRig rig;
    UserDialogTemplate* t = rig.build("fuel");
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);

    // One message for each outcome: an error, a warning, a text that is neither, and one for a
    // symbol that carries no marks.
    StringHash results;
    results["reqFuel"] = "<b>Error</b> too rich<br>check it";
    results["injMode"] = "Warning: odd mode";
    results["idleRpm"] = "Note only";
    results["sensor"] = "Error: never shown";
    t->notify(results);

    EXPECT_EQ(t->getIcon("reqFuel")->GetBitmap().GetWidth(), 10);
    EXPECT_EQ(t->getIcon("reqFuel")->GetToolTipText(), "Error too rich\ncheck it");
    EXPECT_EQ(t->getIcon("injMode")->GetBitmap().GetWidth(), 9);
    // A message with neither word gets no picture, yet its text still becomes the tool tip and its
    // label is coloured like the others.
    EXPECT_FALSE(t->getIcon("idleRpm")->GetBitmap().IsOk());
    EXPECT_EQ(t->getIcon("idleRpm")->GetToolTipText(), "Note only");
    for (const char* name : {"reqFuel", "injMode", "idleRpm"})
        EXPECT_EQ(t->getLabel(name)->GetBackgroundColour(), wxColour(205, 109, 13)) << name;
    // This symbol has a label but is not among getSymbolNames, so its message leaves the label in
    // the ordinary face colour.
    EXPECT_EQ(t->getLabel("sensor")->GetBackgroundColour(), face);

    // An empty result clears the earlier marks: each run replaces the last one and does not add to
    // it.
    t->notify(StringHash());
    EXPECT_FALSE(t->getIcon("reqFuel")->GetBitmap().IsOk());
    EXPECT_EQ(t->getLabel("reqFuel")->GetBackgroundColour(), face);
}

TEST(UserDialogTemplate, MessagesBecomePlainToolTips)
{
    // The cases cover tags dropped with their attributes, br turned into a line break, runs of
    // spaces or line breaks reduced to one, and the $MENU_LINK token removed along with the blanks
    // around it.
    struct Case
    {
        const char* message;
        const char* tip;
    } cases[] = {
        {"<b>Error</b>: x<br>y", "Error: x\ny"},
        {"Warning <a href=\"menu:fuel\">open</a> it  now", "Warning open it now"},
        {"a\r\n\r\nb\t$MENU_LINK ", "a\nb"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserDialogTemplate::cleanMessage(c.message), c.tip) << c.message;
    // Six characters is both the padding and the cut: "degrees" has seven and loses its last
    // letter, while "ms" gains four spaces.
    EXPECT_EQ(UserDialogTemplate::comboUnits("degrees"), "degree");
    EXPECT_EQ(UserDialogTemplate::comboUnits("ms"), "ms    ");
}

TEST(UserDialogTemplate, DroppedFiles)
{
    TemplateRig rig;
    // Created by hand because newInstance could not return the recording subclass. The controller
    // is set before Create builds the rows.
    auto* t = new ImportRecorder();
    t->setController(&rig.mgr);
    ASSERT_TRUE(t->Create(rig.frame, *rig.d.dialog("boostDlg"), &rig.d.data.m_symbolMgr, nullptr));
    const wxString cfg = rig.icons.write("a.quorcfg", "x");
    const wxString upper = rig.icons.write("b.QUORCFG", "x");
    const wxString text = rig.icons.write("c.txt", "x");

    // Acceptance and import are separate columns because a drop can be taken without importing:
    // b.QUORCFG returns true with no path recorded, while c.txt is imported just as a.quorcfg is.
    // A missing file and an empty list are refused.
    struct Case
    {
        wxArrayString files;
        bool accepted;
        int imports;
    } cases[] = {
        {one(cfg), true, 1},   {one(text), true, 1},
        {one(upper), true, 0}, {one(rig.icons.file("missing.quorcfg")), false, 0},
        {{}, false, 0},
    };
    wxArrayString two;
    two.Add(cfg);
    two.Add(text);
    for (const Case& c : cases)
    {
        // One window serves all the cases, so paths left from the previous case would spoil the
        // count.
        t->imported.Clear();
        EXPECT_EQ(t->dropFiles(c.files), c.accepted);
        EXPECT_EQ(int(t->imported.size()), c.imports);
    }
    t->imported.Clear();
    // Each of these files is accepted alone. Together they are refused as a whole, with not even
    // the first one imported.
    EXPECT_FALSE(t->dropFiles(two));
    EXPECT_TRUE(t->imported.empty());
}
