// The canvas status bar on real (hidden) windows: field layout, texts through the bar and through the
// frame, notifications and the look of the field labels.
#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcStatusBar.h"
#include "drawing/ColorTypes.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/imagpng.h>

#include <vector>

using namespace canvastest;

namespace {

struct BarFixture
{
    explicit BarFixture(long style = wxSTB_SIZEGRIP, long notify = 0, int width = 1000)
    {
        BitmapCanvasSystemSettings::Init(-1);
        frame = new wxFrame(nullptr, wxID_ANY, "status bar", wxDefaultPosition, wxSize(400, 200));
        bar = new bcStatusBar(frame, wxID_ANY, style, "statusBar", notify);
        bar->SetSize(0, 0, width, 24);
        for (wxEventType type : {wxEVT_STATUSBAR_CHANGED, wxEVT_STATUSBAR_CLICK, wxEVT_STATUSBAR_HOVER})
            bar->Bind(wxEventTypeTag<StatusBarEvent>(type),
                      [this](StatusBarEvent& e) { events.push_back(e); });
    }
    ~BarFixture()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void pump()
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessPendingEvents();
    }
    bcLabel* label(int field)
    {
        wxRect rect;
        if (!bar->GetFieldRect(field, rect))
            return nullptr;
        BitmapCanvasWidgetBaseArray widgets;
        bar->GetWidgetList(widgets);
        for (BitmapCanvasWidgetBase* w : widgets)
        {
            auto* l = dynamic_cast<bcLabel*>(w);
            if (l && bar->FindLabelPosById(int(l->GetPropLong(BCW_ID, 0))) == field)
                return l;
        }
        return nullptr;
    }

    wxFrame* frame;
    bcStatusBar* bar;
    std::vector<StatusBarEvent> events;
};

struct Field
{
    int x;
    int width;
};

TEST(StatusBar, FieldsShareTheWidthLeftByTheFixedOnesAndTheHighestTakesTheRest)
{
    struct Case
    {
        const char* name;
        int barWidth;
        std::vector<int> fields;   // field indexes
        std::vector<int> widths;   // their width specifications
        std::vector<Field> expect; // per field, in the same order
    };
    const std::vector<Case> cases = {
        {"main window",
         1000,
         {0, 1, 2, 3, 4, 5},
         {-2, 125, -3, 125, 125, -2},
         {{0, 175}, {177, 125}, {304, 262}, {568, 125}, {695, 125}, {822, 178}}},
        // Missing indexes do not advance x; the highest field takes the rest.
        {"gaps", 300, {0, 3}, {100, 50}, {{0, 100}, {102, 198}}},
        {"all fixed", 300, {0, 1, 2}, {50, 60, 70}, {{0, 50}, {52, 60}, {114, 186}}},
        {"zero is weight one", 206, {0, 1}, {0, -1}, {{0, 100}, {102, 104}}},
        // Fixed widths wider than the bar: the last field gets nothing rather than a negative width.
        {"overfull", 200, {0, 1, 2}, {150, 100, 40}, {{0, 150}, {152, 100}, {254, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BarFixture f(wxSTB_SIZEGRIP, 0, c.barWidth);
        StatusTextDescObjArray descs;
        for (size_t i = 0; i < c.fields.size(); ++i)
        {
            StatusTextDesc d;
            d.m_id = c.fields[i];
            d.m_width = c.widths[i];
            descs.push_back(d);
        }
        f.bar->SetStatuses(descs);
        const int height = f.bar->GetClientSize().y;
        EXPECT_EQ(f.bar->GetFieldsCount(), int(c.fields.size()));
        for (size_t i = 0; i < c.fields.size(); ++i)
        {
            wxRect rect;
            ASSERT_TRUE(f.bar->GetFieldRect(c.fields[i], rect)) << "field " << c.fields[i];
            EXPECT_EQ(rect, wxRect(c.expect[i].x, 2, c.expect[i].width, height - 2))
                << "field " << c.fields[i];
        }
    }
}

TEST(StatusBar, WidthsAndCountsMakeDefaultFields)
{
    BarFixture f;
    const int widths[] = {-2, 125, -3, 125, 125, -2};
    f.bar->SetStatusWidths(6, widths);
    ASSERT_EQ(f.bar->GetFieldsCount(), 6);
    wxRect rect;
    ASSERT_TRUE(f.bar->GetFieldRect(5, rect));
    EXPECT_EQ(rect.x, 822);
    EXPECT_EQ(f.bar->GetStatus(2u).m_width, -3);

    // Widths only change the width of existing fields; a null array only lays out again.
    f.bar->SetStatusText("kept", 1);
    const int other[] = {10, 20};
    f.bar->SetStatusWidths(2, other);
    EXPECT_EQ(f.bar->GetStatusText(1), "kept");
    EXPECT_EQ(f.bar->GetStatus(1u).m_width, 20);
    f.bar->SetStatusWidths(4, nullptr);
    EXPECT_EQ(f.bar->GetStatus(1u).m_width, 20);

    // A count below one does nothing; a count replaces the fields below it and keeps those above.
    f.bar->SetFieldsCount(0, nullptr);
    EXPECT_EQ(f.bar->GetFieldsCount(), 6);
    f.bar->SetStatusText("five", 5);
    wxArrayInt fifty;
    fifty.Add(50);
    f.bar->SetFieldsCount(3, fifty);
    EXPECT_EQ(f.bar->GetStatus(0u).m_width, 50);
    EXPECT_EQ(f.bar->GetStatus(1u).m_width, 0);
    EXPECT_EQ(f.bar->GetStatus(2u).m_width, 0);
    EXPECT_EQ(f.bar->GetStatusText(1), "");
    EXPECT_EQ(f.bar->GetStatusText(5), "five");
    EXPECT_EQ(f.bar->GetStatus(3u).m_width, 125);

    // An unknown field reads as the default, and changing what was read changes nothing kept.
    StatusTextDesc& unknown = f.bar->GetStatus(17u);
    EXPECT_EQ(unknown.m_textDesc.m_fontFile, "arial.ttf");
    EXPECT_EQ(unknown.m_textDesc.m_height, 12.0);
    unknown.m_textDesc.m_text = "scribbled";
    EXPECT_EQ(DefaultStatusTextDesc.m_textDesc.m_text, "");
    EXPECT_FALSE(f.bar->GetFieldRect(17, rect));
    EXPECT_EQ(f.bar->GetStatusText(17), "");
}

TEST(StatusBar, TextsSetThroughTheFrameReachTheFields)
{
    BarFixture f;
    f.frame->SetStatusBar(f.bar);
    const int widths[] = {-1, 100, -1};
    f.bar->SetStatusWidths(3, widths);
    f.frame->SetStatusText("from the frame", 1);
    EXPECT_EQ(f.bar->GetStatusText(1), "from the frame");
    // The bar's own setter and the frame's agree on what is current.
    f.bar->SetStatusText("direct", 1);
    f.frame->SetStatusText("from the frame", 1);
    EXPECT_EQ(f.bar->GetStatusText(1), "from the frame");
    // A field that does not exist yet is made by the bar's own setter.
    f.bar->SetStatusText("new", 4);
    EXPECT_EQ(f.bar->GetStatusText(4), "new");
    EXPECT_EQ(f.bar->GetFieldsCount(), 4);
}

TEST(StatusBar, ChangeNotificationsComeOnlyWhenAskedAndOnlyForNewTexts)
{
    {
        BarFixture f(wxSTB_SIZEGRIP, bcSB_NOTIFY_CHANGE);
        f.bar->SetStatusText("one", 0); // a new field: no change
        f.bar->SetStatusText("two", 0);
        f.bar->SetStatusText("two", 0); // the same text: nothing
        StatusTextDesc red = f.bar->GetStatus(0u);
        red.m_background = wxColour(200, 10, 10, 255);
        f.bar->SetStatus(red, true); // only a colour: nothing
        StatusTextDesc three = f.bar->GetStatus(0u);
        three.m_textDesc.m_text = "three";
        f.bar->SetStatus(three, true);
        f.pump();
        ASSERT_EQ(f.events.size(), 2u);
        EXPECT_EQ(f.events[0].GetEventType(), wxEVT_STATUSBAR_CHANGED);
        EXPECT_EQ(f.events[0].GetDesc().m_textDesc.m_text, "two");
        EXPECT_EQ(f.events[0].GetOldDesc().m_textDesc.m_text, "one");
        EXPECT_EQ(f.events[1].GetDesc().m_textDesc.m_text, "three");
        EXPECT_EQ(f.events[1].GetOldDesc().m_textDesc.m_text, "two");
    }
    {
        // Full repaint on resize is a window style, not a wish for notifications.
        BarFixture f(wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE, 0);
        f.bar->SetStatusText("one", 0);
        f.bar->SetStatusText("two", 0);
        f.pump();
        EXPECT_TRUE(f.events.empty());
        EXPECT_TRUE(f.bar->GetWindowStyleFlag() & wxFULL_REPAINT_ON_RESIZE);
    }
}

TEST(StatusBar, PointerOnAFieldPostsTheNotificationsAskedFor)
{
    struct Case
    {
        long notify;
        std::vector<wxEventType> expect;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {bcSB_NOTIFY_LEFT_DOWN | bcSB_NOTIFY_LEFT_UP, {wxEVT_STATUSBAR_CLICK, wxEVT_STATUSBAR_CLICK}},
        {bcSB_NOTIFY_ENTER | bcSB_NOTIFY_LEAVE, {wxEVT_STATUSBAR_HOVER, wxEVT_STATUSBAR_HOVER}},
        {bcSB_NOTIFY_LEFT_UP | bcSB_NOTIFY_LEFT_DOWN | bcSB_NOTIFY_ENTER | bcSB_NOTIFY_LEAVE,
         {wxEVT_STATUSBAR_HOVER, wxEVT_STATUSBAR_CLICK, wxEVT_STATUSBAR_CLICK, wxEVT_STATUSBAR_HOVER}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.notify);
        BarFixture f(wxSTB_SIZEGRIP, c.notify, 400);
        const int widths[] = {100, 100, -1};
        f.bar->SetStatusWidths(3, widths);
        f.bar->SetStatusText("middle", 1);
        // Through the bar's routing, as the window system's events would come: over field 1 and off.
        for (auto [type, x] : std::vector<std::pair<wxEventType, int>>{{wxEVT_MOTION, 20},
                                                                       {wxEVT_MOTION, 150},
                                                                       {wxEVT_LEFT_DOWN, 150},
                                                                       {wxEVT_LEFT_UP, 150},
                                                                       {wxEVT_MOTION, 380}})
        {
            wxMouseEvent e = mouse(type, x, 10);
            f.bar->bcProcessEvent(e);
            f.pump();
        }
        // The pointer also passes fields 0 and 2; what field 1 posted is checked.
        std::vector<StatusBarEvent> middle;
        for (const StatusBarEvent& e : f.events)
        {
            if (e.GetDesc().m_id == 1)
                middle.push_back(e);
        }
        EXPECT_EQ(f.events.empty(), c.expect.empty());
        ASSERT_EQ(middle.size(), c.expect.size());
        for (size_t i = 0; i < c.expect.size(); ++i)
        {
            EXPECT_EQ(middle[i].GetEventType(), c.expect[i]) << i;
            EXPECT_EQ(middle[i].GetDesc().m_textDesc.m_text, "middle");
        }
        for (const StatusBarEvent& e : middle)
        {
            if (e.GetEventType() == wxEVT_STATUSBAR_HOVER)
            {
                EXPECT_EQ(e.IsEntered(), &e == &middle.front());
            }
        }
        if (c.expect.size() == 2 && c.expect[0] == wxEVT_STATUSBAR_CLICK)
        {
            EXPECT_TRUE(middle[0].IsClickDown());
            EXPECT_FALSE(middle[1].IsClickDown());
        }
    }
}
TEST(StatusBar, FieldsAreSunkenOrRaisedAndTakeTheirBackground)
{
    BarFixture f(wxSTB_SIZEGRIP, 0, 400);
    f.bar->SetBackgroundColour(wxColour(128, 128, 128));
    const int widths[] = {100, 100, -1};
    f.bar->SetStatusWidths(3, widths);
    f.bar->SetStatusStyle(1, wxSB_RAISED, true);
    f.bar->SetStatusStyle(2, wxSB_FLAT, true);

    const wxColour dark = wxHSLColor(wxColour(128, 128, 128)).OffsetLum(-0.1569).ToRGB();
    const wxColour light = wxHSLColor(wxColour(128, 128, 128)).OffsetLum(0.2353).ToRGB();
    auto pixel = [&](int field, int x, int y) {
        const wxImage image = f.label(field)->GetImage()->Copy();
        if (x < 0)
            x += image.GetWidth();
        if (y < 0)
            y += image.GetHeight();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y), image.GetAlpha(x, y));
    };
    auto near = [](const wxColour& a, const wxColour& b) {
        return std::abs(a.Red() - b.Red()) <= 3 && std::abs(a.Green() - b.Green()) <= 3 &&
               std::abs(a.Blue() - b.Blue()) <= 3 && a.Alpha() > 0;
    };
    // Sunken: dark at the top and left, light at the bottom and right; raised the other way round; a
    // flat field has no edges. The middle shows the bar through the transparent label.
    EXPECT_TRUE(near(pixel(0, 50, 0), dark)) << pixel(0, 50, 0).GetAsString(wxC2S_CSS_SYNTAX);
    EXPECT_TRUE(near(pixel(0, 0, 10), dark));
    EXPECT_TRUE(near(pixel(0, 50, -1), light)) << pixel(0, 50, -1).GetAsString(wxC2S_CSS_SYNTAX);
    EXPECT_TRUE(near(pixel(0, -1, 10), light));
    EXPECT_EQ(pixel(0, 50, 10).Alpha(), 0);
    EXPECT_TRUE(near(pixel(1, 50, 0), light));
    EXPECT_TRUE(near(pixel(1, 50, -1), dark));
    EXPECT_EQ(pixel(2, 50, 0).Alpha(), 0);

    // A field coloured and made transparent again keeps its label.
    bcLabel* before = f.label(0);
    StatusTextDesc red = f.bar->GetStatus(0u);
    red.m_background = wxColour(200, 10, 10, 255);
    red.m_textDesc.m_colour = wxColour(255, 255, 255, 255);
    f.bar->SetStatus(red, true);
    EXPECT_EQ(pixel(0, 50, 10), wxColour(200, 10, 10, 255));
    StatusTextDesc plain = f.bar->GetStatus(0u);
    plain.m_background = wxNullColour;
    f.bar->SetStatus(plain, true);
    EXPECT_EQ(pixel(0, 50, 10).Alpha(), 0);
    EXPECT_EQ(f.label(0), before);
}
TEST(StatusBar, AFieldShowsItsImageInFrontOfTheText)
{
    BarFixture f(wxSTB_SIZEGRIP, 0, 400);
    const int widths[] = {-2, 100, -1};
    f.bar->SetStatusWidths(3, widths);
    auto imageOf = [&](int field) {
        return dynamic_cast<bcStaticBitmap*>(f.bar->GetStatus(unsigned(field)).m_widget);
    };

    // A missing file shows the missing-image art at (field left + 1, 3); the text moves behind it.
    StatusTextDesc logo = f.bar->GetStatus(1u);
    logo.m_iconFile = "no/such/logo.png";
    f.bar->SetStatus(logo, true);
    wxRect field;
    ASSERT_TRUE(f.bar->GetFieldRect(1, field));
    bcStaticBitmap* missing = imageOf(1);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetRect(), wxRect(field.x + 1, 3, 16, 16));
    EXPECT_EQ(f.bar->GetStatus(1u).m_textDesc.m_position.x, 16.0);

    // Applied again as read back, it keeps its one image and its text place.
    f.bar->SetStatus(f.bar->GetStatus(1u), true);
    EXPECT_EQ(imageOf(1), missing);
    EXPECT_EQ(f.bar->GetStatus(1u).m_textDesc.m_position.x, 16.0);

    // Another file replaces the image; a descriptor without one takes it away.
    TempDir dir;
    const wxString file = dir.path() + "/logo.png";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(20, 10);
    ASSERT_TRUE(image.SaveFile(file, wxBITMAP_TYPE_PNG));
    StatusTextDesc other = f.bar->GetStatus(1u);
    other.m_iconFile = file;
    other.m_textDesc.m_position.x = 0;
    f.bar->SetStatus(other, true);
    ASSERT_NE(imageOf(1), nullptr);
    EXPECT_EQ(imageOf(1)->GetRect(), wxRect(field.x + 1, 3, 20, 10));
    EXPECT_EQ(f.bar->GetStatus(1u).m_textDesc.m_position.x, 20.0);
    StatusTextDesc none = f.bar->GetStatus(1u);
    none.m_iconFile.clear();
    f.bar->SetStatus(none, true);
    EXPECT_EQ(imageOf(1), nullptr);
    BitmapCanvasWidgetBaseArray widgets;
    f.bar->GetWidgetList(widgets);
    EXPECT_EQ(widgets.size(), 3u); // the three labels
}
} // namespace
