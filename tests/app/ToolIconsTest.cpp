// Tool icons on a real frame: the layer stack's order and depth range, the first picture with its
// fallbacks and size, the window name and shape, press and release pictures and jobs, and the state
// light's colours.
#include "app/QuorDeskController.h"
#include "app/QuorToolIcons.h"
#include "app/WindowReg.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/DirHelper.h"
#include "common/LinkStateEvents.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "data/RTDataMgr.h"
#include "firstwindows/GeneralConfigFrame.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>

namespace {

// A PNG of one colour; its size tells the icon's pictures apart.
void writePng(const TempDir& dir, const wxString& name, int w, int h)
{
    // The handler list is shared by the whole process, so the lookup adds the PNG handler only
    // once however many pictures the tests write; without it SaveFile has no writer for the type.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 200, 10, 10);
    // A failed assertion returns from this helper only: the test is marked failed, but its caller
    // goes on without the picture.
    ASSERT_TRUE(image.SaveFile(dir.file(name), wxBITMAP_TYPE_PNG));
}

wxString folderOf(const TempDir& dir)
{
    // The trailing separator lets a file name be appended straight to the result.
    return dir.path() + wxFILE_SEP_PATH;
}

void click(wxWindow* w, wxEventType type)
{
    // ProcessEvent runs the handlers before it returns, so a test can check the icon right after a
    // click without turning the event loop.
    wxMouseEvent e(type);
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

} // namespace

TEST(LayerHandler, KeepsOneLayerPerDepthAndDrawsOnlyTheDrawnRange)
{
    // a and c share depth 5 on purpose. -126 and 127 lie one step outside the range that is drawn,
    // -125 and 126 are its two ends.
    wxBitmapLayer a(5), b(-3), c(5), low(-126), high(127), edgeLow(-125), edgeHigh(126);
    LayerHandler h;
    EXPECT_EQ(h.AddBitmap(&a), 1);
    // Six layers give 1, just as the single layer above did, so the result is not the number of
    // layers added.
    EXPECT_EQ(h.AddBitmapArray({&b, &c, &low, &high, &edgeLow, &edgeHigh}), 1) << "c replaced a";
    // The list runs by rising depth, not by the order of adding: -125, -3, 5, 126. At depth 5 only
    // c is left.
    EXPECT_EQ(h.drawList(), (std::vector<wxBitmapLayer*>{&edgeLow, &b, &c, &edgeHigh}));
    EXPECT_EQ(h.GetBitmapPtrByDepth(127), &high) << "kept though never drawn";
    EXPECT_EQ(h.GetBitmapPtrByDepth(4), nullptr);
    EXPECT_EQ(h.AddBitmapArray({}), 0);

    EXPECT_FALSE(h.DelBitmapByDepth(4));
    // c took a's place at depth 5, and the removal goes by the depth of the layer passed in, so
    // passing a takes c out.
    EXPECT_TRUE(h.DelBitmapByPtr(&a)) << "removes whatever has a's depth";
    EXPECT_EQ(h.GetBitmapPtrByDepth(5), nullptr);
    EXPECT_TRUE(h.DelBitmapByDepth(-125));
    // With depths 5 and -125 removed, -3 and 126 remain of the drawn range; the layers at -126 and
    // 127 still don't show up.
    EXPECT_EQ(h.drawList(), (std::vector<wxBitmapLayer*>{&b, &edgeHigh}));
}

TEST(QuorToolIcon, FirstPictureFallsBackToTheDefaultFilesAndSizesTheIcon)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    const struct
    {
        const char* what;
        std::vector<const char*> files;
        wxSize size;
    } cases[] = {
        {"own picture", {"officon.png", "officon-down.png", "default.png"}, {30, 20}},
        {"nothing", {}, {100, 100}},
        {"default.png", {"default.png"}, {11, 12}},
    };
    // The first case writes default.png as well, so its 30x20 shows that the icon's own picture
    // wins over the default. With no file at all the icon is still given a size, 100x100.
    for (const auto& c : cases)
    {
        // A new folder for each case keeps the files of one case from serving as the fallback of
        // the next.
        TempDir dir;
        for (const char* f : c.files)
            writePng(dir, f, wxString(f) == "default.png" ? 11 : 30, wxString(f) == "default.png" ? 12 : 20);
        // The constructor leaves the icon hidden; picture, size and shape are checked only after
        // IconInit, which loads them.
        auto* icon = new ExitIcon(frame, wxID_ANY, folderOf(dir), wxPoint(5, 6));
        EXPECT_FALSE(icon->IsShown()) << c.what;
        EXPECT_EQ(icon->GetName(), "QuorToolIconBase");
        icon->IconInit();
        EXPECT_EQ(icon->GetSize(), c.size) << c.what;
        EXPECT_EQ(icon->GetPosition(), wxPoint(5, 6)) << c.what;
        // The shape is measured from the icon's own corner, so its box starts at 0,0 although the
        // icon stands at 5,6.
        EXPECT_EQ(icon->GetShape().GetBox(), wxRect(wxPoint(0, 0), c.size)) << c.what;
        icon->Destroy();
    }
    frame->Destroy();
}

TEST(QuorToolIcon, PressShowsThePressedPictureAndReleaseDoesTheJob)
{
    TempDir dir;
    // Normal pictures are 20 wide and pressed ones 21, so the width of the layer at depth 0 tells
    // which of the two is showing.
    for (const char* f : {"officon.png", "hide.png", "screen.png"})
        writePng(dir, f, 20, 20);
    for (const char* f : {"officon-down.png", "hide-down.png", "screen-down.png"})
        writePng(dir, f, 21, 21);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    auto* child = new wxPanel(frame);
    int closes = 0;
    // The handler counts the request and does not skip it, so the frame's default close handler
    // never destroys the frame, which the hide icon below still needs.
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        ++closes;
        e.Veto();
    });
    frame->Show();

    auto* exitIcon = new ExitIcon(frame, wxID_ANY, folderOf(dir), wxPoint(0, 0));
    exitIcon->IconInit();
    click(exitIcon, wxEVT_LEFT_DOWN);
    EXPECT_EQ(exitIcon->layers().GetBitmapPtrByDepth(0)->GetBitmap().GetWidth(), 21);
    // The release does two things: it puts the 20 wide picture back and asks the frame to close.
    // The close is handled within the call, so the count can be read at once.
    click(exitIcon, wxEVT_LEFT_UP);
    EXPECT_EQ(exitIcon->layers().GetBitmapPtrByDepth(0)->GetBitmap().GetWidth(), 20);
    EXPECT_EQ(closes, 1);

    auto* hideIcon = new HideIcon(frame, wxID_ANY, folderOf(dir), wxPoint(0, 0));
    hideIcon->IconInit();
    click(hideIcon, wxEVT_LEFT_DOWN);
    click(hideIcon, wxEVT_LEFT_UP);
    EXPECT_TRUE(child->IsShown()) << "no registry, nothing hidden";
    WindowReg reg(frame);
    hideIcon->SetWindowReg(&reg);
    // A release alone is enough for the job, no press comes before it. Now that the icon has a
    // registry, both the frame and its child panel get hidden.
    click(hideIcon, wxEVT_LEFT_UP);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_FALSE(child->IsShown());
    reg.Maximize();
    EXPECT_TRUE(child->IsShown());
    frame->Destroy();
}

TEST(StateIcon, TakesItsTypeFromTheNameAndLightsByTheReportedState)
{
    TempDir dir;
    for (const char* colour : {"red", "green", "yellow", "white"})
    {
        // All the pictures have the same size here, so the checks below tell layers apart by their
        // pointers, not by their width.
        writePng(dir, wxString("state-") + colour + ".png", 24, 16);
        writePng(dir, wxString("state-") + colour + "-down.png", 24, 16);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    auto* icon = new StateIcon(frame, wxID_ANY, folderOf(dir), "carrier.ECU", wxPoint(0, 0));
    // The type is the part of the name after the dot: "carrier.ECU" gives "ECU".
    EXPECT_EQ(icon->type(), "ECU");
    icon->IconInit();
    // Red is the light before any state has been reported.
    EXPECT_EQ(icon->currentState(), StateIcon::Red);
    EXPECT_EQ(icon->layers().GetBitmapPtrByDepth(0), icon->normalLayer(StateIcon::Red));
    // The label is in the pixels: black text on the red picture.
    const wxImage labelled = icon->normalLayer(StateIcon::White)->GetBitmap().ConvertToImage();
    // writePng fills its pictures with a red value of 200, so a pixel below 100 can only come from
    // the label drawn on top.
    bool dark = false;
    for (int y = 0; y < labelled.GetHeight(); ++y)
        for (int x = 0; x < labelled.GetWidth(); ++x)
            dark = dark || (labelled.GetRed(x, y) < 100);
    EXPECT_TRUE(dark);

    const struct
    {
        int state, link, ecu, gps;
    } lights[] = {
        {1, 0, StateIcon::White, StateIcon::White},  {1, 1, StateIcon::Green, StateIcon::Green},
        {3, 1, StateIcon::Green, StateIcon::Yellow}, {2, 1, StateIcon::Red, StateIcon::Yellow},
        {0, 1, StateIcon::Red, StateIcon::Red},      {4, 1, StateIcon::Red, StateIcon::Red},
    };
    // Without a link the light is white even for state 1. With a link, 1 is green for both kinds;
    // 3 is green for the ECU but yellow for the GPS, 2 is red for the ECU but yellow for the GPS,
    // and 0 and 4 are red for both.
    for (const auto& l : lights)
    {
        EXPECT_EQ(StateIcon::ecuLight(l.state, l.link), l.ecu) << l.state << "/" << l.link;
        EXPECT_EQ(StateIcon::gpsLight(l.state, l.link), l.gps) << l.state << "/" << l.link;
    }
    // State 1 with link 1 is green for an ECU icon. The press and release that follow keep that
    // colour and change only between its pressed and normal layers.
    icon->setEcuState(1, 1);
    EXPECT_EQ(icon->layers().GetBitmapPtrByDepth(0), icon->normalLayer(StateIcon::Green));
    click(icon, wxEVT_LEFT_DOWN);
    EXPECT_EQ(icon->layers().GetBitmapPtrByDepth(0), icon->pressedLayer(StateIcon::Green));
    click(icon, wxEVT_LEFT_UP);
    EXPECT_EQ(icon->layers().GetBitmapPtrByDepth(0), icon->normalLayer(StateIcon::Green));

    auto* widget = new QuorStateWidget(frame, wxID_ANY, wxPoint(0, 0), wxSize(120, 40), 0, false);
    EXPECT_EQ(widget->GetName(), "QuorStateWidget");
    EXPECT_FALSE(widget->IsShown());
    EXPECT_EQ(widget->text()->GetForegroundColour(), wxColour(255, 255, 255));
    frame->Destroy();
}

TEST(DevicesIcon, FollowsTheDeviceControllersEvents)
{
    TempDir dir;
    for (const char* colour : {"red", "green", "white"})
    {
        writePng(dir, wxString("state-") + colour + ".png", 24, 16);
        writePng(dir, wxString("state-") + colour + "-down.png", 24, 16);
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    wxEvtHandler source;
    int passedOn = 0;
    // wxWidgets tries the handler bound last first. The icon binds after this one, so the counter
    // runs only for events the icon skips.
    source.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [&](QuorDeviceControllerEvent&) { ++passedOn; });
    auto* icon = new DevicesIcon(frame, wxID_ANY, folderOf(dir), wxPoint(0, 0), &source, nullptr);
    icon->IconInit();
    EXPECT_EQ(icon->currentState(), DevicesIcon::NotFound);

    const struct
    {
        int code;
        int device;
        DevicesIcon::State state;
        bool consumed;
    } cases[] = {
        {QDC_EVENT_DEVICE_CONNECTED, 1, DevicesIcon::K7, true},
        {QDC_EVENT_STOPPED, 0, DevicesIcon::Off, true},
        {QDC_EVENT_RESUMED, 2, DevicesIcon::Zelta, true},
        {QDC_EVENT_DEVICE_DISCONNECTED, 0, DevicesIcon::NotFound, true},
        {QDC_EVENT_DEVICE_CONNECTED, 3, DevicesIcon::Arm, true},
        {QDC_EVENT_CANNOT_OPEN_PORT, 0, DevicesIcon::Off, true},
        {QDC_EVENT_DEVICE_CONNECTED, 4, DevicesIcon::Aim, true},
        {QDC_EVENT_DEVICE_NOT_FOUND, 0, DevicesIcon::NotFound, true},
        {QDC_EVENT_DEVICE_CONNECTED, 9, DevicesIcon::NotFound, true},
        {QDC_EVENT_DEVICE_NOT_FOUND + 1, 0, DevicesIcon::NotFound, false},
    };
    // The device number picks the picture for connected and resumed events: 1 is K7, 2 Zelta, 3
    // Arm, 4 Aim, and the unknown 9 falls back to NotFound. The last row's code is one the icon
    // does not handle: it keeps its state and lets the event through.
    for (const auto& c : cases)
    {
        // Reset for each row, so the count is 0 or 1 for this one event.
        passedOn = 0;
        QuorDeviceControllerEvent event(c.code);
        DeviceInfo info;
        info.setDevice(c.device);
        event.setDeviceInfo(info);
        source.ProcessEvent(event);
        EXPECT_EQ(icon->currentState(), c.state) << c.code;
        EXPECT_EQ(icon->layers().GetBitmapPtrByDepth(0), icon->normalLayer(c.state)) << c.code;
        EXPECT_EQ(passedOn, c.consumed ? 0 : 1) << c.code;
    }
    icon->Destroy();
    wxTheApp->ProcessPendingEvents();
    // Waits until the frame has no children left, so that the late event is sent only after the
    // icon is really gone.
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->GetChildren().empty(); }, 20000));
    passedOn = 0;
    QuorDeviceControllerEvent late(QDC_EVENT_STOPPED);
    source.ProcessEvent(late);
    // While the icon lived, a stopped event was consumed and the count stayed 0; reaching 1 shows
    // that its binding went with it.
    EXPECT_EQ(passedOn, 1) << "the gone icon no longer takes the source's events";
    frame->Destroy();
}

TEST(GPSIcon, ShowsTheGpsLinksStateOnceConnected)
{
    TempDir dir;
    for (const char* f : {"tbGPS-true.png", "tbGPS-false.png", "tbGPS-warning.png", "tbGPS-offline.png"})
        writePng(dir, f, 16, 16);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    wxEvtHandler source;
    int passedOn = 0;
    source.Bind(wxEVT_GPS, [&](GPSEvent& e) {
        ++passedOn;
        e.Skip();
    });
    auto* icon = new GPSIcon(frame, wxID_ANY, folderOf(dir), wxPoint(0, 0), &source, nullptr);
    icon->IconInit();
    // Looks the layer up anew on each call, because the icon swaps the layer at depth 0 as events
    // come in.
    const auto shown = [&] { return icon->layers().GetBitmapPtrByDepth(0); };
    EXPECT_EQ(shown(), icon->layer("tbGPS-false.png"));

    GPSEvent early;
    early.SetState(1);
    source.ProcessEvent(early);
    EXPECT_EQ(icon->gpsState(), 0) << "not connected yet";

    // Until this call the icon ignores the source: the early event reached only the counter, and
    // gpsState stayed 0.
    icon->connectEventHandler();
    const struct
    {
        bool comm;
        int state;
        const char* picture;
    } cases[] = {
        {false, 1, "tbGPS-true.png"},    {false, 2, "tbGPS-warning.png"}, {true, 0, "tbGPS-offline.png"},
        {false, 1, "tbGPS-offline.png"}, {true, 1, "tbGPS-true.png"},     {false, 0, "tbGPS-false.png"},
        {false, 7, "tbGPS-false.png"},
    };
    // The rows build on each other. A lost link (comm 0) shows offline and hides the state 1 that
    // follows, but that state is remembered: when the link returns, the true picture appears
    // without a new GPS event. The unknown state 7 shows the false picture.
    for (const auto& c : cases)
    {
        if (c.comm)
        {
            GPSCommEvent e;
            e.SetState(c.state);
            source.ProcessEvent(e);
        }
        else
        {
            GPSEvent e;
            e.SetState(c.state);
            source.ProcessEvent(e);
        }
        EXPECT_EQ(shown(), icon->layer(c.picture)) << c.comm << " " << c.state;
    }
    // The early event and the five GPS rows make 6; the two link rows are of another event type
    // and never reach this counter.
    EXPECT_EQ(passedOn, 6) << "the icon skips the events on";
    // The source must outlive the icon: the frame's own end comes later.
    icon->Destroy();
    frame->Destroy();
}

namespace {
/// A realtime input that reports the kind it is given.
class KindInput : public RTDataInputBase
{
public:
    explicit KindInput(RTDataInputType type) : m_type(type) {}
    void refreshDependency() override {}
    int updateViewerModel() override { return 0; }
    int updateInputModel() override { return 0; }
    double getValue(const wxString&) override { return 0; }
    bool isExist(const wxString&) override { return true; }
    bool isValid() override { return true; }
    RTDataInputType getType() override { return m_type; }
    void reset() override {}

private:
    RTDataInputType m_type;
};

const char* const kInputPictures[] = {"input.png",     "input-down.png", "inputFile.png", "inputECU.png",
                                      "inputNone.png", "ECUconn.png",    "ECUnotconn.png"};

// Each picture is as wide as 10 + its place in the list, so the drawn stack can be read back.
std::vector<wxString> drawnFiles(QuorToolIconBase* icon)
{
    // Width minus 10 is the index into the list: a layer 12 wide is entry 2, inputFile.png. This
    // holds only while the icon draws nothing but these seven pictures, 10 to 16 wide.
    std::vector<wxString> out;
    for (wxBitmapLayer* layer : icon->layers().drawList())
        out.push_back(kInputPictures[layer->GetBitmap().GetWidth() - 10]);
    return out;
}
} // namespace

TEST(SelectInputIcon, StacksButtonInputKindAndEcuLink)
{
    TempDir dir;
    for (int i = 0; i < 7; ++i)
        writePng(dir, kInputPictures[i], 10 + i, 8);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    RTDataMgrFacade rt;
    KindInput ecu1(1), file(2), ecu4(4), other(12);
    for (KindInput* input : {&ecu1, &ecu4, &other, &file})
        rt.registerInput(input);
    // Created before the icon and kept to the end of the test, since the icon is bound to it and
    // must go first.
    auto controller = std::make_unique<QuorDeskController>(nullptr);
    auto* icon = new SelectInputIcon(frame, wxID_ANY, folderOf(dir), wxPoint(0, 0), &rt);
    icon->IconInit();
    EXPECT_EQ(drawnFiles(icon), (std::vector<wxString>{"input.png", "inputFile.png"}))
        << "no link picture before the first ECU event";
    EXPECT_TRUE(icon->menu()->IsChecked(SelectInputIcon::idInputFile));

    ECUEvent early;
    early.SetState(1);
    controller->ProcessEvent(early);
    EXPECT_EQ(drawnFiles(icon).size(), 2u) << "not following the controller yet";

    icon->SetQuorDeskController(controller.get());
    ECUCommEvent link;
    link.SetState(static_cast<ECUCommEvent::State>(1));
    controller->ProcessEvent(link);
    // Link and ECU state are held apart, and the connected picture needs both. The early state 1
    // was sent before the icon followed the controller, so it does not count here.
    EXPECT_EQ(drawnFiles(icon).back(), "ECUnotconn.png") << "linked, but the ECU state is still 0";
    ECUEvent ecuOn;
    ecuOn.SetState(1);
    controller->ProcessEvent(ecuOn);
    EXPECT_EQ(drawnFiles(icon), (std::vector<wxString>{"input.png", "inputFile.png", "ECUconn.png"}));

    // The input kinds: the checked item and the kind's picture; 1 has no item and other kinds change
    // nothing.
    const struct
    {
        RTDataInputType type;
        int checked;
        const char* picture;
    } kinds[] = {
        {0, SelectInputIcon::idInputNone, "inputNone.png"},
        {4, SelectInputIcon::idInputECUFast, "inputECU.png"},
        {1, SelectInputIcon::idInputECUFast, "inputECU.png"},
        {2, SelectInputIcon::idInputFile, "inputFile.png"},
        {12, SelectInputIcon::idInputFile, "inputFile.png"},
    };
    // The order of the rows matters: 1 comes after 4 and 12 after 2, so a kind that changes
    // nothing must leave the item and picture of the row before it.
    for (const auto& k : kinds)
    {
        rt.selectInput(k.type);
        icon->SetMenuState();
        EXPECT_TRUE(icon->menu()->IsChecked(k.checked)) << k.type;
        // Index 1 is the input kind; the button lies below it and the link picture above.
        EXPECT_EQ(drawnFiles(icon)[1], k.picture) << k.type;
    }
    // Starts from the file input, so that a "None" command that did switch the input would show as
    // a kind other than 2.
    rt.selectInput(2);

    // "None" changes no input.
    wxCommandEvent none(wxEVT_MENU, SelectInputIcon::idInputNone);
    icon->GetEventHandler()->ProcessEvent(none);
    EXPECT_EQ(rt.getInputType(), 2);

    // The icon goes before the controller and leaves nothing bound on it.
    icon->Destroy();
    frame->Destroy();
    // Destroy only queues a top-level window for deletion. Running the queue removes the frame
    // before the controller gets its last event, which would otherwise not test for a binding left
    // behind.
    wxTheApp->ProcessPendingEvents();
    controller->ProcessEvent(ecuOn);
}

TEST(FileIcon, MenuMinimisesClosesAndEditsTheDefaultProtocol)
{
    TempDir dir;
    writePng(dir, "file.png", 20, 20);
    writePng(dir, "file-down.png", 21, 21);
    wxFileName::Mkdir(dir.file("config"));
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, dir.file("config"));
    // The file holds a protocol but no read_realtime entry, so the dialog opened below has one
    // filled box and one empty one. It is written before init so that the settings can find it.
    dir.write("config/v7azu.cfg", "[devices]\nprotocol=VEZA\n");
    ConfigHelper2::Scope settings;
    ConfigHelper2::init();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "icons");
    int closes = 0;
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        ++closes;
        e.Veto();
    });
    frame->Show();
    auto* icon = new FileIcon(frame, wxID_ANY, folderOf(dir), wxPoint(0, 0));
    icon->IconInit();

    // Separators are kept as "-", so the comparison covers the grouping of the menu as well as its
    // order.
    std::vector<wxString> labels;
    for (wxMenuItem* item : icon->menu()->GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    EXPECT_EQ(labels, (std::vector<wxString>{"Firmware Info", "About", "Default protocol", "-", "Minimize",
                                             "-", "Exit", "Userdialog test"}));

    // Sends the menu command straight to the icon, without popping up the menu, which would wait
    // for a user.
    const auto command = [&](int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        icon->GetEventHandler()->ProcessEvent(e);
    };
    command(FileIcon::idFIMenuMinimize);
    EXPECT_TRUE(frame->IsShown()) << "no registry, nothing minimised";
    WindowReg reg(frame);
    icon->SetWindowReg(&reg);
    command(FileIcon::idFIMenuMinimize);
    EXPECT_FALSE(frame->IsShown());
    // Brings the frame back after the minimise before the close command is tried.
    reg.Maximize();
    command(FileIcon::idFIMenuClose);
    EXPECT_EQ(closes, 1);
    command(FileIcon::idFIMenuFwInfo); // without a controller: nothing to show

    command(FileIcon::idFIMenuProtocolConfig);
    // The command returns while the window is still open, so it can be found by its title. The
    // cast gives null for a window of another class, and the assertion then stops the test.
    auto* protocol = wxDynamicCast(wxFindWindowByLabel("Default Protocol"), GeneralConfigFrame);
    ASSERT_NE(protocol, nullptr);
    wxComboBox* kind = protocol->GetEntryComboBox("/devices/protocol");
    wxComboBox* command2 = protocol->GetEntryComboBox("/devices/read_realtime");
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(command2, nullptr);
    EXPECT_EQ(kind->GetValue(), "VEZA");
    EXPECT_EQ(kind->GetCount(), 2u);
    EXPECT_EQ(command2->GetValue(), "") << "no entry, no default";
    command2->SetValue("VEZA_RT_MT_EXT");
    wxWindow* save = wxWindow::FindWindowByLabel("Save", protocol);
    ASSERT_NE(save, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, save->GetId());
    click.SetEventObject(save);
    save->GetEventHandler()->ProcessEvent(click);
    // The default passed to read is an empty string, so a missing entry would not match. The
    // second check shows that saving one changed box leaves the protocol as it was.
    EXPECT_EQ(ConfigHelper2::getConfig(0)->read("/devices/read_realtime", wxString()), "VEZA_RT_MT_EXT");
    EXPECT_EQ(ConfigHelper2::getConfig(0)->read("/devices/protocol", wxString()), "VEZA");
    frame->Destroy();
    // Carries out the frame's queued deletion while the registry and the settings above still
    // exist.
    wxTheApp->ProcessPendingEvents();
}
