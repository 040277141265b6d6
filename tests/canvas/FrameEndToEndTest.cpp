// End to end: a shown main-window-like frame with the canvas tool bar, the canvas status bar and a host
// panel full of canvas widgets, driven by the window system's own pointer (XTest through
// wxUIActionSimulator). After each action the test looks at what the frame received and at pixels.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcButton.h"
#include "canvas/bcCheckBox.h"
#include "canvas/bcEvents.h"
#include "canvas/bcKnobControl.h"
#include "canvas/bcLinkLabel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcProgressDialog.h"
#include "canvas/bcRadioButton.h"
#include "canvas/bcSlider.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcStatusBar.h"
#include "canvas/bcToolBar.h"
#include "canvas/bcToolTip.h"
#include "drawing/ColorTypes.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imagpng.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <cmath>
#include <vector>

namespace frame_end_to_end_tests {

using namespace canvastest;

namespace {

enum
{
    ID_OPEN = 201,
    ID_SAVE = 202,
    ID_RECORD = 203,
    ID_GO = 301,
    ID_CHECK = 302,
    ID_RADIO = 303, // 303 to 305
    ID_SLIDER = 306,
    ID_KNOB = 307,
    ID_LINK = 308,
    ID_PROGRESS = 309,
};

struct Received
{
    wxEventType type;
    int id;
    int value;
};

wxImage plainImage(int w, int h, const wxColour& colour)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

int brightness(const wxColour& c)
{
    return c.Red() + c.Green() + c.Blue();
}

int distance(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
}

// Mean colour of the opaque pixels of a widget's look.
wxColour meanColour(const wxImage& image)
{
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if (image.HasAlpha() && image.GetAlpha(x, y) < 200)
                continue;
            r += image.GetRed(x, y);
            g += image.GetGreen(x, y);
            b += image.GetBlue(x, y);
            ++n;
        }
    }
    return n ? wxColour(r / n, g / n, b / n) : wxColour(0, 0, 0);
}

// Pixels of the widget's look within a small distance of the colour.
int pixelsNear(const wxImage& image, const wxColour& colour)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            if ((!image.HasAlpha() || image.GetAlpha(x, y) > 0) &&
                distance(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), colour) <
                    60)
                ++n;
        }
    }
    return n;
}

// What the window shows, copied from the screen.
wxImage grab(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxClientDC source(window);
        wxMemoryDC target(bitmap);
        target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    return bitmap.ConvertToImage();
}

wxColour at(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST(FrameEndToEnd, PointerReachesToolBarStatusBarAndWidgets)
{
    DisplayInputLock turn;
    BitmapCanvasSystemSettings::Init(-1);
    std::vector<wxString> opened;
    const bcBrowser::Launcher previousLauncher = bcBrowser::SetLauncher([&](const wxString& url) {
        opened.push_back(url);
        return true;
    });
    TempDir dir;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString logoFile = dir.path() + "/logo.png";
    ASSERT_TRUE(plainImage(16, 16, wxColour(250, 160, 0)).SaveFile(logoFile, wxBITMAP_TYPE_PNG));

    // The frame, as the main window builds it: tool bar on top, host panel below, status bar.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "QuorDesk", wxPoint(20, 20), wxSize(600, 400));
    wxTheApp->SetTopWindow(frame);
    auto* status = new bcStatusBar(frame, wxID_ANY, wxSTB_SIZEGRIP, "statusBar");
    frame->SetStatusBar(status);
    const int widths[] = {-2, 125, -3, 125, 125, -2};
    status->SetStatusWidths(6, widths);
    StatusTextDesc logo = status->GetStatus(0u);
    logo.m_width = -2;
    logo.m_iconFile = logoFile;
    status->SetStatus(logo, true);

    auto* bar = new bcToolBar(frame, wxID_ANY, "main", wxTB_HORIZONTAL);
    bar->AddTool(ID_OPEN, plainImage(16, 16, wxColour(40, 90, 200)), "open");
    bar->AddTool(ID_SAVE, plainImage(16, 16, wxColour(40, 160, 60)), "save");
    bar->AddSeparator();
    bar->AddTool(ID_RECORD, plainImage(16, 16, wxColour(200, 30, 30)), wxNullImage, wxITEM_CHECK, "Record",
                 "");
    bar->SetToolLongHelp(ID_OPEN, "Open a log");
    bar->Realize();

    auto* panel = new bcParentPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 0, wxEXPAND);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);

    auto* go = new bcButton(panel, ID_GO, "Go", wxPoint(10, 10), wxSize(80, 24));
    go->SetToolTip("Starts the engine test", true);
    auto* check = new bcCheckBox(panel, ID_CHECK, "Log", wxPoint(10, 50), wxSize(120, 18), BCCB_MARK_TICK);
    std::vector<bcRadioButton*> radios;
    for (int i = 0; i < 3; ++i)
        radios.push_back(new bcRadioButton(panel, ID_RADIO + i, wxString::Format("Map %d", i + 1), 7,
                                           wxPoint(10, 80 + 25 * i), wxSize(120, 18), 0));
    radios[0]->SetValue(true);
    auto* slider = new bcSlider(panel, ID_SLIDER, 0, 100, 0, 0, wxPoint(160, 10), wxSize(200, 24));
    auto* link =
        new bcLinkLabel(panel, bcLinkInfo("file:///tmp/quor-notes.txt", "Notes"), ID_LINK, wxPoint(400, 20));
    auto* progress = new bcProgressBar(panel, ID_PROGRESS, wxPoint(160, 200), wxSize(200, 18));
    progress->SetValue(40);

    std::vector<Received> got;
    auto record = [&](wxCommandEvent& e) {
        got.push_back({e.GetEventType(), e.GetId(), e.GetInt()});
        e.Skip();
    };
    for (wxEventType type : {wxEVT_MENU, wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON})
        frame->Bind(wxEventTypeTag<wxCommandEvent>(type), record);
    slider->Bind(wxEVT_SCROLL_CHANGED, [&](wxScrollEvent& e) {
        got.push_back({e.GetEventType(), ID_SLIDER, e.GetPosition()});
    });
    std::vector<bcLinkInfo> links;
    link->Bind(wxEVT_BCLINK, [&](bcLinkEvent& e) { links.push_back(e.GetLinkInfo()); });
    auto seen = [&](wxEventType type, int id) {
        for (const Received& r : got)
        {
            if (r.type == type && r.id == id)
                return &r - got.data();
        }
        return -1L;
    };

    frame->Show();
    frame->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->IsShownOnScreen() && bar->IsShownOnScreen(); }, 20000));
    // The knob comes once the frame is shown: its first drawing makes its tip window, which must not take
    // the keyboard focus from a frame not yet shown.
    auto* knob = new bcKnobControl(panel, ID_KNOB, wxPoint(160, 70), wxSize(100, 100), 0x44);
    std::vector<double> turns;
    knob->Bind(wxEVT_BCKNOB, [&](bcKnobEvent& e) { turns.push_back(e.GetValue()); });

    wxUIActionSimulator sim;
    auto moveTo = [&](wxWindow* window, const wxPoint& p) {
        frame->Raise();
        sim.MouseMove(window->ClientToScreen(p));
    };
    auto centre = [](BitmapCanvasWidgetBase* w) {
        const wxRect r = w->GetRect();
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    };
    // Mapping is asynchronous; the pointer goes to bare panel area until the panel reports it.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            moveTo(panel, wxPoint(500, 250));
            return panel->GetHoveredWidget() == nullptr && wxFindWindowAtPoint(wxGetMousePosition()) == panel;
        },
        20000));

    // Pixels of the bars, where the screen shows colours as they are.
    if (wxDisplayDepth() >= 24)
    {
        const wxImage tools = grab(bar);
        const int bare = tools.GetWidth() - 4;
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        EXPECT_LE(distance(at(tools, bare, 0), face), 12) << at(tools, bare, 0).GetAsString();
        EXPECT_LT(brightness(at(tools, bare, tools.GetHeight() - 1)), brightness(at(tools, bare, 0)));

        const wxImage fields = grab(status);
        wxRect field;
        ASSERT_TRUE(status->GetFieldRect(1, field));
        const int x = field.x + field.width / 2;
        const wxColour inside = at(fields, x, field.y + field.height / 2);
        // Sunken: the top edge darker and the bottom edge lighter than the bar showing through.
        EXPECT_LT(brightness(at(fields, x, field.y)), brightness(inside));
        EXPECT_GT(brightness(at(fields, x, field.GetBottom())), brightness(inside));
        // The logo in front of field 0.
        EXPECT_LE(distance(at(fields, 1 + 8, 3 + 8), wxColour(250, 160, 0)), 12);
    }
    else
    {
        std::cout << "screen depth below 24 bits: pixel probes of the bars left out\n";
    }

    // Hovering a tool shows its long help in field 0; a click is a menu command with the tool id.
    moveTo(bar, centre(bar->GetToolWidget(ID_OPEN)));
    ASSERT_TRUE(runEventLoopUntil([&] { return status->GetStatusText(0) == "Open a log"; }, 20000));
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return seen(wxEVT_MENU, ID_OPEN) >= 0; }, 20000));
    moveTo(bar, centre(bar->GetToolWidget(ID_RECORD)));
    ASSERT_TRUE(runEventLoopUntil([&] { return status->GetStatusText(0).empty(); }, 20000));
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return seen(wxEVT_MENU, ID_RECORD) >= 0; }, 20000));
    EXPECT_TRUE(bar->GetToolWidget(ID_RECORD)->GetToggleValue());
    EXPECT_LT(seen(wxEVT_MENU, ID_OPEN), seen(wxEVT_MENU, ID_RECORD));

    // The button's tip widget stays transparent while it waits for its delay, then fades in.
    bcToolTip* tip = go->GetBcToolTip();
    ASSERT_NE(tip, nullptr);
    std::vector<short> waitingAlpha;
    moveTo(panel, centre(go));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            if (tip->IsTimerRunning() && tip->IsShowPending())
                waitingAlpha.push_back(tip->GetAlpha());
            return tip->GetAlpha() == 100;
        },
        20000));
    ASSERT_FALSE(waitingAlpha.empty());
    EXPECT_EQ(waitingAlpha, std::vector<short>(waitingAlpha.size(), 0));

    // Pressed, the button's face takes the foreground colour; released, it posts its click.
    const wxColour normalFace = meanColour(*go->GetImage());
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return (go->GetStateBits() & BCB_PRESSED) != 0; }, 20000));
    const wxColour pressedFace = meanColour(*go->GetImage());
    EXPECT_LT(distance(pressedFace, go->GetSysColor(BCS_FOREGROUND_COLOR)),
              distance(normalFace, go->GetSysColor(BCS_FOREGROUND_COLOR)));
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return seen(wxEVT_BUTTON, ID_GO) >= 0; }, 20000));

    // The check box: 1, then 0; checked, its marker shows the mark colour.
    const int markBefore = pixelsNear(*check->GetImage(), check->GetSysColor(BCS_MARK_COLOR));
    moveTo(panel, centre(check));
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return seen(wxEVT_CHECKBOX, ID_CHECK) >= 0; }, 20000));
    EXPECT_EQ(got[seen(wxEVT_CHECKBOX, ID_CHECK)].value, 1);
    EXPECT_GT(pixelsNear(*check->GetImage(), check->GetSysColor(BCS_MARK_COLOR)), markBefore);
    got.clear();
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return seen(wxEVT_CHECKBOX, ID_CHECK) >= 0; }, 20000));
    EXPECT_EQ(got[seen(wxEVT_CHECKBOX, ID_CHECK)].value, 0);
    EXPECT_FALSE(check->GetValue());

    // One radio button of the group is selected at a time.
    for (int pick : {1, 2})
    {
        moveTo(panel, centre(radios[pick]));
        sim.MouseClick();
        ASSERT_TRUE(runEventLoopUntil([&] { return seen(wxEVT_RADIOBUTTON, ID_RADIO + pick) >= 0; }, 20000));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(radios[i]->GetValue(), i == pick) << "pick " << pick << " button " << i;
    }

    // A click on the middle of the slider's track takes it there.
    const wxRealRect box = slider->GetHitBox();
    moveTo(panel, wxPoint(160 + int(box.x + box.width / 2), 10 + int(box.y + box.height / 2)));
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return seen(wxEVT_SCROLL_CHANGED, ID_SLIDER) >= 0; }, 20000));
    EXPECT_NEAR(slider->GetValue(), 50, 3);
    EXPECT_EQ(got[seen(wxEVT_SCROLL_CHANGED, ID_SLIDER)].value, slider->GetValue());

    // The knob turned clockwise from its upper left to its top: 45 degrees of its 270.
    auto onKnob = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return wxPoint(160 + 50 + int(std::lround(30 * std::cos(a))),
                       70 + 50 - int(std::lround(30 * std::sin(a))));
    };
    moveTo(panel, onKnob(135));
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return knob->IsDragging(); }, 20000));
    sim.MouseMove(panel->ClientToScreen(onKnob(112)));
    sim.MouseMove(panel->ClientToScreen(onKnob(90)));
    ASSERT_TRUE(runEventLoopUntil([&] { return !turns.empty() && turns.back() > 15; }, 20000));
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return !knob->IsDragging(); }, 20000));
    EXPECT_NEAR(knob->GetValue(), 45 * 100 / 270.0, 1.0);

    // A file link raises its event and opens no browser.
    moveTo(panel, centre(link));
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return !links.empty(); }, 20000));
    EXPECT_EQ(links[0].m_link, "file:///tmp/quor-notes.txt");
    EXPECT_TRUE(opened.empty());
    EXPECT_DOUBLE_EQ(progress->GetValue(), 40);

    // A progress window over the frame keeps it disabled until the whole job is done.
    auto* job = new bcProgressDialog("Upload", "Sending pages", 10, frame,
                                     wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | bcPD_TOTAL_BAR);
    EXPECT_TRUE(job->IsShown());
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(job->Update(5, 5, "half", nullptr));
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(job->Update(10, 10, "done", nullptr));
    EXPECT_FALSE(job->IsShown());
    EXPECT_TRUE(frame->IsEnabled());
    job->Destroy();

    bcBrowser::SetLauncher(previousLauncher);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

} // namespace

} // namespace frame_end_to_end_tests
