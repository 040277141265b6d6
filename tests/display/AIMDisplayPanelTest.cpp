// The Zelta display settings ("zeltaMainDisplay") as the user opens them from the description's menu, over
// the real device controller on a pseudo-terminal to the simulated ECU: slot selection, mode choices into
// page RAM, Burn into flash, the maximum slot, the slot button's steps, the live preview's digits; and the
// readout texts of the preview.
#include "display/AIMDisplayPanel.h"
#include "comm/device/AIMDetector.h"
#include "data/RTDataMgr.h"
#include "display/AIMCustomValuesEditorPanel.h"
#include "display/AIMValuesPanel.h"
#include "tests/display/CanvasProbe.h"
#include "tests/display/DisplayLinkRig.h"
#include "tests/display/SeedStore.h"
#include "tests/support/CutControls.h"
#include "tests/support/OverItsOwner.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/ToolkitWindows.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/combobox.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

namespace {

// The page: flags, then the slots' top and bottom modes, the custom channels and the demo mask.
constexpr int kAimType = 0, kEgtCal = 1, kMaxSlot = 2, kDispState = 3, kTop0 = 4, kBottom0 = 12,
              kChannel0 = 20, kA0 = 25, kB0 = 30, kDot0 = 35, kMask = 40, kCelsius = 41;

class ZeltaSettingsOverTheLink : public DisplayLinkRig
{
protected:
    void describe(int aimType, int maxSlot, int dispState, const std::vector<int>& top,
                  const std::vector<int>& bottom)
    {
        build(m_dir.file("aimdsettings.db"), seedScript());
        setting("isAimType", kAimType, aimType);
        setting("egt_cal", kEgtCal, 0);
        setting("max_disp_state", kMaxSlot, maxSlot);
        setting("disp_state", kDispState, dispState);
        for (int s = 0; s < 8; ++s)
        {
            setting(wxString::Format("disp_mode_t%d", s), kTop0 + s, top[static_cast<size_t>(s)]);
            setting(wxString::Format("disp_mode_b%d", s), kBottom0 + s, bottom[static_cast<size_t>(s)]);
        }
        for (int c = 0; c < 5; ++c)
        {
            setting(wxString::Format("aim_channel%d", c), kChannel0 + c, 100 + c);
            setting(wxString::Format("aim_a%d", c), kA0 + c, 10, 0.1);
            setting(wxString::Format("aim_b%d", c), kB0 + c, 0);
            setting(wxString::Format("aim_dot%d", c), kDot0 + c, 3);
        }
        setting("display_mask", kMask, 126);
        setting("celsius", kCelsius, 0);
    }
    void open()
    {
        frame = connectAndChoose("zeltaMainDisplay");
        ASSERT_NE(frame, nullptr);
        panel = findPanel<AIMDisplayPanel>(frame);
        ASSERT_NE(panel, nullptr);
    }
    void fire(wxWindow* control, wxEventType type, int value)
    {
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        event.SetInt(value);
        control->GetEventHandler()->ProcessEvent(event);
    }
    void choose(wxComboBox* box, int entry)
    {
        box->SetSelection(entry);
        fire(box, wxEVT_COMBOBOX, entry);
    }
    void clickSlot(int slot)
    {
        panel->slotButton(slot)->SetValue(true);
        fire(panel->slotButton(slot), wxEVT_TOGGLEBUTTON, 1);
    }
    bool hasCustom(const wxString& name) const
    {
        return panel->customSymbols().find(name) != panel->customSymbols().end();
    }
    bool bold(int slot) const { return panel->slotButton(slot)->GetFont().GetWeight() == wxFONTWEIGHT_BOLD; }

    AIMDisplayPanel* panel = nullptr;
};

} // namespace

TEST(ZeltaReadouts, AimValuesAndEgt)
{
    const struct
    {
        double value;
        bool top;
        int dot;
        const char* text;
    } cases[] = {
        {123.9, true, -1, "123"},
        {123.9, true, 0, "12.3"},
        {123.9, true, 1, "1.23"},
        {1234, true, -1, "c34"},
        {1234, true, 0, "c3.4"},
        {1599.9, true, -1, "F99"},
        {1600, true, -1, "FFU"},
        {1600, true, 0, "FFU"},
        {-5.7, true, -1, "-05"},
        {-5.7, true, 0, "-0.5"},
        {-123, true, -1, "-c3"},
        {-160, true, -1, "-FU"},
        {7, false, -1, "0007"},
        {7, false, 0, "000.7"},
        {12345, false, 1, "c3.45"},
        {16000, false, -1, "FFFU"},
        {-999, false, -1, "-999"},
        {-1234, false, -1, "-c34"},
        {-1600, false, -1, "-FFU"},
        {12345, false, -1, "c345"},
        // Beyond an int: held, never undefined.
        {1e20, true, 0, "FFU"},
        {-1e20, false, 0, "-FFU"},
        {std::nan(""), true, -1, "000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIMDisplayPanel::formatAIMValue(c.value, c.top, c.dot), c.text) << c.value << " " << c.dot;
    EXPECT_EQ(AIMDisplayPanel::formatEGT(850.7, true), "850c");
    EXPECT_EQ(AIMDisplayPanel::formatEGT(850.7, false), "850F");
    EXPECT_EQ(AIMDisplayPanel::formatEGT(999.99, true), "999c");
    EXPECT_EQ(AIMDisplayPanel::formatEGT(1023, true), "1023");
    EXPECT_EQ(AIMDisplayPanel::formatEGT(1023, false), "1023");
}

TEST(AIMRecordForwarder, PassesEveryChannelWhileNoneIsNamedAndOnlyTheNamedOnesOtherwise)
{
    auto record = [](int channel, int value) {
        const unsigned char hi = static_cast<unsigned char>(value >> 8),
                            lo = static_cast<unsigned char>(value);
        return AIMRecordForwarder::Record{static_cast<unsigned char>(channel), 0xA3, hi, lo,
                                          static_cast<unsigned char>(channel + 0xA3 + hi + lo)};
    };
    const struct
    {
        std::vector<int> named;
        std::vector<int> kept;
    } cases[] = {{{}, {1, 7, 42}}, {{42}, {42}}, {{7, 42}, {7, 42}}};
    for (const auto& c : cases)
    {
        AIMRecordForwarder forwarder;
        for (int channel : {1, 7, 42})
        {
            forwarder.offer(record(channel, 100), c.named);
            forwarder.offer(record(channel, 300), c.named);
        }
        RecordingSink sink;
        forwarder.flush(&sink);
        std::vector<int> sent;
        for (const RawCommand* command : sink.all<RawCommand>())
        {
            sent.push_back(command->bytes.data[0]);
            EXPECT_EQ(command->bytes.data[3], 44) << "the latest value of the burst (300) is passed on";
        }
        EXPECT_EQ(sent, c.kept) << c.named.size() << " channels named";
    }
}

TEST(ZeltaReadouts, PredefinedAimChannels)
{
    const CustomSettings egt = AIMDisplayPanel::getDefAIMValues("AIM EGT");
    EXPECT_EQ(egt.channelId, "101");
    EXPECT_EQ(egt.b, "-100");
    EXPECT_EQ(egt.conversion, "y = x/10 - 100");
    EXPECT_EQ(egt.dotName, "No Dot");
    EXPECT_EQ(egt.dotIndex, 3);
    EXPECT_EQ(AIMDisplayPanel::getDefAIMValues("AIM MAP").dotIndex, 0);
    EXPECT_EQ(AIMDisplayPanel::getDefAIMValues("AIM WHEELSPEED").a, "0.1");
    const CustomSettings other = AIMDisplayPanel::getDefAIMValues("Lambda");
    EXPECT_EQ(other.channelId, "-");
    EXPECT_EQ(other.dotName, "-");
}

TEST_F(ZeltaSettingsOverTheLink, ASlotShowsItsModesAChoiceReachesRamAndBurnReachesFlash)
{
    // Not of the AIM type: the modes of the lists without it.
    describe(0, 7, 1, {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0});
    open();
    EXPECT_FALSE(panel->isAim());
    EXPECT_EQ(panel->topModeNames()[5], "Blank C0");
    // The first update selects the slot the display shows.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return panel->selectedSlot() == 1 && panel->slotButton(1)->GetValue(); }, 20000));
    EXPECT_TRUE(bold(1));
    clickSlot(3);
    EXPECT_FALSE(panel->slotButton(1)->GetValue());
    EXPECT_TRUE(panel->slotButton(3)->GetValue());
    EXPECT_EQ(panel->topSelector()->GetSelection(), 3);
    EXPECT_EQ(panel->bottomSelector()->GetSelection(), 4);

    // Entry 2 of slot 5's bottom combo box: written at once; the selector stays with slot 3.
    choose(panel->modeCombo(8 + 5), 2);
    ASSERT_TRUE(ramBecomes(kBottom0 + 5, 2));
    EXPECT_EQ(panel->bottomSelector()->GetSelection(), 4);
    // The selector of the selected slot writes its mode symbol.
    choose(panel->topSelector(), 6);
    ASSERT_TRUE(ramBecomes(kTop0 + 3, 6));
    EXPECT_TRUE(panel->editor(false)->IsEnabled()) << "Blank C1 is a custom mode";

    const int burnsBefore = ecu.burns();
    panel->controller()->burnData();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(0)[kTop0 + 3] == 6; }, 20000));
    EXPECT_EQ(ecu.pageFlash(0)[kBottom0 + 5], 2);
}

TEST_F(ZeltaSettingsOverTheLink, TheWindowOpensOverTheMainWindowWithEveryControlWholeWithoutAScrollBarAcross)
{
    // The suite's screen and, on a display of its own, the smallest one (display_rows_whole_1024x768), where
    // the eight slots' columns at their widest are wider than the screen.
    describe(0, 7, 1, std::vector<int>(8, 0), std::vector<int>(8, 0));
    open();
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));
    EXPECT_TRUE(wxGetClientDisplayRect().Contains(frame->GetScreenRect()))
        << frame->GetScreenRect().x << "+" << frame->GetScreenRect().width;
    // A window that grows in its first moments is centred again at its size.
    runEventLoopUntil([&] { return quor_test::offItsOwner(*frame, *main).empty(); }, 5000);
    EXPECT_EQ(quor_test::offItsOwner(*frame, *main), "");
    // The toolkit hides a bar the contents no longer need once it has laid the window out anew.
    EXPECT_TRUE(runEventLoopUntil([&] { return !quor_test::horizontalBarShown(*panel); }, 10000))
        << "a scroll bar across: " << panel->GetVirtualSize().x << " wide in " << panel->GetClientSize().x;
    EXPECT_GE(panel->GetClientSize().x, panel->GetSizer()->GetMinSize().x);
    EXPECT_EQ(quor_test::controlsCutAtTheRight(panel, panel), "")
        << "cut at the right of " << panel->GetClientSize().x;
    EXPECT_EQ(quor_test::controlsCutAtTheRight(frame, frame), "");
    EXPECT_EQ(quor_test::controlsCutShort(frame), "");
    // Taller than the smallest screen leaves it: what lies below is reached by scrolling down.
    EXPECT_GE(panel->GetVirtualSize().y, panel->GetSizer()->GetMinSize().y);
    // The preview, its selectors and editors lie in a scrolled window of their own of 780 x 380 pixels,
    // smaller than its row: it shows both its scroll bars and scrolls the row 10 pixels a step either way.
    wxScrolledWindow* inner = panel->previewWindow();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(wxString(inner->GetClassInfo()->GetClassName()), "wxScrolledWindow");
    EXPECT_EQ(inner->GetParent(), panel);
    EXPECT_TRUE(inner->HasFlag(wxHSCROLL) && inner->HasFlag(wxVSCROLL));
    EXPECT_EQ(inner->GetChildren().size() > 0 ? inner->GetChildren().front() : nullptr, panel->preview());
    EXPECT_EQ(inner->GetSize(), wxSize(780, 380));
    int across = -1, down = -1;
    inner->GetScrollPixelsPerUnit(&across, &down);
    EXPECT_EQ(across, 10);
    EXPECT_EQ(down, 10);
    const wxSize row = inner->GetSizer()->GetMinSize();
    ASSERT_GT(row.x, 780);
    ASSERT_GT(row.y, 380);
    EXPECT_GE(inner->GetVirtualSize().x, row.x) << "the row is not reached whole";
    EXPECT_GE(inner->GetVirtualSize().y, row.y) << "the row is not reached whole";
    for (int orientation : {wxHORIZONTAL, wxVERTICAL})
    {
        SCOPED_TRACE(orientation == wxHORIZONTAL ? "the scroll bar across" : "the scroll bar down");
        wxSize bar;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                bar = quor_test::shownScrollBarSize(*inner, orientation);
                return bar.x > 1 && bar.y > 1;
            },
            10000))
            << "not shown: " << bar.x << " x " << bar.y;
    }

    // The wheel over the preview scrolls the preview while it has something left to scroll that way (the
    // turn is left to the toolkit's scrolled window, which scrolls it), and the panel beyond that; up again
    // the same. Gives whether the turn was left to the toolkit.
    const auto wheel = [&](int rotation) {
        wxMouseEvent turn(wxEVT_MOUSEWHEEL);
        turn.SetEventObject(inner);
        turn.m_wheelRotation = rotation;
        turn.m_wheelDelta = 120;
        turn.m_linesPerAction = 3;
        turn.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        return !inner->GetEventHandler()->ProcessEvent(turn);
    };
    // On the smallest screen the panel may be taller than its room; on a larger one it has nothing to
    // scroll and stays as it is.
    const bool panelScrolls = panel->GetVirtualSize().y > panel->GetClientSize().y;
    panel->Scroll(0, 0);
    inner->Scroll(0, 0);
    EXPECT_TRUE(wheel(-120)) << "the wheel down over the preview does not scroll it";
    EXPECT_EQ(panel->GetViewStart().y, 0);
    const int last = (inner->GetVirtualSize().y - inner->GetClientSize().y + down - 1) / down;
    inner->Scroll(0, last);
    EXPECT_EQ(inner->GetViewStart().y, last);
    EXPECT_FALSE(wheel(-120));
    EXPECT_EQ(panel->GetViewStart().y > 0, panelScrolls)
        << "at the preview's end the wheel goes on in the panel";
    EXPECT_TRUE(wheel(120)) << "the wheel up over the preview does not scroll it back";
    inner->Scroll(0, 0);
    EXPECT_FALSE(wheel(120));
    EXPECT_EQ(panel->GetViewStart().y, 0) << "the wheel up over the preview did not scroll the panel back";

    // The preview draws its last lines, the note on Burn, inside its own height.
    AIMValuesPanel* preview = panel->preview();
    const wxSize least = preview->GetMinSize();
    const wxColour background(200, 200, 200, 255);
    wxAgg2 canvas(least.x, 2 * least.y, background);
    preview->drawOn(canvas);
    int lowest = -1;
    for (int y = 2 * least.y - 1; y >= 0 && lowest < 0; --y)
        for (int x = 0; x < least.x && lowest < 0; ++x)
            if (!near(probe(canvas, x, y), background, 10))
                lowest = y;
    EXPECT_GT(lowest, least.y * 3 / 4) << "nothing drawn below the lower disc";
    EXPECT_LT(lowest, least.y) << "drawn down to " << lowest << ", below the preview's height";
}

TEST_F(ZeltaSettingsOverTheLink, MaximumSlotAndTheSlotButtonsSteps)
{
    describe(0, 11, 6, std::vector<int>(8, 0), std::vector<int>(8, 0));
    open();
    EXPECT_EQ(panel->maxSlot(), 3u) << "the low 3 bits of 11";
    EXPECT_TRUE(panel->slotButton(3)->IsEnabled());
    EXPECT_FALSE(panel->slotButton(4)->IsEnabled());
    ASSERT_NE(panel->maxSlotCombo(), nullptr);
    choose(panel->maxSlotCombo(), 7);
    ASSERT_TRUE(ramBecomes(kMaxSlot, 7));
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->maxSlot() == 7; }, 20000));

    // "button" steps the shown slot 6, 7, 0, each written to "disp_state".
    EXPECT_EQ(panel->displayState(), 6);
    for (int expected : {7, 0})
    {
        panel->notify(wxString("button"));
        ASSERT_TRUE(ramBecomes(kDispState, expected));
    }
    choose(panel->maxSlotCombo(), 2);
    ASSERT_TRUE(ramBecomes(kMaxSlot, 2));
    for (int expected : {1, 2, 0})
    {
        panel->notify(wxString("button"));
        ASSERT_TRUE(ramBecomes(kDispState, expected));
    }
}

TEST_F(ZeltaSettingsOverTheLink, ThePreviewFollowsTheLiveValuesAndTheShownSlot)
{
    // Slot 0 shows RPM below (bottom mode 2), slot 2 EGT (bottom mode 4).
    describe(0, 7, 0, std::vector<int>(8, 2), {2, 2, 4, 2, 2, 2, 2, 2});
    open();
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->slotButton(0)->GetValue(); }, 20000));
    DoubleHash& values = realtime.getValueTable();
    values["rpm"] = 4321;
    values["lambda"] = 0.98;
    values["egt"] = 850.7;
    panel->refresh(&values);
    AIMValuesPanel* preview = panel->preview();
    EXPECT_EQ(preview->digitText(AIMValuesPanel::DISP_BOTTOM), "4321");
    EXPECT_EQ(preview->digitText(AIMValuesPanel::DISP_TOP), "0.98") << "Lambda in X.XX";
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            wxAgg2 canvas(preview->GetClientSize(), wxColour(240, 240, 240, 255));
            preview->drawOn(canvas);
            int lit = 0;
            for (int y = 340; y < 390; ++y)
                for (int x = 40; x < 185; ++x)
                    lit += near(probe(canvas, x, y), wxColour(151, 220, 49), 30) ? 1 : 0;
            return lit > 200;
        },
        5000))
        << "green digits on the lower disc";

    // Online, the realtime slot number moves the shown slot: the lower disc and the bold button follow it.
    values["slotNumber"] = 2;
    panel->refresh(&values);
    EXPECT_EQ(panel->displayState(), 2);
    EXPECT_TRUE(bold(2));
    EXPECT_FALSE(bold(0));
    panel->refresh(&values);
    EXPECT_EQ(preview->digitText(AIMValuesPanel::DISP_BOTTOM), "850c") << "EGT in Celsius";
    EXPECT_EQ(preview->displayedSlot(), 2);
    values["small_red_leds"] = 1;
    values["small_green_leds"] = 3;
    panel->refresh(&values);
    EXPECT_EQ(preview->ledState(0), 3);
    EXPECT_EQ(preview->ledState(1), 1);
}

TEST_F(ZeltaSettingsOverTheLink, TheEcusSlotNumberMovesTheBoldSlotAndTheLowerDisc)
{
    describe(0, 7, 0, std::vector<int>(8, 2), std::vector<int>(8, 2));
    constexpr int kSlotNumberByte = 60;
    realtimeValue("slotNumber", kSlotNumberByte);
    open();
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->slotButton(0)->GetValue() && bold(0); }, 20000));
    ecu.setRealtimeByte(kSlotNumberByte, 4);
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->displayState() == 4; }, 20000))
        << "the realtime records carry the shown slot";
    EXPECT_TRUE(bold(4));
    EXPECT_FALSE(bold(0));
    EXPECT_EQ(panel->selectedSlot(), 0) << "the edited slot stays";
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->preview()->displayedSlot() == 4; }, 20000));
}

TEST_F(ZeltaSettingsOverTheLink, AnAimConfigurationWritesItsCustomChannelsInOrder)
{
    // AIM type: top mode 7 is "AIM Custom4", top mode 5 "AIM Custom0"; "AIM Custom2" is a bottom mode.
    describe(1, 7, 0, {7, 5, 0, 0, 0, 0, 0, 0}, {6, 0, 0, 0, 0, 0, 0, 0});
    open();
    EXPECT_TRUE(panel->isAim());
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->slotButton(0)->GetValue(); }, 20000));
    EXPECT_EQ(panel->topSelector()->GetValue(), "AIM Custom4");
    // A changed custom editor: the top mode, the four symbols of channel 4, then the bottom mode.
    AIMCustomValuesEditorPanel* top = panel->editor(false);
    top->m_channelIdText->SetValue("42");
    panel->notify(wxString("top"));
    const std::vector<wxString> order = panel->symbolsToWrite();
    EXPECT_EQ(order, (std::vector<wxString>{"disp_mode_t0", "aim_channel4", "aim_a4", "aim_b4", "aim_dot4",
                                            "disp_mode_b0", "aim_channel2", "aim_a2", "aim_b2", "aim_dot2"}));
    ASSERT_TRUE(ramBecomes(kChannel0 + 4, 42));
    // The computed symbols of the readouts and the channels the AIM stream lets through.
    EXPECT_EQ(hasCustom("aim_custom_c104_tt"), false) << "the channel of the configuration";
    EXPECT_EQ(hasCustom("aim_custom_c42_tt"), true);
    EXPECT_EQ(hasCustom("aim_custom_c42_bt"), true);
    EXPECT_EQ(hasCustom("aim_custom_c102_tb"), true);
    EXPECT_EQ(AIMDisplayHelper::requiredChannels(), (std::vector<int>{42, 102}));
    AIMDisplayHelper::setRequiredChannels({});
}

namespace {

/// The settings panel over the edited copy alone (no link), for what needs no ECU.
class ZeltaSettingsOffline : public ZeltaSettingsOverTheLink
{
protected:
    AIMDisplayPanel* build(const FirmwareVersion& version, const wxString& script)
    {
        const wxString store = m_dir.file(wxString::Format("modes%d.db", ++m_stores));
        ::build(store, script);
        std::copy(page.begin(), page.end(), edited.getRawBuffer(displayrig::kPage));
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        window = new wxFrame(nullptr, wxID_ANY, "offline", wxPoint(0, 0), wxSize(900, 700));
        auto* built = new AIMDisplayPanel(window, &mgr, nullptr, &desc.getSymbolTable(), &desc.getSymbolMgr(),
                                          version, nullptr, nullptr, store);
        window->Show();
        return built;
    }
    ~ZeltaSettingsOffline() override
    {
        mgr.UnregisterAll(false);
        if (window)
            window->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFrame* window = nullptr;
    int m_stores = 0;
};

wxString modesScript(int topRows)
{
    wxString script =
        "CREATE TABLE aimmodes (id INTEGER, name TEXT, iscustom INTEGER, isfixedvar INTEGER, "
        "isbottom INTEGER, isaim INTEGER);"
        "CREATE TABLE aimchannels (channelname TEXT, channelid INTEGER, a REAL, b REAL, conversion TEXT, "
        "dottop TEXT, dotbottom TEXT);"
        "CREATE TABLE aimdotposition (title TEXT, value INTEGER, isbottom INTEGER);"
        "INSERT INTO aimmodes VALUES (100, 'Blank', 0, 0, 1, 0);";
    for (int i = 0; i < topRows - 1; ++i)
        script += wxString::Format("INSERT INTO aimmodes VALUES (%d, 'Mode %d', 0, 0, 0, 0);", i, i);
    return script + wxString::Format("INSERT INTO aimmodes VALUES (%d, 'Blank C4', 1, 0, 0, 0);", topRows);
}

} // namespace

TEST_F(ZeltaSettingsOffline, AListLongerThanEightModesKeepsTheFlagsOfItsLastRows)
{
    describe(0, 7, 0, {9, 0, 0, 0, 0, 0, 0, 0}, std::vector<int>(8, 0));
    AIMDisplayPanel* panel = build(FirmwareVersion(1, 2, 23), modesScript(10));
    ASSERT_EQ(panel->topModeNames().GetCount(), 10u);
    ASSERT_TRUE(runEventLoopUntil([&] { return panel->slotButton(0)->GetValue(); }, 5000));
    EXPECT_EQ(panel->topSelector()->GetSelection(), 9);
    EXPECT_TRUE(panel->editor(false)->IsEnabled()) << "the tenth mode is custom";
    EXPECT_EQ(panel->editor(false)->m_channelIdText->GetValue(), "-");
}

TEST_F(ZeltaSettingsOffline, TheFirmwareVersionDecidesTheAimTypeAndTheCustomNames)
{
    const struct
    {
        FirmwareVersion version;
        bool withAimType;
        bool aim;
        const char* lastName;
    } cases[] = {
        {FirmwareVersion(0, 9, 1), false, true, ""},
        {FirmwareVersion(1, 5, 0), false, false, "AIM Custom4"},
        {FirmwareVersion(1, 4, 0), false, false, "Blank C4"},
        {FirmwareVersion(1, 2, 23), true, false, "Blank C4"},
        {FirmwareVersion(1, 5, 0), true, false, "AIM Custom4"},
    };
    setting("egt_cal", kEgtCal, 0);
    bool aimTypeDescribed = false;
    for (const auto& c : cases)
    {
        // The cases without "isAimType" come first: once described it stays.
        ASSERT_TRUE(c.withAimType || !aimTypeDescribed);
        if (c.withAimType && !aimTypeDescribed)
        {
            setting("isAimType", kAimType, 0);
            aimTypeDescribed = true;
        }
        AIMDisplayPanel* panel = build(c.version, modesScript(3));
        EXPECT_EQ(panel->isAim(), c.aim) << c.version.toString();
        const wxArrayString& names = panel->topModeNames();
        EXPECT_EQ(names.IsEmpty() ? wxString() : names.Last(), c.lastName) << c.version.toString();
        window->Destroy();
        window = nullptr;
        wxTheApp->ProcessIdle();
    }
}
