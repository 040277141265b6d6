/*
 * Builds the two notebook pages of the trigger play panel and turns control events into calls on
 * one AudioController. Construction runs in a fixed order: controller, pages, start values, stream
 * and generator, then event bindings. Generator set-up reads the type box and the rpm and volume
 * sliders afresh, so the controls themselves hold the current settings. Playing state shows in the
 * Play and Stop buttons, which the handlers switch as a pair after the controller has answered.
 * The rpm file player and the pulse-train reader are made on demand and kept for the panel's life.
 */
#include "audio/ui/AudioPanel.h"

#include "audio/AudioController.h"
#include "audio/PortAudioOutput.h"
#include "audio/ui/RpmFileViewer.h"
#include "audio/ui/SparkTester.h"
#include "comm/device/QuorDeviceController.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "data/RTDataMgr.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

namespace {
// A function-local static is built on first use, so a chooser can be set before a panel exists.
// The reference gives the setter and the button handler the same object, shared by all panels.
AudioPanel::RpmFileChooser& rpmFileChooser()
{
    static AudioPanel::RpmFileChooser chooser;
    return chooser;
}

// Splits the previous path so that the dialog opens where the last file lay: "logs/run.csv" gives
// the directory "logs" and the name "run.csv". A cancelled dialog returns an empty text, which the
// caller takes as "do nothing".
wxString askForRpmFile(wxWindow* parent, const wxString& previous)
{
    wxFileDialog dialog(parent, "Choose the rpm file", wxPathOnly(previous), wxFileNameFromPath(previous),
                        "Rpm files (*.csv;*.txt)|*.csv;*.txt|All files|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// Where the last rpm file chosen is kept in the main settings file.
const char* const RPM_FILE_GROUP = "/audio";
const char* const RPM_FILE_KEY = "rpmFile";

/// A horizontal slider with value labels in a static-box group of `orient`.
wxSlider* addSliderGroup(wxWindow* page, wxSizer* column, const wxString& caption, int id, int min, int max,
                         int ticks, int orient = wxHORIZONTAL)
{
    auto* group = new wxStaticBoxSizer(orient, page, caption);
    // The slider starts at `min`; a control that needs another start value gets it from the caller
    // afterwards. It is a child of the static box itself, as wxWidgets advises for controls inside
    // a wxStaticBoxSizer, and it lies horizontally whatever `orient` says.
    auto* slider = new wxSlider(group->GetStaticBox(), id, min, min, max, wxDefaultPosition, wxDefaultSize,
                                wxSL_HORIZONTAL | wxSL_LABELS);
    // Zero means that no tick frequency is set, as for the two percent sliders.
    if (ticks > 0)
        slider->SetTickFreq(ticks);
    // The two cases reach the same look by different means. In a vertical group the width is the
    // cross direction, so wxEXPAND stretches the slider; in a horizontal group the width is the
    // main direction, so proportion 1 does it.
    if (orient == wxVERTICAL)
        group->Add(slider, 0, wxEXPAND, 0);
    else
        group->Add(slider, 1, 0, 0);
    column->Add(group, 0, wxEXPAND | wxALL, 5);
    return slider;
}
} // namespace

// Takes effect at the next press of the file button, since the handler looks the chooser up each
// time. An empty function tests false there, which brings the file dialog back.
void AudioPanel::setRpmFileChooser(RpmFileChooser chooser)
{
    rpmFileChooser() = std::move(chooser);
}

// The controller must come first, because the Audio I/O page asks it for sample rates and selected
// devices. The sliders get their start values before initStream(), which reads rpm and volume to
// set up the generator.
AudioPanel::AudioPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY)
{
    initAudioController();
    m_notebook = new wxNotebook(this, wxID_ANY);
    createPlaybackPanel();
    createAuidoIOPanel();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notebook, 1, wxEXPAND, 0);
    SetSizer(sizer);

    // The start rpm comes from the preferences and is 1000 when none is stored. Setting a slider
    // from code sends no scroll event, so these lines alone tell the controller nothing.
    m_rpmSlider->SetValue(static_cast<int>(QDPreferences::GetValueLong("/taudio/rpm_start", 1000L)));
    m_volumeSlider->SetValue(1000);
    m_maxClimbSlider->SetValue(1);
    m_secTrigSlider->SetValue(345);
    initStream();

    Bind(wxEVT_COMBOBOX, &AudioPanel::OnComboBoxSelected, this, ID_TRIGGER_TYPE);
    // Enter in the type box acts like picking an entry, so a typed code works too. The event
    // arrives only because the box is created with wxTE_PROCESS_ENTER.
    Bind(wxEVT_TEXT_ENTER, &AudioPanel::OnComboBoxSelected, this, ID_TRIGGER_TYPE);
    Bind(wxEVT_COMBOBOX, &AudioPanel::OnAudioOutputSelected, this, ID_PLAYBACK_DEVICE);
    Bind(wxEVT_COMBOBOX, &AudioPanel::OnAudioInputSelected, this, ID_RECORDING_DEVICE);
    Bind(wxEVT_COMBOBOX, &AudioPanel::OnSampleRateSelected, this, ID_SAMPLE_RATE);
    // Pairs each slider id with its handler, so a new slider needs one more row here besides its
    // control and its handler.
    const std::pair<int, void (AudioPanel::*)(wxScrollEvent&)> sliders[] = {
        {ID_RPM, &AudioPanel::OnRpmSliderScroll},
        {ID_VOLUME, &AudioPanel::OnVolumeSliderScroll},
        {ID_MAX_CLIMB, &AudioPanel::OnDeltaMaxClimberSliderScroll},
        {ID_SEC_TRIG, &AudioPanel::OnSecTrigSliderScroll},
        {ID_FLUCTUATION, &AudioPanel::OnFluctuatingScroll},
        {ID_LOWER_PULSE, &AudioPanel::OnLowerPulseScroll},
    };
    // Every scroll event, so that a slider acts while its thumb is dragged.
    const wxEventType scrolls[] = {wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
                                   wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
                                   wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    // Makes 6 x 9 = 54 bindings. The event type is a run-time value here, so it is wrapped in
    // wxEventTypeTag to let Bind check that the handler takes a wxScrollEvent.
    for (const auto& slider : sliders)
        for (wxEventType type : scrolls)
            Bind(wxEventTypeTag<wxScrollEvent>(type), slider.second, this, slider.first);
    Bind(wxEVT_BUTTON, &AudioPanel::OnPlayButton, this, ID_PLAY);
    Bind(wxEVT_BUTTON, &AudioPanel::OnStopButton, this, ID_STOP);
    Bind(wxEVT_BUTTON, &AudioPanel::OnFilePlayButton, this, ID_FILE_PLAY);
    Bind(wxEVT_BUTTON, &AudioPanel::OnPulseTrainButton, this, ID_PULSE_TRAIN);
    Bind(wxEVT_TOGGLEBUTTON, &AudioPanel::OnMuteButtons, this, ID_MUTE_PRIMARY);
    Bind(wxEVT_TOGGLEBUTTON, &AudioPanel::OnMuteButtons, this, ID_MUTE_SECONDARY);
    Bind(wxEVT_HYPERLINK, &AudioPanel::OnOpenPreferences, this, ID_OPEN_PREFERENCES);
}

// The data manager was given a bare pointer to the rpm file player, so the player is unregistered
// while both still exist. The controller is then stopped and destroyed explicitly, ahead of the
// member clean-up that frees the player.
AudioPanel::~AudioPanel()
{
    Logger::log(LOG_MESSAGE, "DTOR AudioPanel: START ");
    if (m_rpmFromFile && m_audioController && m_audioController->getRTDataMgrBase())
        m_audioController->getRTDataMgrBase()->UnRegisterViewer(m_rpmFromFile.get());
    if (m_audioController)
        m_audioController->stop();
    m_audioController.reset();
}

void AudioPanel::initAudioController()
{
    m_audioController = std::make_unique<AudioController>();
}

void AudioPanel::createPlaybackPanel()
{
    auto* page = new wxPanel(m_notebook, wxID_ANY);
    auto* pageSizer = new wxBoxSizer(wxVERTICAL);

    auto* params = new wxStaticBoxSizer(wxHORIZONTAL, page, "&Signalgen parameters");
    wxWindow* box = params->GetStaticBox();
    params->Add(new wxStaticText(box, wxID_ANY, "Trigger type"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_triggerTypeCombo = new wxComboBox(box, ID_TRIGGER_TYPE, wxEmptyString, wxDefaultPosition,
                                        wxSize(120, -1), 0, nullptr, wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
    // The generator's own list fills the box, so a code added to OFFERED_CODES appears here and in
    // the WAV dialog without further change.
    for (const char* code : SignalGen::OFFERED_CODES)
        m_triggerTypeCombo->Append(code);
    params->Add(m_triggerTypeCombo, 0, wxALL, 5);
    params->Add(5, 5);
    params->Add(new wxHyperlinkCtrl(box, ID_OPEN_PREFERENCES, "Open preferences", wxEmptyString), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 10);
    // The preferred type is put in as lower-case text and need not be in the list, as the box is
    // editable; triggerType() checks it later. Without a preference the first offered code is
    // selected.
    const wxString preferred = QDPreferences::GetValue("/taudio/preferred_audio_signal");
    if (!preferred.empty())
        m_triggerTypeCombo->SetValue(preferred.Lower());
    else
        m_triggerTypeCombo->SetSelection(0);
    pageSizer->Add(params, 0, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    m_rpmSlider = addSliderGroup(page, left, "&RPM", ID_RPM, 0, 12000, 40, wxVERTICAL);
    m_volumeSlider = addSliderGroup(page, left, "&Volume", ID_VOLUME, 0, 1000, 40);
    m_maxClimbSlider = addSliderGroup(page, left, "Rpm &Max Climb", ID_MAX_CLIMB, 0, 10000, 40);
    m_secTrigSlider = addSliderGroup(page, right, "Sec. trigger Pos", ID_SEC_TRIG, 0, 360, 40);
    m_fluctuationSlider = addSliderGroup(page, right, "Fluctuating (in %)", ID_FLUCTUATION, 0, 100, 0);
    m_lowerPulseSlider = addSliderGroup(page, right, "Lower Pulse ratio (in %)", ID_LOWER_PULSE, 0, 100, 0);
    // Sliders start at their minimum, which would mean a lower pulse ratio of 0 %; this one has to
    // start at 100 % instead. The fluctuation slider is left at 0.
    m_lowerPulseSlider->SetValue(100);
    row->Add(left, 1, wxEXPAND | wxALL, 5);
    row->Add(right, 1, wxEXPAND | wxALL, 5);
    pageSizer->Add(row, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(page, ID_PLAY, "&Play"), 0, wxALL, 5);
    buttons->Add(new wxButton(page, ID_STOP, "&Stop"), 0, wxALL, 5);
    m_mutePrimary = new wxToggleButton(page, ID_MUTE_PRIMARY, "Mute primary signal");
    m_muteSecondary = new wxToggleButton(page, ID_MUTE_SECONDARY, "Mute secondary signal");
    buttons->Add(m_mutePrimary, 0, wxALL, 5);
    buttons->Add(m_muteSecondary, 0, wxALL, 5);
    buttons->Add(new wxButton(page, ID_FILE_PLAY, "Play from .csv &file"), 0, wxALL, 5);
    buttons->Add(new wxButton(page, ID_PULSE_TRAIN, "From pulse &train"), 0, wxALL, 5);
    pageSizer->Add(buttons, 0, wxEXPAND, 0);

    page->SetSizer(pageSizer);
    m_notebook->AddPage(page, "Live Playback");
    pageSizer->Fit(this);
    // Nothing plays yet, so Stop starts greyed. FindWindow looks the button up by id among the
    // panel's descendants, which is why the buttons need no members.
    FindWindow(ID_STOP)->Disable();
}

// Fills the device boxes from one pass over the device list; a full-duplex device can appear in
// both. The page joins the notebook only at the end, so an early return leaves no half-built tab.
void AudioPanel::createAuidoIOPanel()
{
    auto* page = new wxPanel(m_notebook, wxID_ANY);
    m_playbackDeviceCombo =
        new wxComboBox(page, ID_PLAYBACK_DEVICE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                       wxCB_READONLY, wxDefaultValidator, "comboBox");
    m_recordingDeviceCombo = new wxComboBox(page, ID_RECORDING_DEVICE, wxEmptyString, wxDefaultPosition,
                                            wxDefaultSize, 0, nullptr, wxCB_READONLY);
    m_sampleRateCombo =
        new wxComboBox(page, ID_SAMPLE_RATE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       m_audioController->getAvailableSampleRate(), wxCB_READONLY | wxCB_SORT);
    m_sampleRateCombo->SetSelection(m_audioController->getSelectedSampleRate());

    std::vector<AudioDeviceInfo> devices;
    wxString error;
    const bool listed = PortAudioOutput::listDevices(devices, error);
    if (!listed)
    {
        if (!error.empty())
            Logger::log(LOG_MESSAGE, "AudioPanel::createAuidoIOPanel: " + error);
        // Without the device list the page is left out; the stored devices stay as they are.
        page->Destroy();
        return;
    }
    int playbackIndex = 0, recordingIndex = 0;
    for (const AudioDeviceInfo& device : devices)
    {
        wxString text = device.name + wxString::Format(" id : %d", device.index);
        Logger::log(LOG_MESSAGE, "AudioPanel::createAuidoIOPanel(): devices: " + text);
        if (device.fullDuplex())
            text += " (fullduplex)";
        // The client data carries the device number itself, cast to pointer size, and is never an
        // address to follow. Device 3 is stored as the value 3, and selectDevice() casts it back.
        // Box positions cannot serve for this, since each box skips devices that lack its
        // direction.
        auto* data = reinterpret_cast<void*>(static_cast<intptr_t>(device.index));
        if (device.output)
            m_playbackDeviceCombo->Append(text, data);
        if (device.input)
            m_recordingDeviceCombo->Append(text, data);
        // An output device of -1 means that none has been chosen, and then the system's default
        // device is preselected. Any other value has to equal the device's number.
        const int output = m_audioController->getOutputDevice();
        if ((output == -1 && device.defaultOutput) || output == device.index)
        {
            if (output == device.index)
                Logger::logf(LOG_MESSAGE,
                             "AudioPanel::createAuidoIOPanel(): m_selectedOutputDevice found =%i",
                             device.index);
            // An output device has just been appended, so its position is the count minus one. If
            // devices 0, 2 and 5 are outputs and 5 is selected, the box then holds three entries
            // and the index is 2.
            playbackIndex = static_cast<int>(m_playbackDeviceCombo->GetCount()) - 1;
        }
        const int input = m_audioController->getInputDevice();
        if ((input == -1 && device.defaultInput) || input == device.index)
        {
            if (input == device.index)
                Logger::logf(LOG_MESSAGE, "AudioPanel::createAuidoIOPanel(): m_selectedInputDevice found =%i",
                             device.index);
            recordingIndex = static_cast<int>(m_recordingDeviceCombo->GetCount()) - 1;
        }
    }
    // The range check covers an empty box, where index 0 is not below a count of 0. Selecting from
    // code sends no event, so the stored device is not rewritten by this.
    if (playbackIndex >= 0 && playbackIndex < static_cast<int>(m_playbackDeviceCombo->GetCount()))
        m_playbackDeviceCombo->SetSelection(playbackIndex);
    if (recordingIndex >= 0 && recordingIndex < static_cast<int>(m_recordingDeviceCombo->GetCount()))
        m_recordingDeviceCombo->SetSelection(recordingIndex);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* playback = new wxStaticBoxSizer(wxHORIZONTAL, page, "&Playback");
    playback->Add(new wxStaticText(page, wxID_ANY, "Device :"), 0, wxALL, 5);
    playback->Add(m_playbackDeviceCombo, 1, wxALL, 5);
    auto* recording = new wxStaticBoxSizer(wxVERTICAL, page, "&Recording");
    auto* recordingRow = new wxBoxSizer(wxHORIZONTAL);
    recordingRow->Add(new wxStaticText(page, wxID_ANY, "Device :"), 0, wxALL, 5);
    recordingRow->Add(m_recordingDeviceCombo, 1, wxALL, 5);
    recording->Add(recordingRow, 0, wxEXPAND, 0);
    auto* rate = new wxStaticBoxSizer(wxVERTICAL, page, "&Sample rate");
    rate->Add(m_sampleRateCombo, 0, wxALL, 5);
    sizer->Add(playback, 0, wxEXPAND | wxALL, 5);
    sizer->Add(recording, 0, wxEXPAND | wxALL, 5);
    sizer->Add(rate, 0, wxEXPAND | wxALL, 5);
    page->SetSizer(sizer);
    Logger::logf(LOG_MESSAGE, "AudioPanel::createAuidoIOPanel(): selectedOutputDeviceComboIdx=%i",
                 playbackIndex);
    // Reached only when the devices could be listed; otherwise the notebook keeps just the
    // playback page.
    m_notebook->AddPage(page, "Audio I/O");
}

// Prepares the sound without starting it; that waits for Play. If the trigger type is refused, the
// user sees the message and the generator set-up is skipped, but the viewer refresh thread is
// still set up.
void AudioPanel::initStream()
{
    m_audioController->initStream();
    wxString type;
    if (triggerType(type))
        m_audioController->initSignalgen(type, m_rpmSlider->GetValue(), m_volumeSlider->GetValue(),
                                         m_audioController->GetSampleRate());
    m_audioController->initViewerRefreshThread();
}

// An empty text from codeProblem() means that the code can be played. `type` is filled even when
// the answer is false, so callers must go by the result and not by the text.
bool AudioPanel::triggerType(wxString& type)
{
    type = m_triggerTypeCombo->GetValue();
    const wxString problem = SignalGen::codeProblem(type, true);
    if (problem.empty())
        return true;
    ErrorPresenter::get().showError("Trigger play", problem);
    return false;
}

// Sets the generator up again from the present type, rpm and volume. With a refused type the call
// is skipped and the generator keeps its earlier set-up.
void AudioPanel::restartGenerator()
{
    wxString type;
    if (triggerType(type))
        m_audioController->initSignalgen(type, m_rpmSlider->GetValue(), m_volumeSlider->GetValue(),
                                         m_audioController->GetSampleRate());
}

void AudioPanel::processPulseTrainPacket(VEZAPacket& packet)
{
    m_audioController->processPulseTrainPacket(packet);
}

// Reached by picking an entry or pressing Enter. Text that is typed but not confirmed has no
// effect until something else reads the box, such as Play.
void AudioPanel::OnComboBoxSelected(wxCommandEvent&)
{
    restartGenerator();
}

void AudioPanel::OnRpmSliderScroll(wxScrollEvent&)
{
    m_audioController->setRpm(m_rpmSlider->GetValue());
}

// The slider's range of 0 to 1000 is passed on as it is, without scaling.
void AudioPanel::OnVolumeSliderScroll(wxScrollEvent&)
{
    m_audioController->setAmplitude(m_volumeSlider->GetValue());
}

void AudioPanel::OnDeltaMaxClimberSliderScroll(wxScrollEvent&)
{
    m_audioController->setDeltaMaxClimb(m_maxClimbSlider->GetValue());
}

void AudioPanel::OnSecTrigSliderScroll(wxScrollEvent&)
{
    m_audioController->setSecTrigAngle(m_secTrigSlider->GetValue());
}

// Writes straight into the generator's field instead of going through a controller setter. The
// slider ends at 100, so the percentage fits into a uint8_t.
void AudioPanel::OnFluctuatingScroll(wxScrollEvent&)
{
    m_audioController->signalGen().m_fluctuation = static_cast<uint8_t>(m_fluctuationSlider->GetValue());
}

// As with the fluctuation, a whole percentage from 0 to 100 goes directly into the generator.
void AudioPanel::OnLowerPulseScroll(wxScrollEvent&)
{
    m_audioController->signalGen().m_lowerPulseRatio = static_cast<uint8_t>(m_lowerPulseSlider->GetValue());
}

// One handler serves both toggles and tells them apart by id. The -1 fills the place of the signal
// whose button was not pressed; pressing the primary one sends (1, -1), releasing it (0, -1).
void AudioPanel::OnMuteButtons(wxCommandEvent& event)
{
    if (event.GetId() == ID_MUTE_PRIMARY)
        m_audioController->muteSignals(m_mutePrimary->GetValue() ? 1 : 0, -1);
    else if (event.GetId() == ID_MUTE_SECONDARY)
        m_audioController->muteSignals(-1, m_muteSecondary->GetValue() ? 1 : 0);
}

// The generator is set up again on each press, so a typed type takes part even without Enter. A
// refused type returns before anything changes, and both buttons stay as they were.
void AudioPanel::OnPlayButton(wxCommandEvent&)
{
    wxString type;
    if (!triggerType(type))
        return;
    m_audioController->initSignalgen(type, m_rpmSlider->GetValue(), m_volumeSlider->GetValue(),
                                     m_audioController->GetSampleRate());
    // Play and Stop change only once the sound really plays: a greyed Play would say it does.
    if (!m_audioController->start())
    {
        showNoSound();
        return;
    }
    FindWindow(ID_PLAY)->Disable();
    FindWindow(ID_STOP)->Enable();
}

void AudioPanel::showNoSound()
{
    ErrorPresenter::get().showError("Trigger play", NoSoundText);
}

// Puts the buttons back to idle, the reverse of a successful Play.
void AudioPanel::OnStopButton(wxCommandEvent&)
{
    m_audioController->stop();
    FindWindow(ID_PLAY)->Enable();
    FindWindow(ID_STOP)->Disable();
}

void AudioPanel::OnSampleRateSelected(wxCommandEvent&)
{
    long rate = 0;
    // The rate is read from the entry's text, as the box sorts its entries and a position says
    // nothing reliable about the value.
    m_sampleRateCombo->GetValue().ToLong(&rate, 10);
    Logger::logf(LOG_MESSAGE, "AudioPanel::OnSampleRateSelected() %i", static_cast<int>(rate));
    m_audioController->setSampleRate(rate);
    // Only a playing signal is restarted at the new rate: idle, it waits for Play.
    if (!m_audioController->isPlaying())
        return;
    // The order matters: the old sound is stopped first, then the generator is set up with the
    // controller's sample rate, and only then does playing resume. The 30 ms pause blocks the user
    // interface for that moment.
    m_audioController->stop();
    wxMilliSleep(30);
    restartGenerator();
    if (m_audioController->start())
        return;
    // The old sound was already stopped above, so after a failed restart nothing plays and the
    // buttons must return to idle.
    FindWindow(ID_PLAY)->Enable();
    FindWindow(ID_STOP)->Disable();
    showNoSound();
}

void AudioPanel::OnAudioOutputSelected(wxCommandEvent&)
{
    selectDevice(m_playbackDeviceCombo, "Output", &AudioController::setOutputDevice);
}

void AudioPanel::OnAudioInputSelected(wxCommandEvent&)
{
    selectDevice(m_recordingDeviceCombo, "Input", &AudioController::setInputDevice);
}

// Both device boxes share this code; `store` is the controller member to call. It is applied to
// the raw pointer because std::unique_ptr has no ->* operator.
void AudioPanel::selectDevice(wxComboBox* box, const char* direction, void (AudioController::*store)(long))
{
    const wxString handler = wxString("AudioPanel::OnAudio") + direction + "Selected()";
    Logger::log(LOG_MESSAGE, handler);
    // Without a selection there is no client data to read, so the stored device is left alone.
    const int selection = box->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    (m_audioController.get()->*store)(
        static_cast<long>(reinterpret_cast<intptr_t>(box->GetClientData(selection))));
    Logger::log(LOG_MESSAGE, handler + " out " + box->GetValue());
}

// Only the first successful press asks for a file. Once a player exists, a press rewinds it and
// returns, so the same file starts over and no second viewer is registered.
void AudioPanel::OnFilePlayButton(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "void AudioPanel::OnFilePlayButton");
    if (m_rpmFromFile)
    {
        m_rpmFromFile->reader().rewind();
        return;
    }
    // The file is the user's choice, remembered for the next time; never a fixed shared path.
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    // Without a settings object the previous path is simply empty, and the choice is not
    // remembered further down.
    const wxString previous = settings ? settings->getValue(RPM_FILE_GROUP, RPM_FILE_KEY, "") : wxString();
    const wxString path = rpmFileChooser() ? rpmFileChooser()(this, previous) : askForRpmFile(this, previous);
    if (path.empty())
        return;
    // The callback moves the slider and also calls setRpm(), because a slider set from code sends
    // no scroll event that would do so. It captures the panel, which owns the player.
    auto player = std::make_unique<RpmFileViewer>([this](int rpm) {
        m_rpmSlider->SetValue(rpm);
        m_audioController->setRpm(rpm);
    });
    // The player is still local here. A file that cannot be read is dropped with it: its path is
    // not saved, and the next press asks again.
    if (!player->reader().load(path))
    {
        ErrorPresenter::get().showError("Trigger play", player->reader().error());
        return;
    }
    if (settings)
        settings->saveValue(RPM_FILE_GROUP, RPM_FILE_KEY, path);
    // The panel takes ownership before the bare pointer is handed to the manager. Moving the
    // unique_ptr does not move the player, so the registered address stays valid until the
    // destructor unregisters it.
    m_rpmFromFile = std::move(player);
    RTDataMgrBase* manager = m_audioController->getRTDataMgrBase();
    if (!manager)
        return;
    // The player gets its manager before it is registered, so the link is in place when the first
    // notification comes.
    m_rpmFromFile->m_mgr = manager;
    manager->requireChanged();
    manager->RegisterViewer(m_rpmFromFile.get());
}

void AudioPanel::OnPulseTrainButton(wxCommandEvent&)
{
    Logger::log(LOG_MESSAGE, "AudioPanel::OnPulseTrainButton");
    // The reader is created on the first press and then reused. If it already listens, a further
    // press does nothing.
    if (!m_pulseTrain)
        m_pulseTrain = std::make_unique<Main_Pulse_train>(this);
    if (m_pulseTrain->isListening())
        return;
    // The packets come over the program's ECU link, on the port of its communication settings.
    auto* device = QuorContextHelper::getObjectAs<QuorDeviceController>(QuorDeviceController::RegistryName);
    // The link is looked up at each press and the reader is not marked as listening here, so the
    // button can be tried again once a link exists.
    if (!device)
    {
        ErrorPresenter::get().userLog(UL_WARNING, "Pulse train: the program has no ECU link to read it from");
        return;
    }
    // Listening starts even without a connected ECU; the check after it only warns, and no second
    // press is needed after connecting.
    m_pulseTrain->listenTo(device);
    if (!device->isConnected())
        ErrorPresenter::get().userLog(UL_WARNING,
                                      "Pulse train: no ECU is connected; its pulse trains show once it is");
}

void AudioPanel::OnOpenPreferences(wxHyperlinkEvent&)
{
    QDPreferences::OpenDialog("Trigger log & audio settings", "Audio panel settings");
}
