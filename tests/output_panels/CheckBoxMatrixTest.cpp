// The first-generation output matrix as a real window under Xvfb: cell values and the order in which its
// observers hear of a click, the test buttons' commands and how they are switched off, the usage texts,
// the real-cylinder-order row and the arrow picture.
#include "dialogs/outputs/CheckBoxMatrix.h"
#include "data/CylinderOrders.h"
#include "dialogs/outputs/CheckBoxMatrixViewer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <memory>
#include <vector>

namespace {

/// What the matrix tells its observers, with the row value each time as the observer sees it.
struct CbmRecorder : ObserverBase
{
    // Holds a reference to the pointer, not its value: the rig builds the recorder while the
    // pointer is still null and creates the matrix afterwards.
    explicit CbmRecorder(CheckBoxMatrix*& matrix) : matrix(matrix) {}
    void notify(int state) override
    {
        // Reads the row's value at the moment of the call, which is how the tests tell a message
        // sent before the change from one sent after it.
        heard.push_back(wxString::Format("state %d value %d", state, value()));
    }
    void notify(int row, int column) override
    {
        // Uses the row named in the message, so watchedRow does not matter here.
        heard.push_back(wxString::Format("cell %d,%d value %d", row, column, matrix->getValue(row)));
    }
    void notify(const wxString& command) override { commands.push_back(command); }
    // Records just that the message came and when; the tests read the new byte from the matrix.
    void notify(wxVariantHash&) override { heard.push_back("order"); }
    int value() const { return matrix->getValue(watchedRow); }

    CheckBoxMatrix*& matrix;
    // The row whose value goes with the state messages, which name no row themselves. A test sets
    // it before it clicks.
    int watchedRow = 0;
    std::vector<wxString> heard;
    std::vector<wxString> commands;
};

// Puts a matrix with an attached recorder into a shown frame and plays the user. Setting a wx
// control's value from code sends no command event, so the helpers change the control first and
// then send the event a real click would cause.
struct CbmRig
{
    CbmRig() : desc(CheckBoxMatrixViewer::getTestDesc()), recorder(matrix)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "matrix", wxPoint(0, 0), wxSize(900, 600));
        matrix = new CheckBoxMatrix(desc.get(), frame, wxID_ANY);
        matrix->m_observers.Add(&recorder);
        frame->Show();
    }
    ~CbmRig()
    {
        // Destroy only schedules a top-level window for deletion, and the idle pass carries it
        // out. Both happen while the recorder and the description still exist, as members are
        // destroyed after this body.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void click(int row, int column)
    {
        wxCheckBox* box = matrix->getObject(row, column);
        box->SetValue(!box->GetValue());
        // The event carries the box's id, object and new state, as handlers may look at any of the
        // three.
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetEventObject(box);
        event.SetInt(box->GetValue() ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(event);
    }
    void toggle(int row)
    {
        wxToggleButton* button = matrix->testButton(row);
        button->SetValue(!button->GetValue());
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
        event.SetEventObject(button);
        event.SetInt(button->GetValue() ? 1 : 0);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void press(int id)
    {
        // Goes straight to the matrix by id, so no button object has to be looked up.
        wxCommandEvent event(wxEVT_BUTTON, id);
        matrix->GetEventHandler()->ProcessEvent(event);
    }
    void choose(int entry)
    {
        matrix->cylOrderCombo()->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, ID_CBM_CYLORDER_COMBO);
        event.SetInt(entry);
        matrix->cylOrderCombo()->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<wxString> labels() const
    {
        std::vector<wxString> out;
        for (int r = 0; r < 8; ++r)
            out.push_back(matrix->cylinderText(r)->GetLabel());
        return out;
    }

    std::unique_ptr<CheckBoxMatrixDesc> desc;
    // Owned by the frame as its child window, so the rig must not delete it. It is declared before
    // the recorder, which is given a reference to it.
    CheckBoxMatrix* matrix = nullptr;
    CbmRecorder recorder;
    wxFrame* frame;
};

} // namespace

TEST(CheckBoxMatrix, RowValuesFollowTheBoxesAndObserversHearStateBeforeAndCellAfterTheChange)
{
    CbmRig rig;
    EXPECT_EQ(rig.matrix->size(), 8);
    EXPECT_EQ(rig.matrix->getValue(5), 0) << "a row never computed";
    // A row that does not exist reads as 0 too.
    EXPECT_EQ(rig.matrix->getValue(42), 0);
    rig.recorder.watchedRow = 5;
    rig.click(5, 0);
    rig.click(5, 3);
    // Column n counts 2 to the power n: columns 0 and 3 give 1 + 8 = 9.
    EXPECT_EQ(rig.matrix->getValue(5), 9);
    // For each click the state message still sees the old row value and the cell message the new
    // one.
    EXPECT_EQ(rig.recorder.heard, (std::vector<wxString>{"state 1 value 0", "cell 5,0 value 1",
                                                         "state 1 value 1", "cell 5,3 value 9"}));
    rig.recorder.heard.clear();
    rig.matrix->setValue(5, 3, false);
    EXPECT_EQ(rig.matrix->getValue(5), 1);
    EXPECT_TRUE(rig.recorder.heard.empty()) << "setValue tells no one";
    rig.click(5, 0);
    EXPECT_EQ(rig.recorder.heard, (std::vector<wxString>{"state 0 value 1", "cell 5,0 value 0"}));

    // Rows are laid out from the last at the top: "InjGroup 7" holds the first box on screen.
    wxCheckBox* first = rig.matrix->getObject(7, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), wxString::Format("ID_CHECKBOX-%i", first->GetId()));
    EXPECT_LT(first->GetPosition().y, rig.matrix->getObject(6, 0)->GetPosition().y);
    EXPECT_LT(first->GetPosition().x, rig.matrix->getObject(7, 1)->GetPosition().x);
    EXPECT_EQ(first->GetBackgroundColour(), wxColour("#808000"));
    EXPECT_EQ(rig.matrix->getObject(8, 0), nullptr);
    EXPECT_EQ(rig.matrix->getObject(0, -1), nullptr);
    // A row outside the matrix is ignored, just as getObject above answers null for one.
    rig.matrix->setValue(9, 0, true);

    // Without observers, clicks still tick and relabel.
    rig.matrix->m_observers.Clear();
    rig.click(2, 7);
    // The last column alone: 2 to the power 7.
    EXPECT_EQ(rig.matrix->getValue(2), 128);
    rig.toggle(2);
    EXPECT_EQ(rig.matrix->testButton(2)->GetLabel(), "ON");
    // The two entries left from the last click before the observers were cleared; nothing was
    // added.
    EXPECT_EQ(rig.recorder.heard.size(), 2u);
    EXPECT_TRUE(rig.recorder.commands.empty());
}

TEST(CheckBoxMatrix, TestButtonsSendTheirCommandsAndHidingSwitchesPressedOnesOff)
{
    CbmRig rig;
    for (int r = 0; r < 8; ++r)
    {
        EXPECT_FALSE(rig.matrix->testButton(r)->IsShown());
        EXPECT_EQ(rig.matrix->testButton(r)->GetLabel(), "OFF");
    }
    rig.matrix->showTestButtons(true);
    struct Case
    {
        int row;
        const char* on;
        const char* off;
    } cases[] = {{7, "Manmdhf0bye", "Manmdh70bye"},
                 {0, "Manmdh80bye", "Manmdh00bye"},
                 {2, "Manmdha0bye", "Manmdh20bye"}};
    // The digit after the common start is the row when switching off and the row plus 8, in hex,
    // when switching on: row 7 gives 7 and f, row 2 gives 2 and a.
    for (const Case& c : cases)
    {
        rig.recorder.commands.clear();
        rig.toggle(c.row);
        EXPECT_EQ(rig.matrix->testButton(c.row)->GetLabel(), "ON");
        rig.toggle(c.row);
        EXPECT_EQ(rig.matrix->testButton(c.row)->GetLabel(), "OFF");
        EXPECT_EQ(rig.recorder.commands, (std::vector<wxString>{c.on, c.off})) << c.row;
    }

    rig.recorder.commands.clear();
    rig.matrix->SwitchOffAllsignals();
    // With no button pressed there is nothing to send.
    EXPECT_TRUE(rig.recorder.commands.empty());
    rig.toggle(2);
    rig.recorder.commands.clear();
    rig.matrix->SwitchOffAllsignals();
    EXPECT_EQ(rig.recorder.commands, (std::vector<wxString>{"Manmdh20bye"}));
    EXPECT_EQ(rig.matrix->testButton(2)->GetLabel(), "ON") << "the button keeps its state";
    // Released again, or its command would turn up among those expected from hiding the buttons
    // below.
    rig.toggle(2);

    // Pressed in the order 4, 1, yet the commands come out as 1, 4: hiding goes through the rows
    // and not through the history of clicks.
    rig.toggle(4);
    rig.toggle(1);
    rig.recorder.commands.clear();
    rig.matrix->showTestButtons(false);
    EXPECT_EQ(rig.recorder.commands, (std::vector<wxString>{"Manmdh10bye", "Manmdh40bye"}));
    for (int r : {1, 4})
    {
        EXPECT_FALSE(rig.matrix->testButton(r)->GetValue());
        EXPECT_EQ(rig.matrix->testButton(r)->GetLabel(), "OFF");
        EXPECT_FALSE(rig.matrix->testButton(r)->IsShown());
    }
    rig.recorder.commands.clear();
    rig.matrix->showTestButtons(true);
    // Showing the buttons again does not bring back the pressed state, so no command goes out.
    EXPECT_TRUE(rig.recorder.commands.empty());
}

TEST(CheckBoxMatrix, UsageTextsAreRedWithTheirConflict)
{
    CbmRig rig;
    rig.matrix->setOutput(2, "Injector 2", true, "Idle solenoid");
    EXPECT_EQ(rig.matrix->usageText(2)->GetLabel(), "Injector 2 (CONFLICTED: Idle solenoid)");
    EXPECT_EQ(rig.matrix->usageText(2)->GetForegroundColour(), wxColour(255, 0, 0));
    // The conflict's name is passed again, but the flag decides: the text drops it and turns
    // black.
    rig.matrix->setOutput(2, "Injector 2", false, "Idle solenoid");
    EXPECT_EQ(rig.matrix->usageText(2)->GetLabel(), "Injector 2");
    EXPECT_EQ(rig.matrix->usageText(2)->GetForegroundColour(), wxColour(0, 0, 0));
    // Rows on either side of the valid range are ignored.
    rig.matrix->setOutput(8, "nowhere", false, "");
    rig.matrix->setOutput(-1, "nowhere", false, "");
    EXPECT_GE(rig.matrix->usageText(2)->GetSize().x, rig.matrix->usageText(2)->GetBestSize().x)
        << "the grid makes room for a longer text";
}

TEST(CheckBoxMatrix, TheRealCylinderOrderRowShowsTheStoredChoiceAndWritesBackThroughItsObservers)
{
    CbmRig rig;
    EXPECT_FALSE(rig.matrix->cylOrderCombo()->IsShown()) << "hidden until a binding shows it";
    // Capital X stands for labels not yet filled by an update; unused places show a small x
    // afterwards.
    EXPECT_EQ(rig.labels(), std::vector<wxString>(8, "X"));
    rig.matrix->showRealCylinderOrder(true);
    EXPECT_TRUE(rig.matrix->cylOrderCombo()->IsShown());
    EXPECT_TRUE(rig.matrix->cylinderText(7)->IsShown());

    // 0x21: the list of four, position 3 ("1-3-2-4") turned once.
    rig.matrix->update(3, 0x21);
    EXPECT_EQ(rig.matrix->cylOrderCombo()->GetCount(), CylinderOrders::get(4).size());
    EXPECT_EQ(rig.matrix->cylOrderCombo()->GetSelection(), 3);
    // The low half of the byte is the rotation, the high half the list position less one: 0x21
    // gives position 2 + 1 = 3 and rotation 1. The first argument is the cylinder count less one,
    // so 3 selects the list of four.
    EXPECT_EQ(rig.matrix->cylRotate(), 1);
    // Turned once, 1-3-2-4 becomes 3-2-4-1, and the labels hold it from the last index back: index
    // 3 shows 3 and index 0 shows 1. Four cylinders leave indexes 4 to 7 unused.
    EXPECT_EQ(rig.labels(), (std::vector<wxString>{"1", "4", "2", "3", "x", "x", "x", "x"}));
    EXPECT_EQ(rig.matrix->getRealCylinderOrder(), 0x21);

    rig.matrix->update(3, 0x01);
    EXPECT_EQ(rig.matrix->cylOrderCombo()->GetStringSelection(), "1-3-4-2");
    EXPECT_EQ(rig.labels(), (std::vector<wxString>{"1", "2", "4", "3", "x", "x", "x", "x"}));

    // The buttons turn through 0 .. max and write back; the labels wait for the refresh.
    rig.matrix->update(3, 0x00);
    rig.recorder.heard.clear();
    // Turning left from 0 wraps to 3, the highest rotation for four cylinders, and turning right
    // from there wraps to 0.
    rig.press(ID_CBM_CYL_LEFT_ROTATE_BUTTON);
    EXPECT_EQ(rig.matrix->getRealCylinderOrder(), 0x03);
    rig.press(ID_CBM_CYL_RIGHT_ROTATE_BUTTON);
    EXPECT_EQ(rig.matrix->getRealCylinderOrder(), 0x00);
    EXPECT_EQ(rig.recorder.heard, (std::vector<wxString>{"order", "order"}));
    rig.choose(0);
    EXPECT_EQ(rig.matrix->getRealCylinderOrder(), 255) << "Not Selected whatever the rotation";
    rig.choose(5);
    // Position 5 is stored as 4 in the high half, with the rotation back at 0.
    EXPECT_EQ(rig.matrix->getRealCylinderOrder(), 0x40);

    // A byte that names no order is shown as invalid and kept until the user picks one.
    rig.matrix->update(3, 0xF5);
    EXPECT_EQ(rig.matrix->cylOrderCombo()->GetStringSelection(), "INVALID");
    EXPECT_EQ(rig.labels(), std::vector<wxString>(8, "x"));
    rig.press(ID_CBM_CYL_RIGHT_ROTATE_BUTTON);
    // The press turns the rotation but must not overwrite a stored byte that cannot be
    // interpreted.
    EXPECT_EQ(rig.matrix->getRealCylinderOrder(), 0xF5);
    rig.choose(2);
    // (2 - 1) * 16 + 1 = 0x11.
    EXPECT_EQ(rig.matrix->getRealCylinderOrder(), 0x11) << "position 2 with the rotation turned meanwhile";

    rig.matrix->realCylinderOrderNotSupported();
    // The orders are replaced by a single entry, which is also selected, so the user has nothing
    // to pick.
    ASSERT_EQ(rig.matrix->cylOrderCombo()->GetCount(), 1u);
    EXPECT_EQ(rig.matrix->cylOrderCombo()->GetString(0), "Not Available");
    EXPECT_EQ(rig.matrix->cylOrderCombo()->GetSelection(), 0);

    rig.matrix->showRealCylinderOrder(false);
    EXPECT_FALSE(rig.matrix->cylOrderCombo()->IsShown());
    EXPECT_FALSE(rig.matrix->cylinderText(0)->IsShown());
}

TEST(CheckBoxMatrix, ADescriptionWithListsOfDifferentLengthsUsesTheShortest)
{
    auto desc = CheckBoxMatrixViewer::getTestDesc();
    // Takes three of the eight bit values away, while the colour list grows by one. The rows must
    // follow the shorter list, or the matrix would read past its end.
    desc->m_bitValues.RemoveAt(5, 3);
    desc->m_rowColours.Add("#123456");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "matrix");
    auto* matrix = new CheckBoxMatrix(desc.get(), frame, wxID_ANY);
    EXPECT_EQ(matrix->size(), 5);
    EXPECT_EQ(matrix->getObject(5, 0), nullptr);
    matrix->setValue(4, 4, true);
    // The last remaining row works normally: column 4 counts 16.
    EXPECT_EQ(matrix->getValue(4), 16);
    matrix->showTestButtons(true);
    EXPECT_EQ(matrix->testButton(5), nullptr);
    // The description is released at the end of the test, after the idle pass has deleted the
    // matrix built from it.
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(CheckBoxMatrix, TheArrowIsAFilledRedPolygonFromBaseToTip)
{
    // The first two numbers are the base and the last two the tip, so the arrow points straight up
    // over 100 pixels.
    const std::vector<wxPoint> polygon = CheckBoxMatrix::arrowPolygon(15, 100, 15, 0);
    // Runs up the right side of the shaft, out to the head, over the tip at (15, 0) and down the
    // left side to the middle of the base. The shaft spans x 12 to 17 and the head 6 to 23.
    const std::vector<wxPoint> expected = {{17, 100}, {17, 15}, {23, 17},  {15, 0},
                                           {6, 17},   {12, 15}, {12, 100}, {15, 100}};
    EXPECT_EQ(polygon, expected);

    const wxImage image = CheckBoxMatrix::getArrow(15, 100, 15, 0).ConvertToImage();
    ASSERT_EQ(image.GetWidth(), 30);
    ASSERT_EQ(image.GetHeight(), 100);
    // Pixels outside the arrow must have the system's button colour, which depends on the theme
    // and so cannot be a fixed value.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    struct Pixel
    {
        int x, y;
        // (17, 10) lies in the head. (22, 60) is within the head's width but far below it, beside
        // the shaft, so it must stay background.
        bool red;
    } pixels[] = {{15, 60, true}, {15, 10, true}, {17, 10, true},
                  {2, 60, false}, {28, 5, false}, {22, 60, false}};
    for (const Pixel& p : pixels)
    {
        const wxColour at(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
        EXPECT_EQ(at, p.red ? wxColour(255, 0, 0) : face) << p.x << "," << p.y;
    }
    // A tip below its base gives a one-pixel-high picture instead of an invalid bitmap.
    EXPECT_TRUE(CheckBoxMatrix::getArrow(0, 0, 0, 10).IsOk());
}
