// The descriptor editor on a live needle: rows from a layout, slider and text edits going into the
// descriptor while the gauge repaints, "Ok" storing the row of a real descriptor file, "Cancel" and
// "Reset" restoring, "Save As" adding a row and switching the gauge.
#include "common/QuorMessage.h"
#include "tests/descriptors/DescriptorStoreSupport.h"
#include "tests/gauges/GaugesTestSupport.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "widgets/QuorWidgetBaseEditor.h"
#include "widgets/gauges/QuorGaugeDescDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using namespace gaugestest;

namespace {

/// The gauges' store, whose storing goes to a real descriptor file.
class FileBackedStore : public ThemedStore
{
public:
    // Only the write to the file is passed on; the descriptor object itself stays in this store's
    // list.
    bool SaveGaugeDescriptor(QUORGaugeDesc* desc) override { return real->SaveGaugeDescriptor(desc); }
    // The file decides first: when it refuses the row, for instance because the name exists, the
    // method returns before this store's list changes. After a success the descriptor moves from
    // the real store's list to this one, so that a single store owns it.
    bool AddGaugeDescriptor(QUORGaugeDesc* desc) override
    {
        if (!real->AddGaugeDescriptor(desc))
            return false;
        // The gauges look their descriptors up here; this store owns them.
        real->m_gaugeDescs.Remove(desc);
        m_gaugeDescs.Add(desc);
        return true;
    }
    short ManageColoredArea(short op, ColoredArea* area, int descId) override
    {
        // Range changes reach the file during this call, without waiting for SaveGaugeDescriptor.
        // That is why the range test finds them stored before any "Ok".
        return real->ManageColoredArea(op, area, descId);
    }
    // Borrowed from the StoreFixture and set by EditorWorld. The overrides above use it without a
    // null check, so it must be set before anything is stored.
    GaugeDescManagerSQL* real = nullptr;
};

// Builds one layout row, with the name doubling as the title. min and max are in the units of the
// control, which shows the descriptor's value times factor: 0.62 with factor 100 stands at 62 on a
// slider from 0 to 100.
GDDesc Entry(const char* name, const char* type, int min, int max, int factor, const char* page = "Scale")
{
    GDDesc e;
    e.m_name = name;
    e.m_title = name;
    e.m_type = type;
    e.m_min = min;
    e.m_max = max;
    e.m_factor = factor;
    e.m_page = page;
    return e;
}

// Sets up one live gauge with its editor. The descriptor exists twice, as a row in a real file and
// as an object in the store, so a test can tell an edit held in memory (desc()) from one that was
// saved (stored()).
struct EditorWorld
{
    EditorWorld()
    {
        // The file must hold its rows before LoadDescriptors reads it. Both ranges carry desc_id
        // 1, the id of the descriptor row.
        descstest::Execute(
            files.descFile,
            {"insert into descriptors (id, name, type, numformat, Lo, Hi, MajorDiv, MinorDiv, "
             "TickTextRadius) values (1, 'rpmdial', 'speed', '%.0f', 0, 8000, 8, 5, 0.62)",
             "insert into colored_areas (id, min, max, colorname, desc_id) values (1, 0, 6000, "
             "'yellow', 1), (2, 6000, 8000, 'red', 1)"});
        EXPECT_TRUE(files.store->LoadDescriptors(files.descFile));
        store.real = files.store.get();
        store.config = &world.config;
        store.themes = world.store.themes;
        FillRpmDesc(store.desc("rpmdial", "speed"));
        // The id ties the descriptor in memory to row 1 of the file, the row that stored() reads
        // and that owns the two ranges.
        store.desc("rpmdial", "speed")["id"] = 1L;
        store.index("rpm", "speed", "Engine speed", "Engine");
        store.m_groupManager = &world.groups;
        // Registered before the gauge is made, so that the gauge and its editor work on this
        // store.
        world.context().setObject("GaugeDescManager", &store);
        // One entry for each kind of row and scaling the tests need, spread over three page names
        // that become the three notebook pages.
        layout = {Entry("MajorDiv", "slider", 1, 20, 1),
                  Entry("TickTextRadius", "slider", 0, 100, 100),
                  Entry("Hi", "numeric", 0, 0, 1),
                  Entry("TickTextHeight", "numeric", 0, 0, 100),
                  Entry("unit", "string", 0, 0, 1),
                  Entry("EndAngle", "slider", 0, 720, 1, "Dial"),
                  Entry("onlyArc", "slider", 0, 10, 1, "Dial"),
                  Entry("areas", "coloredareas", 0, 0, 1, "Ranges")};
        // Entry 6 is onlyArc. Allowing it for type 2 alone leaves it out for the gauge made below
        // with type 0. The index depends on the order of the list above.
        layout[6].m_validTypes.Add(2);
        gauge = world.make(0, "rpm", wxRect(10, 10, 300, 300));
        // Counts paints ahead of the gauge's own handler. Without Skip() that handler would not
        // run and the gauge would draw nothing.
        gauge->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        world.frame->Raise();
    }
    QuorGaugeDescDialog* open()
    {
        // Shown modeless, so Show() returns and the test can go on driving the editor.
        dialog = new QuorGaugeDescDialog(gauge, nullptr, &layout);
        dialog->Show();
        return dialog;
    }
    // Hands the event straight to the button, from where it travels up to the dialog. The handler
    // has finished when this returns, so results can be checked without running the event loop.
    void click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog);
        dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
    }
    /// Types a text and presses Enter, as far as the row sees it.
    void enter(const wxString& property, const wxString& text)
    {
        wxTextCtrl* control = dialog->FindRow(property)->textCtrl;
        // ChangeValue sends no text event, so the Enter below is the only thing that can make the
        // row store the text.
        control->ChangeValue(text);
        wxCommandEvent event(wxEVT_TEXT_ENTER, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    // Opens its own connection for each call and so sees what is in the file, not what the editor
    // holds. A missing row gives -999. The column is pasted into the SQL because only values can
    // be bound.
    double stored(const wxString& column, const wxString& name = "rpmdial")
    {
        wxSQLite3Database db;
        db.Open(files.descFile);
        wxSQLite3Statement s = db.PrepareStatement("select " + column + " from descriptors where name = ?;");
        s.Bind(1, name);
        wxSQLite3ResultSet rows = s.ExecuteQuery();
        const double value = rows.NextRow() ? rows.GetDouble(0) : -999;
        // SQLite does not fully close a connection while a statement is still open, so the result
        // goes first.
        rows.Finalize();
        db.Close();
        return value;
    }
    // Asks the gauge anew each time, so after "Save As" this is the new descriptor and no longer
    // the opened one.
    QUORGaugeDesc& desc() { return *gauge->GetCurrentDesc(); }

    GaugesWorld world;
    // Declared before the store, which borrows files.store, and therefore destroyed after it.
    descstest::StoreFixture files;
    FileBackedStore store;
    std::vector<GDDesc> layout;
    QuorWidgetBase* gauge = nullptr;
    QuorGaugeDescDialog* dialog = nullptr;
    /// The editor closed itself (a modeless dialog is deleted on the next idle).
    bool isClosed() const { return wxTheApp->IsScheduledForDestruction(dialog); }
    int paints = 0;
};

TEST(DescEditor, RowsFollowTheLayoutAndTheGaugeType)
{
    EditorWorld w;
    w.open();
    wxNotebook* pages = w.dialog->GetNotebook();
    ASSERT_EQ(pages->GetPageCount(), 3u);
    EXPECT_EQ(pages->GetPageText(1), "Dial");
    // The needle is not in the arc bar's list: no row.
    EXPECT_EQ(w.dialog->FindRow("onlyArc"), nullptr);
    EXPECT_EQ(w.dialog->FindRow("MajorDiv")->slider->GetValue(), 8);
    // 0.62 times the factor 100.
    EXPECT_EQ(w.dialog->FindRow("TickTextRadius")->slider->GetValue(), 62);
    EXPECT_EQ(w.dialog->FindRow("Hi")->textCtrl->GetValue(), "8000");
    EXPECT_EQ(w.dialog->FindRow("TickTextHeight")->textCtrl->GetValue(), "8");
    EXPECT_EQ(w.dialog->FindRow("unit")->textCtrl->GetValue(), "rpm");
    EXPECT_TRUE(w.dialog->IsRefreshButton());
    w.click(QuorGaugeDescDialog::ID_CANCEL);
    EXPECT_TRUE(w.isClosed());
}

TEST(DescEditor, TheNoteUnderTheRowsIsShownAsTextNotAsMarkup)
{
    EditorWorld w;
    QuorMessageHashClass catalogue;
    const std::string document =
        "<ErrorMessages><Message name=\"QuorGaugeDescDialogNote\" type=\"info\" message=\"Changes apply to "
        "every gauge.\"><![CDATA[<i>Changes apply to every gauge.</i>]]></Message></ErrorMessages>";
    wxString error;
    ASSERT_TRUE(QuorMessageHashHelper::ParseData(catalogue, document.data(), document.size(), error))
        << error;
    // Must be in place before the dialog opens, as the test reads the note right after that.
    w.world.context().setObject("QuorMessageHashClass", &catalogue);
    w.open();
    bool found = false;
    for (wxWindow* child : w.dialog->GetChildren())
    {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (!text)
            continue;
        // No label may show a tag; the italic tag has to arrive as the font style checked below.
        EXPECT_FALSE(text->GetLabel().Contains("<")) << text->GetLabel();
        if (text->GetLabel() == "Changes apply to every gauge.")
        {
            found = true;
            EXPECT_EQ(text->GetFont().GetStyle(), wxFONTSTYLE_ITALIC);
        }
    }
    EXPECT_TRUE(found);
    w.click(QuorGaugeDescDialog::ID_CANCEL);
    // The catalogue is a local declared after w and dies before it, so the context has to point
    // back to the world's own messages first.
    w.world.context().setObject("QuorMessageHashClass", &w.world.messages);
}

TEST(DescEditor, TextsGoInScaledBackAndLettersStoreNothing)
{
    EditorWorld w;
    w.open();
    struct Case
    {
        const char* property;
        const char* typed;
        double expected;
    };
    // The factor-100 row shows 8 for 0.08: what is typed is divided back.
    for (const Case& c : {Case{"Hi", "9000", 9000}, Case{"Hi", "7500rpm", 7500}, Case{"Hi", "abc", 7500},
                          Case{"TickTextHeight", "12", 0.12}, Case{"TickTextHeight", "", 0.12}})
    {
        // The cases build on each other: "7500rpm" stores its leading number, and "abc" then
        // leaves that 7500 standing. In the same way the empty text keeps the 0.12 that came from
        // 12 / 100.
        w.enter(c.property, c.typed);
        EXPECT_DOUBLE_EQ(w.desc().GetReal(c.property), c.expected) << c.property << " " << c.typed;
    }
    w.enter("unit", "U/min");
    EXPECT_EQ(w.desc().GetText("unit"), "U/min");
    w.click(QuorGaugeDescDialog::ID_CANCEL);
}

TEST(DescEditor, OkStoresTheRowCancelAndResetRestore)
{
    {
        EditorWorld w;
        w.open();
        w.enter("Hi", "9000");
        // SetValue moves the knob without sending an event, so the scroll event is sent by hand;
        // the row then stores 75 / 100 = 0.75.
        w.dialog->FindRow("TickTextRadius")->slider->SetValue(75);
        wxScrollEvent scroll(wxEVT_SCROLL_CHANGED, w.dialog->FindRow("TickTextRadius")->slider->GetId(), 75);
        w.dialog->FindRow("TickTextRadius")->slider->GetEventHandler()->ProcessEvent(scroll);
        EXPECT_DOUBLE_EQ(w.desc().GetReal("TickTextRadius"), 0.75);
        w.click(QuorGaugeDescDialog::ID_OK);
        EXPECT_TRUE(w.isClosed());
        EXPECT_DOUBLE_EQ(w.stored("Hi"), 9000);
        EXPECT_DOUBLE_EQ(w.stored("TickTextRadius"), 0.75);
    }
    for (int button : {int(QuorGaugeDescDialog::ID_RESET), int(QuorGaugeDescDialog::ID_CANCEL)})
    {
        // A new world for each button, so the second round starts from an unedited descriptor and
        // file.
        EditorWorld w;
        w.open();
        w.enter("Hi", "9000");
        w.enter("unit", "x");
        w.dialog->FindRow("MajorDiv")->slider->SetValue(3);
        wxScrollEvent scroll(wxEVT_SCROLL_CHANGED, w.dialog->FindRow("MajorDiv")->slider->GetId(), 3);
        w.dialog->FindRow("MajorDiv")->slider->GetEventHandler()->ProcessEvent(scroll);
        EXPECT_EQ(w.desc().GetLong("MajorDiv"), 3);
        w.click(button);
        EXPECT_DOUBLE_EQ(w.desc().GetReal("Hi"), 8000) << button;
        EXPECT_EQ(w.desc().GetText("unit"), "rpm");
        EXPECT_EQ(w.desc().GetLong("MajorDiv"), 8);
        // The edits never reached the file, since "Ok" was not pressed.
        EXPECT_DOUBLE_EQ(w.stored("Hi"), 8000);
        // "Cancel" closes the editor, while "Reset" leaves it open with its controls set back to
        // the restored values.
        EXPECT_EQ(w.isClosed(), button == QuorGaugeDescDialog::ID_CANCEL);
        if (!w.isClosed())
        {
            EXPECT_EQ(w.dialog->FindRow("MajorDiv")->slider->GetValue(), 8);
            EXPECT_EQ(w.dialog->FindRow("Hi")->textCtrl->GetValue(), "8000");
            w.click(QuorGaugeDescDialog::ID_CANCEL);
        }
    }
}

TEST(DescEditor, SaveAsAddsARowAndSwitchesTheGaugeARefusedNameStaysOpen)
{
    EditorWorld w;
    w.open();
    wxString answer = "rpmdial";
    // Stands in for the name prompt, which would otherwise wait for a user. It captures answer by
    // reference, so changing that variable changes what the next "Save As" gets.
    QuorGaugeDescDialog::s_askName = [&](wxWindow*, wxString& name, bool typeIsNull, GaugeDescManager*,
                                         wxString&) {
        EXPECT_FALSE(typeIsNull);
        name = answer;
        return true;
    };
    w.enter("Hi", "9500");
    // The name exists: the store refuses it, the editor stays open and keeps the edit.
    w.click(QuorGaugeDescDialog::ID_SAVE_AS);
    EXPECT_FALSE(w.isClosed());
    EXPECT_FALSE(w.files.boxes.empty());
    EXPECT_DOUBLE_EQ(w.desc().GetReal("Hi"), 9500);

    answer = "rpmdial high";
    w.click(QuorGaugeDescDialog::ID_SAVE_AS);
    // The hook is static and refers to locals of this test, so it must be cleared before they go
    // out of scope.
    QuorGaugeDescDialog::s_askName = nullptr;
    EXPECT_TRUE(w.isClosed());
    // The edit went to the new row only; the row it was opened from still has 8000.
    EXPECT_DOUBLE_EQ(w.stored("Hi", "rpmdial high"), 9500);
    EXPECT_DOUBLE_EQ(w.stored("Hi"), 8000);
    EXPECT_EQ(w.gauge->GetCurrentDesc()->GetName(), "rpmdial high");
    // The original is back as it was opened, and the group records the new name.
    EXPECT_DOUBLE_EQ(w.store.desc("rpmdial", "speed").GetReal("Hi"), 8000);
    // Stops here when nothing was saved, because back() on an empty vector is undefined.
    ASSERT_FALSE(w.world.groups.saved.empty());
    EXPECT_EQ(w.world.groups.saved.back().second, "rpmdial high");
}

TEST(DescEditor, RangesAddAndDeleteInTheStoreAtOnce)
{
    EditorWorld w;
    w.open();
    // Counts the rows that hold a range; rows without an area editor or without an area are passed
    // over.
    auto areaRows = [&] {
        int n = 0;
        for (const auto& row : w.dialog->GetRows())
            n += row->areaEdit && row->areaEdit->m_area ? 1 : 0;
        return n;
    };
    // Reads the file through a separate connection, so it counts what was really stored.
    auto storedRanges = [&] {
        wxSQLite3Database db;
        db.Open(w.files.descFile);
        const int n = db.ExecuteScalar("select count(*) from colored_areas where desc_id = 1;");
        db.Close();
        return n;
    };
    EXPECT_EQ(areaRows(), 2);
    wxButton* add = nullptr;
    // Page 2 is "Ranges", the third page; the button can only be told by its label.
    for (wxWindow* child : w.dialog->GetNotebook()->GetPage(2)->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "Add new area")
            add = button;
    ASSERT_NE(add, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, add->GetId());
    event.SetEventObject(add);
    add->GetEventHandler()->ProcessEvent(event);
    // One press must show in all three places: the editor's rows, the file and the descriptor.
    EXPECT_EQ(areaRows(), 3);
    EXPECT_EQ(storedRanges(), 3);
    EXPECT_EQ(w.desc().m_coloredAreas.GetCount(), 3u);

    // The middle range goes: the store and the descriptor lose it, the others keep their values.
    wxButton* remove = nullptr;
    for (wxWindow* child : w.dialog->GetNotebook()->GetPage(2)->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "X" && !remove)
            remove = button;
    int seen = 0;
    // seen rises only for buttons labelled "X", as && stops before it for the others. The second
    // one belongs to the range from 6000 to 8000.
    for (wxWindow* child : w.dialog->GetNotebook()->GetPage(2)->GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == "X" && ++seen == 2)
            remove = button;
    wxCommandEvent del(wxEVT_BUTTON, remove->GetId());
    del.SetEventObject(remove);
    remove->GetEventHandler()->ProcessEvent(del);
    EXPECT_EQ(storedRanges(), 2);
    ASSERT_EQ(w.desc().m_coloredAreas.GetCount(), 2u);
    EXPECT_EQ(w.desc().m_coloredAreas[0].m_colorName, "yellow");
    // Ranges 1 and 2 came from the setup and the added one got id 3, so 1 and 3 remain.
    EXPECT_EQ(w.desc().m_coloredAreas[1].m_id, 3);
    // Cancel restores memory only: the store keeps what was added and deleted.
    w.click(QuorGaugeDescDialog::ID_CANCEL);
    EXPECT_EQ(storedRanges(), 2);
    EXPECT_EQ(w.desc().m_coloredAreas.GetCount(), 2u);
}

TEST(DescEditor, PointerMovesASliderAndTheGaugeRepaints)
{
    // The test moves the real pointer, so it holds the lock throughout. Declared first, it is
    // released only after the world is gone.
    DisplayInputLock turn;
    EditorWorld w;
    w.open();
    wxSlider* slider = w.dialog->FindRow("MajorDiv")->slider;
    w.dialog->Raise();
    // The click needs a slider that is on the screen, and the first paint must be over before
    // paints are counted.
    ASSERT_TRUE(runEventLoopUntil([&] { return slider->IsShownOnScreen() && w.paints > 0; }, 20000));
    const int paintsBefore = w.paints;
    wxUIActionSimulator sim;
    const wxRect rect = slider->GetScreenRect();
    // A press on the track right of the knob moves the knob towards it (by a page or straight there);
    // the min and max labels stand at the ends, so the press goes to three quarters of the width.
    const wxPoint target(rect.x + rect.width * 3 / 4, rect.y + rect.height / 2);
    // A click may be lost or move the knob by just one page, so it is repeated for up to 20
    // seconds with half a second for each try. Any value above the initial 8 will do; three
    // quarters of the scale from 1 to 20 is about 15.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sim.MouseMove(target);
            sim.MouseClick();
            return runEventLoopUntil([&] { return w.desc().GetLong("MajorDiv") > 8; }, 500);
        },
        20000))
        << "slider at " << slider->GetValue() << " rect " << rect.x << "," << rect.y << " " << rect.width
        << "x" << rect.height;
    // Equal without conversion, because this row has factor 1.
    EXPECT_EQ(w.desc().GetLong("MajorDiv"), slider->GetValue());
    EXPECT_TRUE(runEventLoopUntil([&] { return w.paints > paintsBefore; }, 20000));
    w.click(QuorGaugeDescDialog::ID_CANCEL);
    EXPECT_EQ(w.desc().GetLong("MajorDiv"), 8);
}

} // namespace

namespace {

// Goes through the gauge's editor hook instead of open(), so w.dialog stays null and the dialog
// has to be found among the gauge's children.
TEST(DescEditor, ModifyDescriptorOpensTheEditorOnTheGaugesOwnDescriptor)
{
    EditorWorld w;
    RegisterGaugeDescEditor();
    ASSERT_NE(w.gauge->GetEditorHook(), nullptr);
    EXPECT_EQ(w.gauge->GetEditorHook()->ShowEditor(nullptr), 1);
    QuorGaugeDescDialog* opened = nullptr;
    for (wxWindow* child : w.gauge->GetChildren())
        if (auto* dialog = dynamic_cast<QuorGaugeDescDialog*>(child))
            opened = dialog;
    // The opener is static. It is reset before the assertion, which would leave the test early and
    // pass the opener on to later tests.
    QuorWidgetBaseEditor::SetOpener(nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsShown());
    EXPECT_EQ(opened->GetDesc(), w.gauge->GetCurrentDesc());
    EXPECT_TRUE(opened->IsRefreshButton());
    // Closing the window directly, with no button pressed, must schedule the dialog for deletion
    // as well.
    opened->Close();
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(opened));
}

} // namespace
