// The small arranging windows: the font size panel over a gauge's size table, the numeric keypad, the
// file selector and the initial screen with its loader thread.
#include "controls/ProgressBar.h"
#include "data/STDataMgr.h"
#include "tests/support/EventLoop.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/FontSizePanel.h"
#include "widgets/QuorFileSelector.h"
#include "widgets/QuorInitialScreen.h"
#include "widgets/QuorNumPad.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <thread>

namespace {
// Exercises several small windows without a real pointer or keyboard: the tests build synthetic
// scroll and button events, hand them to the window's handler and check the state right after. The
// fixture gives each test a frame and a gauge that counts its redraws, so a test can tell whether
// an edit reached the gauge. Deletion of closed windows and the loader's event need a running
// event loop, so those checks wait with a time limit.
class RedrawCounter : public widgetstest::PlainControl
{
public:
    using PlainControl::PlainControl;
    void Redraw() override { ++redraws; }
    int redraws = 0;
};

class SmallWindows : public ::testing::Test
{
protected:
    SmallWindows()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "carrier", wxPoint(0, 0), wxSize(300, 200));
        // The rectangle is filled in before the gauge is constructed from the record.
        record.m_x = 0;
        record.m_y = 0;
        record.m_width = 100;
        record.m_height = 100;
        gauge = new RedrawCounter(frame, record, &manager, 300);
    }
    ~SmallWindows() override { frame->Destroy(); }

    // Looks at direct children only; the cast gives null for other controls, which are skipped.
    std::vector<wxSlider*> sliders(wxWindow* window)
    {
        std::vector<wxSlider*> found;
        for (wxWindow* child : window->GetChildren())
            if (auto* slider = dynamic_cast<wxSlider*>(child))
                found.push_back(slider);
        return found;
    }
    // The slider is set first, so that control and event agree on the position. ProcessEvent runs
    // the panel's handler before it returns, so callers can check the table and the redraw count
    // at once.
    void scroll(wxWindow* panel, wxSlider* slider, int position)
    {
        slider->SetValue(position);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position);
        event.SetEventObject(slider);
        panel->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
    GaugeProperties record;
    widgetstest::RecordingGroupManager manager;
    RedrawCounter* gauge;
};

wxVariantHash element(const wxString& title, long value)
{
    wxVariantHash entry;
    entry["title"] = title;
    entry["value"] = value;
    return entry;
}
} // namespace

TEST_F(SmallWindows, FontSizePanelEditsTheGaugesTableInPlace)
{
    // The panel is given the map's address, so what the sliders write can be read straight from
    // this variable.
    wxVariantHashHash sizes;
    sizes["title"] = element("Title", 12);
    sizes["scale"] = element("Scale", 45);
    auto* panel = new FontSizePanel(gauge, &sizes, 10);
    EXPECT_EQ(panel->GetTitle(), "Set font sizes");
    EXPECT_EQ(panel->GetParent(), gauge);
    const auto all = sliders(panel);
    ASSERT_EQ(all.size(), 2u);
    wxSlider* scale = nullptr;
    wxSlider* title = nullptr;
    for (wxSlider* s : all)
        (s->GetValue() == 30 ? scale : title) = s;
    ASSERT_TRUE(scale && title);
    EXPECT_EQ(title->GetValue(), 12);
    EXPECT_EQ(sizes["scale"]["value"].GetLong(), 45) << "kept until its slider moves";

    scroll(panel, title, 17);
    EXPECT_EQ(sizes["title"]["value"].GetLong(), 17);
    EXPECT_EQ(gauge->redraws, 1);

    // The slider outlives its row here. Moving it must neither redraw the gauge nor bring the row
    // back, which a plain operator[] on the map would do.
    sizes.erase("scale");
    scroll(panel, scale, 5);
    EXPECT_EQ(gauge->redraws, 1);
    EXPECT_EQ(sizes.count("scale"), 0u);

    // Reset writes the 10 given to the constructor into the remaining row and both sliders, with a
    // single redraw for the whole table (1 becomes 2). The erased row stays absent.
    wxCommandEvent reset(wxEVT_BUTTON, FontSizePanel::ID_RESET);
    panel->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(gauge->redraws, 2);
    EXPECT_EQ(sizes["title"]["value"].GetLong(), 10);
    EXPECT_EQ(title->GetValue(), 10);
    EXPECT_EQ(scale->GetValue(), 10);
    EXPECT_EQ(sizes.count("scale"), 0u);

    wxVariantHashHash empty;
    auto* bare = new FontSizePanel(gauge, &empty, 10);
    EXPECT_TRUE(sliders(bare).empty());
    EXPECT_NE(bare->FindWindow(FontSizePanel::ID_CLOSE), nullptr);
    EXPECT_NE(bare->FindWindow(FontSizePanel::ID_RESET), nullptr);
    wxCommandEvent close(wxEVT_BUTTON, FontSizePanel::ID_CLOSE);
    bare->GetEventHandler()->ProcessEvent(close);
    // The panel goes away while the event loop runs. From here its pointer is only compared with
    // the gauge's children and never dereferenced, since the object may already be deleted.
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            const wxWindowList& children = gauge->GetChildren();
            return std::find(children.begin(), children.end(), bare) == children.end();
        },
        20000));
}

TEST_F(SmallWindows, NumPadEditsTheTextByItsKeys)
{
    QuorNumPad pad(frame, 0, wxID_ANY, "pad", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    // Finds a key by its label and sends the click under that key's id. EXPECT_NE does not stop
    // the function, so the early return keeps a null key from being used.
    auto press = [&](const char* label) {
        wxButton* key = pad.FindKey(label);
        EXPECT_NE(key, nullptr) << label;
        if (!key)
            return;
        wxCommandEvent click(wxEVT_BUTTON, key->GetId());
        click.SetEventObject(key);
        pad.GetEventHandler()->ProcessEvent(click);
    };
    // Each step continues from the text the previous one left. A second "." changes nothing, "+/-"
    // turns "-5.2" into "5.2", and "<-" on an empty text leaves it empty.
    const std::pair<const char*, const char*> steps[] = {
        {"+/-", "-"}, {"5", "-5"}, {".", "-5."}, {".", "-5."}, {"2", "-5.2"}, {"+/-", "5.2"},
        {"<-", "5."}, {"<-", "5"}, {"<-", ""},   {"<-", ""},   {"9", "9"},    {"Clr", ""}};
    for (const auto& step : steps)
    {
        press(step.first);
        EXPECT_EQ(pad.GetValueAsString(), step.second) << step.first;
    }
    // The format decides the stored text, not just its display: 3.14159 becomes "3.14", and the
    // next key is appended to that, giving "3.147".
    pad.SetValue(3.14159, "%.2f");
    EXPECT_EQ(pad.GetValueAsString(), "3.14");
    press("7");
    EXPECT_EQ(pad.GetValueAsString(), "3.147");

    struct Case
    {
        const char* text;
        double value;
    };
    // A leading number counts and the rest is ignored, so "12abc" gives 12; text without any
    // digits gives 0.
    const Case cases[] = {{"-", 0}, {"", 0}, {"12abc", 12}, {"-5.25", -5.25}, {".5", 0.5}};
    for (const Case& c : cases)
    {
        pad.SetValue(wxString(c.text));
        EXPECT_DOUBLE_EQ(pad.GetValueAsDouble(), c.value) << c.text;
    }
    pad.SetTitle("new");
    EXPECT_EQ(pad.GetTitle(), "pad");
}

TEST_F(SmallWindows, NumPadCaptionsOnlyWithTheirOptions)
{
    QuorNumPad both(frame, QuorNumPad::SHOW_CAPTION | QuorNumPad::SHOW_VALUE_LABEL, wxID_ANY, "pad",
                    wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    // Returns the texts in child order, so the expected lists also fix that the caption comes
    // before the value label.
    auto labels = [](wxWindow* window) {
        std::vector<wxString> texts;
        for (wxWindow* child : window->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                texts.push_back(text->GetLabel());
        return texts;
    };
    EXPECT_EQ(labels(&both), (std::vector<wxString>{"NumPad", "Value:"}));
    both.SetTitle("Boost");
    both.SetValueCaption("kPa:");
    EXPECT_EQ(labels(&both), (std::vector<wxString>{"Boost", "kPa:"}));
    EXPECT_EQ(both.GetTitle(), "pad");
    // With no options set there are no labels to change; both setters must accept the call and
    // create none.
    QuorNumPad none(frame, 0, wxID_ANY, "pad", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    none.SetTitle("Boost");
    none.SetValueCaption("kPa:");
    EXPECT_TRUE(labels(&none).empty());
}

TEST_F(SmallWindows, FileSelectorHasItsNamedComboBox)
{
    QuorFileSelector selector(frame, wxID_ANY, "choose", wxDefaultPosition, wxDefaultSize,
                              wxDEFAULT_DIALOG_STYLE);
    // The lookup goes by window name; a missing window and one of another type both end as null.
    auto* combo = dynamic_cast<wxComboBoxFile*>(selector.FindWindow("comboBox"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetValue(), "");
    EXPECT_NE(selector.FindWindow(wxID_OK), nullptr);
    EXPECT_NE(selector.FindWindow(wxID_CANCEL), nullptr);
}

TEST_F(SmallWindows, InitialScreenLoaderPostsOnceAndIsJoinedOnClose)
{
    struct Receiver : wxEvtHandler
    {
        // Bound before the loader starts, so its event cannot arrive unhandled. The id starts at
        // -1 so that the 0 expected later can only come from an event.
        Receiver() { Bind(wxEVT_QUOR_CONTROL, &Receiver::on, this); }
        void on(QuorControlEvent& event)
        {
            ++events;
            id = event.GetId();
            object = event.GetEventObject();
        }
        int events = 0;
        int id = -1;
        wxObject* object = nullptr;
    } receiver;

    // Allocated with new because a closed frame is deleted by the library; it must not live on the
    // stack.
    auto* screen = new QuorInitialScreen(nullptr, wxID_ANY, "start", wxDefaultPosition, wxSize(200, 100),
                                         wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(screen->GetInitText(), "Loading...");
    EXPECT_DOUBLE_EQ(screen->GetProgressBar()->GetValue(), 0);
    screen->SetInitText("Reading the description");
    EXPECT_EQ(screen->GetInitText(), "Reading the description");
    ASSERT_TRUE(screen->ConfigInit(&receiver));
    EXPECT_FALSE(screen->ConfigInit(&receiver)) << "the loader runs once";
    ASSERT_TRUE(runEventLoopUntil([&] { return receiver.events == 1; }, 20000));
    EXPECT_EQ(receiver.id, 0);
    EXPECT_EQ(receiver.object, &receiver);
    // A closed frame is deleted by the idle pass of the event loop (as the program's main loop runs it),
    // which the test's own loop does not run by itself.
    const auto gone = [](wxWindow* window) {
        wxTheApp->ProcessIdle();
        // Compares pointer values in the list of top-level windows, so it is valid to ask after
        // the window has been deleted.
        return wxTopLevelWindows.Find(window) == nullptr;
    };
    screen->Close(true);
    EXPECT_TRUE(runEventLoopUntil([&] { return gone(screen); }, 20000));
    EXPECT_EQ(receiver.events, 1);

    // Closed while its loader still sleeps: the close waits for it, and its event reaches nobody.
    auto* early = new QuorInitialScreen(nullptr, wxID_ANY, "start", wxDefaultPosition, wxSize(200, 100),
                                        wxDEFAULT_FRAME_STYLE);
    // A null receiver is accepted and the loader still starts.
    ASSERT_TRUE(early->ConfigInit(nullptr));
    early->Destroy();
    EXPECT_TRUE(runEventLoopUntil([&] { return gone(early); }, 20000));
}

TEST_F(SmallWindows, ProgressBarTakesValuesFromAnyThreadWithinItsRange)
{
    auto* bar = new ProgressBarObserverWidget(frame, wxID_ANY, wxPoint(0, 0), wxSize(100, 20), 0,
                                              wxDefaultValidator, "bar");
    bar->SetValueLimits(0, 100, 2);
    struct Case
    {
        double value;
        bool skipSmall;
        double shown;
    };
    // The bar keeps its value between cases. From 50, 51 is dropped when small steps are skipped
    // and taken when they are not; 120 and -1 are ignored, not clamped, so 51 stays; 100, the
    // upper limit itself, is accepted.
    const Case cases[] = {{50, true, 50},   {51, true, 50},  {51, false, 51},
                          {120, false, 51}, {-1, false, 51}, {100, true, 100}};
    for (const Case& c : cases)
    {
        bar->Update(c.value, c.skipSmall);
        EXPECT_DOUBLE_EQ(bar->GetValue(), c.shown) << c.value;
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        static_cast<ObserverBase*>(bar)->notify(30);
        done = true;
    });
    // No event loop runs between the join and the check, so notify must have stored 30 by the time
    // the worker ends.
    worker.join();
    EXPECT_DOUBLE_EQ(bar->GetValue(), 30);
}
