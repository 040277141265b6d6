// The live trigger play panel and its frame under the virtual X server, playing into a null sink: the
// start values from the preferences, Play and Stop, every slider and toggle reaching its generator field,
// refused trigger codes, a sample rate picked while idle, the rpm file stepping on the notifications
// of the controller's realtime data manager, and the pulse trains of the simulated ECU coming over the real
// device controller to the analysis.
#include "audio/ui/AudioPanel.h"
#include "audio/AudioController.h"
#include "audio/ui/RpmFileViewer.h"
#include "audio/ui/SoundFrame.h"
#include "audio/ui/SparkTester.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "common/QuorContext.h"
#include "config/CommunicationConfig.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "data/RTDataMgr.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyLinkRig.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/WindowDeletion.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include <gtest/gtest.h>

namespace {
/// A frame holding one panel, the preferences and settings in a temp folder, sound into a null sink.
struct PanelRig
{
    // The order matters. The panel asks for its output while it is being constructed, so the maker
    // has to be installed first. The callback runs between the two, with the temp folder and the
    // preferences scope already alive: it can store preferences the panel will read, or replace
    // the maker altogether.
    explicit PanelRig(std::function<void()> before = {})
    {
        AudioController::setDefaultOutputMaker([this](int, int) {
            // Counts the outputs asked for, which lets a test tell a reopened stream from one that
            // was kept. The lambda holds this rig's address, so the destructor has to take it out
            // again.
            ++streams;
            return std::make_unique<NullAudioSink>(4.0);
        });
        if (before)
            before();
        frame = new wxFrame(nullptr, wxID_ANY, "rig");
        panel = new AudioPanel(frame);
    }
    ~PanelRig()
    {
        // The panel's sound stream ends with it, before the makers it was given go.
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(frame));
        // Both hooks are static and outlive the rig. Left in place, they would call into a
        // destroyed rig or into the finished test's locals.
        AudioController::setDefaultOutputMaker({});
        AudioPanel::setRpmFileChooser({});
    }
    SignalGen& gen() { return panel->getAudioController()->signalGen(); }
    // Sends the click directly to the button, from where it travels up to the panel as a real one
    // would. The id must belong to a child of the panel, because the result of FindWindow is used
    // unchecked.
    void click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(panel->FindWindow(id));
        panel->FindWindow(id)->ProcessWindowEvent(event);
    }
    // Setting a slider from code sends no event, so the event a drag would cause is built by hand.
    // It carries the value read back from the slider, already limited to its range.
    void scroll(wxSlider* slider, int value)
    {
        slider->SetValue(value);
        wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), slider->GetValue());
        event.SetEventObject(slider);
        slider->ProcessWindowEvent(event);
    }
    // As with the slider, SetValue changes only the look of the button; the event is what reaches
    // the handler.
    void toggle(wxToggleButton* button, bool on)
    {
        button->SetValue(on);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
        event.SetInt(on);
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }
    bool enabled(int id) { return panel->FindWindow(id)->IsEnabled(); }

    // Members are destroyed in reverse order, so the preferences scope ends while its temp folder
    // still exists, and the presenter outlives the scope that installed it.
    ConfigFolders folders;
    QDPreferences::Scope prefs{nullptr};
    RecordingPresenter presenter;
    ErrorPresenter::Scoped presenting{presenter};
    int streams = 0;
    wxFrame* frame = nullptr;
    AudioPanel* panel = nullptr;
};

TEST(AudioPanel, StartValuesComeFromThePreferencesWithinTheSliderRanges)
{
    {
        // The inner block destroys this rig before the next one is built. The two would otherwise
        // share the static output maker, and the first to go would clear it for both.
        PanelRig rig;
        EXPECT_EQ(rig.panel->m_triggerTypeCombo->GetValue(), "c001");
        EXPECT_EQ(rig.panel->m_triggerTypeCombo->GetCount(), 21u);
        EXPECT_EQ(rig.panel->m_rpmSlider->GetValue(), 1000);
        EXPECT_EQ(rig.gen().m_targetRpm.load(), 1000);
        EXPECT_DOUBLE_EQ(rig.gen().m_currentAmplitude, 1.0);
        // The slider runs against the angle: it shows 360 minus the angle, so 345 stands for 15
        // degrees. The slider test below shows the same from the other side, where 90 gives 270.
        EXPECT_EQ(rig.panel->m_secTrigSlider->GetValue(), 345);
        EXPECT_EQ(rig.panel->m_maxClimbSlider->GetValue(), 1);
        EXPECT_EQ(rig.panel->m_lowerPulseSlider->GetValue(), 100);
        EXPECT_EQ(rig.streams, 1) << "the stream opens at construction, stopped";
        EXPECT_FALSE(rig.panel->getAudioController()->isPlaying());
        EXPECT_TRUE(rig.panel->getAudioController()->getRTDataMgrBase());
        EXPECT_EQ(rig.panel->m_notebook->GetPageText(0), "Live Playback");
    }
    PanelRig rig([] {
        QDPreferences::SetValue("/taudio/preferred_audio_signal", wxVariant("M582"));
        QDPreferences::SetValue("/taudio/rpm_start", wxVariant(20000L));
    });
    // The stored code "M582" arrives in lower case, in the box as well as in the generator.
    EXPECT_EQ(rig.panel->m_triggerTypeCombo->GetValue(), "m582");
    EXPECT_EQ(rig.gen().m_triggerType, "m582");
    // The stored 20000 lies past the end of the slider and is cut to 12000. The generator must get
    // the cut value too, or sound and slider would disagree from the start.
    EXPECT_EQ(rig.panel->m_rpmSlider->GetValue(), 12000);
    EXPECT_EQ(rig.gen().m_targetRpm.load(), 12000);
}

TEST(AudioPanel, PlayAndStopSwitchTheSoundAndTheirButtons)
{
    PanelRig rig;
    EXPECT_TRUE(rig.enabled(AudioPanel::ID_PLAY));
    EXPECT_FALSE(rig.enabled(AudioPanel::ID_STOP));
    rig.panel->m_triggerTypeCombo->SetValue("s362"); // typed without Enter: taken by Play
    rig.click(AudioPanel::ID_PLAY);
    EXPECT_TRUE(rig.panel->getAudioController()->isPlaying());
    EXPECT_EQ(rig.gen().m_triggerType, "s362");
    EXPECT_FALSE(rig.enabled(AudioPanel::ID_PLAY));
    EXPECT_TRUE(rig.enabled(AudioPanel::ID_STOP));
    rig.click(AudioPanel::ID_STOP);
    EXPECT_FALSE(rig.panel->getAudioController()->isPlaying());
    EXPECT_TRUE(rig.enabled(AudioPanel::ID_PLAY));
    EXPECT_FALSE(rig.enabled(AudioPanel::ID_STOP));
    rig.click(AudioPanel::ID_PLAY); // opens the closed stream again
    EXPECT_TRUE(rig.panel->getAudioController()->isPlaying());
    // The first output is made with the panel and used by the first Play. Stop closes it, so the
    // second Play has to ask for another.
    EXPECT_EQ(rig.streams, 2);
}

/// A sound card that another program holds: the output never opens.
class BusySoundCard : public NullAudioSink
{
public:
    // Differs from having no device: here the maker does return an object, and only opened tells
    // that it cannot be used. Both ways of failing must end in the same message.
    BusySoundCard() : NullAudioSink(4.0) {}
    bool opened() override { return false; }
};

TEST(AudioPanel, PlayWithoutASoundOutputSaysSoAndLeavesTheButtonsAsTheyWere)
{
    // No output at all (the sound system has no device), and one that refuses to open.
    const std::vector<std::pair<const char*, AudioController::OutputMaker>> outputs = {
        {"no device", [](int, int) { return std::unique_ptr<AudioOutputIF>(); }},
        {"busy card", [](int, int) { return std::unique_ptr<AudioOutputIF>(new BusySoundCard); }},
    };
    for (const auto& output : outputs)
    {
        SCOPED_TRACE(output.first);
        // The callback runs after the rig has installed its counting maker and so replaces it. The
        // panel is then built with the failing output already in place.
        PanelRig rig([&] { AudioController::setDefaultOutputMaker(output.second); });
        rig.click(AudioPanel::ID_PLAY);
        EXPECT_FALSE(rig.panel->getAudioController()->isPlaying());
        // Exactly one error, although the panel already met the failing output while it was being
        // built: the user hears of it on pressing Play, not on opening the panel.
        ASSERT_EQ(rig.presenter.errors.size(), 1u) << "the failure is not shown";
        // The presenter records title and text as one string with a bar between them.
        EXPECT_EQ(rig.presenter.errors.back(), wxString("Trigger play|") + AudioPanel::NoSoundText);
        EXPECT_TRUE(rig.enabled(AudioPanel::ID_PLAY)) << "Play greyed as if the sound played";
        EXPECT_FALSE(rig.enabled(AudioPanel::ID_STOP)) << "Stop lit as if the sound played";
        // Tried again, the user is told again and nothing changes.
        rig.click(AudioPanel::ID_PLAY);
        EXPECT_EQ(rig.presenter.errors.size(), 2u);
        EXPECT_TRUE(rig.enabled(AudioPanel::ID_PLAY));
    }
}

TEST(AudioPanel, EverySliderAndToggleReachesItsGeneratorField)
{
    PanelRig rig;
    rig.click(AudioPanel::ID_PLAY);
    rig.scroll(rig.panel->m_rpmSlider, 4321);
    EXPECT_EQ(rig.gen().m_targetRpm.load(), 4321);
    rig.scroll(rig.panel->m_volumeSlider, 250);
    // The volume slider counts in thousandths: 250 / 1000 = 0.25.
    EXPECT_DOUBLE_EQ(rig.gen().m_targetAmplitude.load(), 0.25);
    rig.scroll(rig.panel->m_maxClimbSlider, 4410);
    // 4410 on the slider gives 0.1, which is 4410 / 44100.
    EXPECT_DOUBLE_EQ(rig.gen().m_maxClimb.load(), 0.1);
    rig.scroll(rig.panel->m_secTrigSlider, 90);
    // The mirrored angle again: 360 - 90 = 270.
    EXPECT_DOUBLE_EQ(rig.gen().m_secTrigAngle.load(), 270);
    rig.scroll(rig.panel->m_fluctuationSlider, 37);
    EXPECT_EQ(rig.gen().m_fluctuation.load(), 37);
    rig.scroll(rig.panel->m_lowerPulseSlider, 60);
    EXPECT_EQ(rig.gen().m_lowerPulseRatio.load(), 60);

    // The primary is the left channel and the secondary the right. Switching them in turn shows
    // that neither button touches the other's flag.
    rig.toggle(rig.panel->m_mutePrimary, true);
    EXPECT_TRUE(rig.gen().m_muteLeft.load());
    EXPECT_FALSE(rig.gen().m_muteRight.load());
    rig.toggle(rig.panel->m_muteSecondary, true);
    rig.toggle(rig.panel->m_mutePrimary, false);
    EXPECT_FALSE(rig.gen().m_muteLeft.load());
    EXPECT_TRUE(rig.gen().m_muteRight.load());

    // A new code re-initialises at the sliders' rpm and volume and keeps playing.
    rig.panel->m_triggerTypeCombo->SetValue("z012");
    // Setting the text from code does not count as Enter, so the event is sent by hand.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, AudioPanel::ID_TRIGGER_TYPE);
    rig.panel->m_triggerTypeCombo->ProcessWindowEvent(enter);
    EXPECT_EQ(rig.gen().m_triggerType, "z012");
    // Reads the level the generator is at now, not the one it is heading for. After a new code it
    // must stand at the sliders' 4321 rpm and 0.25 at once and not climb there from a start value.
    const std::pair<double, double> level = rig.gen().currentLevel();
    EXPECT_DOUBLE_EQ(level.first, 4321);
    EXPECT_DOUBLE_EQ(level.second, 0.25);
    EXPECT_TRUE(rig.panel->getAudioController()->isPlaying());
}

TEST(AudioPanel, CodesWithoutAToothPeriodAreRefusedAndChangeNothing)
{
    PanelRig rig;
    // One rig serves all codes, so each refusal must also leave the panel fit for the next try.
    // The generator keeps c001 throughout, which shows the code is checked before anything is
    // changed.
    for (const char* code : {"m000", "h010", "n010", "m58", "../x"})
    {
        rig.panel->m_triggerTypeCombo->SetValue(code);
        rig.click(AudioPanel::ID_PLAY);
        EXPECT_FALSE(rig.panel->getAudioController()->isPlaying()) << code;
        EXPECT_EQ(rig.gen().m_triggerType, "c001") << code;
        // An ASSERT, because calling back() on an empty list is undefined. The list grows with
        // each refusal, so the last entry is the one for this code.
        ASSERT_FALSE(rig.presenter.errors.empty()) << code;
        EXPECT_NE(rig.presenter.errors.back().Find(code), wxNOT_FOUND) << rig.presenter.errors.back();
    }
    EXPECT_TRUE(rig.enabled(AudioPanel::ID_PLAY));
}

TEST(AudioPanel, ASampleRatePickedWhileIdleIsStoredWithoutStartingTheSound)
{
    PanelRig rig;
    // The sample rate box belongs to the second page, which is there only if the sound system
    // lists devices. Without it there is nothing to pick from.
    if (rig.panel->m_notebook->GetPageCount() < 2)
        GTEST_SKIP() << "PortAudio lists no devices here: the Audio I/O page is left out";
    ASSERT_EQ(rig.panel->m_sampleRateCombo->GetValue(), "44100");
    rig.panel->m_sampleRateCombo->SetSelection(1);
    // The event carries only the id and no selection, so the handler has to read the rate from the
    // box. That is also why the same event object can be sent again for the next pick.
    wxCommandEvent pick(wxEVT_COMBOBOX, AudioPanel::ID_SAMPLE_RATE);
    rig.panel->m_sampleRateCombo->ProcessWindowEvent(pick);
    EXPECT_EQ(rig.panel->getAudioController()->GetSampleRate(), 48000);
    EXPECT_FALSE(rig.panel->getAudioController()->isPlaying());
    EXPECT_TRUE(rig.enabled(AudioPanel::ID_PLAY));

    rig.click(AudioPanel::ID_PLAY);
    rig.panel->m_sampleRateCombo->SetSelection(2);
    rig.panel->m_sampleRateCombo->ProcessWindowEvent(pick);
    // Picked during play, the new rate has to reach the generator as well, and the sound must be
    // running again afterwards with Play still greyed.
    EXPECT_TRUE(rig.panel->getAudioController()->isPlaying());
    EXPECT_DOUBLE_EQ(rig.gen().m_sampleRate.load(), 96000);
    EXPECT_FALSE(rig.enabled(AudioPanel::ID_PLAY));
}

TEST(AudioPanel, PickedDevicesAreStoredByTheirSoundSystemIndex)
{
    PanelRig rig;
    wxComboBox* boxes[] = {rig.panel->m_playbackDeviceCombo, rig.panel->m_recordingDeviceCombo};
    if ((boxes[0]->GetCount() == 0) && (boxes[1]->GetCount() == 0))
        GTEST_SKIP() << "PortAudio lists no device here";
    for (wxComboBox* box : boxes)
    {
        if (box->GetCount() == 0)
            continue;
        const int last = static_cast<int>(box->GetCount()) - 1;
        box->SetSelection(last);
        wxCommandEvent pick(wxEVT_COMBOBOX, box->GetId());
        box->ProcessWindowEvent(pick);
        // The entry's client data holds the device index itself, cast to a pointer, and not an
        // address. It is read instead of the list position because the two need not agree.
        const long index = static_cast<long>(reinterpret_cast<intptr_t>(box->GetClientData(last)));
        EXPECT_NE(box->GetString(last).Find(wxString::Format(" id : %ld", index)), wxNOT_FOUND);
        AudioController* controller = rig.panel->getAudioController();
        // The first box sets the output device and the second the input device, so a handler that
        // mixed them up would fail here.
        EXPECT_EQ(box == boxes[0] ? controller->getOutputDevice() : controller->getInputDevice(), index);
    }
    AudioController stored; // a new controller reads what the panel stored
    if (boxes[0]->GetCount() > 0)
    {
        EXPECT_EQ(stored.getOutputDevice(), rig.panel->getAudioController()->getOutputDevice());
    }
}

TEST(AudioPanel, RpmFileStepsOnEachNotificationAndRewindsOnTheSecondPress)
{
    PanelRig rig;
    const wxString path = rig.folders.temp().file("curve.csv");
    // Two heading lines, then time and rpm separated by a tab. The fraction in 1250.9 checks that
    // the rpm is cut to 1250 and not rounded to 1251.
    rig.folders.temp().write("curve.csv", "title\ntime\trpm\n0\t800\n1\t1250.9\n");
    int asked = 0;
    wxString offered;
    AudioPanel::setRpmFileChooser([&](wxWindow*, const wxString& previous) {
        ++asked;
        offered = previous;
        return path;
    });
    rig.click(AudioPanel::ID_FILE_PLAY);
    ASSERT_TRUE(rig.panel->rpmFilePlayer());
    RTDataMgrBase* manager = rig.panel->getAudioController()->getRTDataMgrBase();
    // Stands in for an update of the data manager. The viewers are called before it returns, so
    // the slider can be checked straight away, and each call moves the file on by one row.
    manager->notifyViewers();
    EXPECT_EQ(rig.panel->m_rpmSlider->GetValue(), 800);
    EXPECT_EQ(rig.gen().m_targetRpm.load(), 800);
    manager->notifyViewers();
    EXPECT_EQ(rig.panel->m_rpmSlider->GetValue(), 1250);
    manager->notifyViewers(); // used up: the rpm stays
    EXPECT_EQ(rig.gen().m_targetRpm.load(), 1250);

    // The pointer is kept to show that the second press rewinds the same player. The chooser count
    // stays at 1, so the user is not asked for the file again, and the next notification gives 800
    // once more.
    RpmFileViewer* first = rig.panel->rpmFilePlayer();
    rig.click(AudioPanel::ID_FILE_PLAY);
    EXPECT_EQ(rig.panel->rpmFilePlayer(), first);
    EXPECT_EQ(asked, 1);
    manager->notifyViewers();
    EXPECT_EQ(rig.gen().m_targetRpm.load(), 800);
    EXPECT_EQ(ConfigHelper2::getConfig(0)->getValue("/audio", "rpmFile", ""), path) << "remembered";
}

TEST(AudioPanel, ARefusedRpmFileIsNamedAndNoPlayerIsKept)
{
    PanelRig rig;
    rig.folders.temp().write("bad.csv", "title\ntime\trpm\n0\t70000\n");
    const wxString path = rig.folders.temp().file("bad.csv");
    AudioPanel::setRpmFileChooser([&](wxWindow*, const wxString&) { return path; });
    rig.click(AudioPanel::ID_FILE_PLAY);
    EXPECT_FALSE(rig.panel->rpmFilePlayer());
    ASSERT_FALSE(rig.presenter.errors.empty());
    EXPECT_NE(rig.presenter.errors.back().Find("Line 3"), wxNOT_FOUND) << rig.presenter.errors.back();
    // An empty path means the user cancelled the chooser, which must not leave a player behind
    // either.
    AudioPanel::setRpmFileChooser([](wxWindow*, const wxString&) { return wxString(); }); // cancelled
    rig.click(AudioPanel::ID_FILE_PLAY);
    EXPECT_FALSE(rig.panel->rpmFilePlayer());
}

TEST(AudioPanel, PulseTrainReaderIsMadeOnceAndPassesOnlyPulseTrainPackets)
{
    PanelRig rig;
    rig.click(AudioPanel::ID_PULSE_TRAIN);
    Main_Pulse_train* reader = rig.panel->pulseTrainReader();
    ASSERT_TRUE(reader);
    rig.click(AudioPanel::ID_PULSE_TRAIN);
    EXPECT_EQ(rig.panel->pulseTrainReader(), reader);
    // Counts refreshes only. The manager is given its address, so it is unregistered at the end,
    // before this local goes while the manager still lives.
    struct Counter : RTSignalViewerBase
    {
        void refresh(DoubleHash*) override { ++count; }
        int count = 0;
    } counter;
    RTDataMgrBase* manager = rig.panel->getAudioController()->getRTDataMgrBase();
    manager->RegisterViewer(&counter);
    // The secondary level rises three times; each rising edge is a reference of the analysis.
    const unsigned char records[] = {0, 0, 1, 0x00, 0, 0, 2, 0x08, 0, 0, 3, 0x00,
                                     0, 1, 4, 0x08, 0, 1, 5, 0x00, 0, 2, 6, 0x08};
    // Sends the same records under the given packet type, so nothing but the type can decide
    // whether the analysis runs. Type 7 is the one the link tests below count as realtime records.
    auto send = [&](unsigned char type) {
        InputEvent event;
        event.SetPacket(VEZAPacket(0x01, type, sizeof records, records, 0));
        reader->ProcessEvent(event);
    };
    send(Main_Pulse_train::PING);
    send(7);
    // Both other types must be dropped before the analysis, since a single refresh would already
    // show here.
    EXPECT_EQ(counter.count, 0);
    send(Main_Pulse_train::PULSE_TRAIN);
    EXPECT_GT(counter.count, 0);
    manager->UnRegisterViewer(&counter);
}

TEST(SoundFrame, HoldsThePanelAndItsMenusAndOpensIndependentCopies)
{
    ConfigFolders folders;
    QDPreferences::Scope prefs{nullptr};
    AudioController::setDefaultOutputMaker([](int, int) { return std::make_unique<NullAudioSink>(4.0); });
    auto* one = new SoundFrame(nullptr, L"Trigger play", 50, 50);
    // A null title is allowed and gives an empty one.
    auto* two = new SoundFrame(nullptr, nullptr, 50, 50);
    EXPECT_EQ(one->GetTitle(), "Trigger play");
    EXPECT_EQ(two->GetTitle(), "");
    // Each frame has a controller of its own, so two windows can play different signals. The gauge
    // factory uses the manager of its own frame's controller, and gauges opened from one frame
    // follow that frame's data.
    EXPECT_NE(one->panel()->getAudioController(), two->panel()->getAudioController());
    EXPECT_EQ(one->factory()->manager(), one->panel()->getAudioController()->getRTDataMgrBase());
    wxMenuBar* bar = one->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(1), "Output Tester Gauges");
    EXPECT_EQ(bar->GetMenu(1)->FindItemByPosition(0)->GetId(), SoundFrame::gaugeId(0));
    EXPECT_EQ(bar->GetMenu(1)->FindItemByPosition(0)->GetItemLabelText(), "Grid Widget");
    // The menu position and the widget kind are different numbers: the first entry opens kind 1
    // and the second kind 0. Reordering the menu therefore means changing this table with it.
    EXPECT_EQ(SoundFrame::GAUGE_KINDS[0], 1);
    EXPECT_EQ(SoundFrame::GAUGE_KINDS[1], 0);
    // The gauge commands reach the factory (a signal grid, a data file writer); Get Pulse Train does nothing.
    for (int id : {SoundFrame::gaugeId(0), SoundFrame::gaugeId(5), int(wxID_PRINT)})
    {
        wxCommandEvent command(wxEVT_MENU, id);
        one->ProcessWindowEvent(command);
    }
    // Destroying a top-level window is put off until the event loop is idle, so the frames may
    // still exist when the test returns.
    one->Destroy();
    two->Destroy();
    AudioController::setDefaultOutputMaker({});
}
} // namespace

namespace {
/// The main window's side of the ECU link: the controller's events and the realtime records it posts.
class EcuLinkEvents : public wxEvtHandler
{
public:
    // The handlers capture this object's address, so it must outlive the controller it listens to.
    // The test declares it before the controller and resets the controller explicitly.
    EcuLinkEvents()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            if (e.GetPacket().getType() == 7)
                ++realtimeRecords;
            else if (e.GetPacket().getType() == Main_Pulse_train::PULSE_TRAIN)
                ++pulseTrains;
            // Without Skip the event would end here, and handlers bound to the controller earlier
            // would not see the packet.
            e.Skip();
        });
    }
    bool has(int id) const { return std::find(events.begin(), events.end(), id) != events.end(); }
    std::vector<int> events;
    int realtimeRecords = 0;
    int pulseTrains = 0;
};

/// The records of one packet: a reference edge at `t` (secondary high) and its fall 100 ticks later.
std::vector<unsigned char> referenceAt(uint32_t t)
{
    // Each record is a 24-bit time, highest byte first, followed by a level byte. For t = 10000
    // (0x2710) the result is 00 27 10 08 and, for the fall at 10100 (0x2774), 00 27 74 00. Bits
    // above the 24th are dropped, so t must stay below 16777216.
    const uint32_t fall = t + 100;
    return {static_cast<unsigned char>(t >> 16),    static_cast<unsigned char>(t >> 8),
            static_cast<unsigned char>(t),          0x08,
            static_cast<unsigned char>(fall >> 16), static_cast<unsigned char>(fall >> 8),
            static_cast<unsigned char>(fall),       0x00};
}

TEST(AudioPanel, PulseTrainsOfTheConnectedEcuComeThroughTheDeviceControllerToTheViewers)
{
    ConfigFolders folders;
    SimK7Ecu ecu;
    addTestPages(ecu);
    std::unique_ptr<VEZADescriptor> layout = makeTestDescriptor();
    DescriptionHookScope descriptionHook{layout.get()};
    CommunicationConfig config;
    ptylink::prepare(ecu, config, folders.temp().file("ecu"));
    EcuLinkEvents link;
    std::unique_ptr<QuorDeviceController> controller;
    ASSERT_TRUE(ptylink::connect(ecu, config, link, controller));
    // Polling has to be seen running first; otherwise the later check that it rests would pass on
    // a link that never polled.
    ASSERT_TRUE(runEventLoopUntil([&] { return link.realtimeRecords > 0; }, 20000)) << "realtime polls run";

    QuorContextHelper::Scope registry;
    // The panel is not handed the controller; it looks it up under this name, so the entry must
    // exist before the pulse train button is pressed.
    QuorContextHelper::setObject(QuorDeviceController::RegistryName, controller.get());
    // Kept beyond the life of the panel, but then only as an address to ask the controller about.
    // It must not be dereferenced after the inner block.
    const wxEvtHandler* reader = nullptr;
    {
        PanelRig rig;
        struct Speed : RTSignalViewerBase
        {
            void refresh(DoubleHash* values) override { rpm = (*values)["rpm"]; }
            double rpm = 0;
        } viewer;
        RTDataMgrBase* manager = rig.panel->getAudioController()->getRTDataMgrBase();
        manager->RegisterViewer(&viewer);
        rig.click(AudioPanel::ID_PULSE_TRAIN);
        reader = rig.panel->pulseTrainReader();
        ASSERT_TRUE(rig.panel->pulseTrainReader()->isListening());
        EXPECT_TRUE(controller->hasPulseTrainReader(reader));

        // Reference edges 10000 ticks apart, one packet at a time, until the speed shows; a packet
        // that meets the last realtime answer on the line is lost, the next ones are not.
        unsigned char seq = 0;
        // The time runs on through both sending loops below, so each packet lies 10000 ticks after
        // the one before it.
        uint32_t t = 10000;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                // The condition also does the sending: each time it is asked and the speed is not
                // there yet, one more packet goes out. If a packet is lost, two edges seem 20000
                // ticks apart and the speed is wrong, but the next unbroken pair corrects it.
                // Evenly spaced edges allow the exact comparison.
                if (viewer.rpm == 1254.0)
                    return true;
                ecu.streamPulseTrain(++seq, referenceAt(t));
                t += 10000;
                return false;
            },
            20000));
        EXPECT_GT(link.pulseTrains, 0) << "the main window's handlers still see the packets";
        // While the reader listens the realtime polls rest: the stream has the line.
        const int polled = link.realtimeRecords;
        const int trains = link.pulseTrains;
        for (int i = 0; i < 3; ++i, t += 10000)
            ecu.streamPulseTrain(++seq, referenceAt(t));
        // Waits until all three packets have come through, so the comparison after it covers a
        // stretch in which the line was really in use.
        EXPECT_TRUE(runEventLoopUntil([&] { return link.pulseTrains >= trains + 3; }, 10000));
        EXPECT_EQ(link.realtimeRecords, polled);
        manager->UnRegisterViewer(&viewer);
    }
    // The panel and its reader go (with the frame, when the loop is idle): the link polls realtime again.
    // The streaming link keeps the loop busy, so the idle pass that destroys the frame is asked for.
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !controller->hasPulseTrainReader(reader);
        },
        10000));
    const int before = link.realtimeRecords;
    // Asks for at least four new records, so that one late answer from before the pause cannot
    // pass for resumed polling.
    EXPECT_TRUE(runEventLoopUntil([&] { return link.realtimeRecords > before + 3; }, 20000));
    // The controller is stopped and destroyed before the simulated ECU, so it never talks to a
    // partner that has gone.
    controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
    controller.reset();
    ecu.stop();
}

TEST(AudioPanel, PulseTrainReaderWithoutAnEcuLinkSaysSoAndOpensNothing)
{
    // A registry scope into which no controller is put, so the lookup by name finds no link.
    QuorContextHelper::Scope registry;
    PanelRig rig;
    rig.click(AudioPanel::ID_PULSE_TRAIN);
    // The reader is made all the same and merely does not listen. The reason goes to the
    // presenter's message lines and not to its errors.
    ASSERT_TRUE(rig.panel->pulseTrainReader());
    EXPECT_FALSE(rig.panel->pulseTrainReader()->isListening());
    ASSERT_FALSE(rig.presenter.lines.empty());
    EXPECT_NE(rig.presenter.lines.back().Find("no ECU link"), wxNOT_FOUND) << rig.presenter.lines.back();
}
} // namespace
