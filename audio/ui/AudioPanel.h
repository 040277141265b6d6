// AudioPanel: the content of the trigger play frame. It plays the generator's crank (left) and cam (right)
// signals live through its own AudioController and maps every control onto one controller call: trigger
// type, rpm, volume, climb limit, cam position, tooth fluctuation, lower cam pulse height, mutes, the
// playback and recording devices and the sample rate. The rpm can follow the values of an rpm file, one
// per notification of the controller's realtime data manager, and ECU pulse-train packets go on to the
// controller's signal analysis.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <memory>

class AudioController;
class Main_Pulse_train;
class RpmFileViewer;
class VEZAPacket;
class wxComboBox;
class wxCommandEvent;
class wxNotebook;
class wxScrollEvent;
class wxSlider;
class wxToggleButton;
class wxHyperlinkEvent;

class AudioPanel : public wxPanel
{
public:
    enum
    {
        ID_TRIGGER_TYPE = 1000,
        ID_RPM = 1001,
        ID_VOLUME = 1002,
        ID_MAX_CLIMB = 1003,
        ID_SEC_TRIG = 1004,
        ID_PLAY = 1005,
        ID_FILE_PLAY = 1006,
        ID_PULSE_TRAIN = 1007,
        ID_STOP = 1008,
        ID_PLAYBACK_DEVICE = 1009,
        ID_RECORDING_DEVICE = 1010,
        ID_SAMPLE_RATE = 1011,
        ID_MUTE_PRIMARY = 1012,
        ID_MUTE_SECONDARY = 1013,
        ID_FLUCTUATION = 1014,
        ID_LOWER_PULSE = 1015,
        ID_OPEN_PREFERENCES = 1016,
    };

    /// Asks for the rpm file; gets the one chosen last time (empty the first time), returns the choice
    /// or an empty text when the user cancelled.
    using RpmFileChooser = std::function<wxString(wxWindow* parent, const wxString& previous)>;

    explicit AudioPanel(wxWindow* parent);
    ~AudioPanel() override;

    AudioController* getAudioController() { return m_audioController.get(); }
    void processPulseTrainPacket(VEZAPacket& packet);

    /// Replaces the file dialog of "Play from .csv file" (tests); empty restores it.
    static void setRpmFileChooser(RpmFileChooser chooser);
    /// What the user is told when the sound output cannot be opened or started.
    static constexpr const char* NoSoundText =
        "The sound output could not be opened: nothing plays. Choose another playback device on the "
        "Audio I/O page, or close the program that holds the sound card.";

    // The controls (read by the tests and the rpm file player).
    wxNotebook* m_notebook = nullptr;
    wxComboBox* m_triggerTypeCombo = nullptr;
    wxComboBox* m_recordingDeviceCombo = nullptr;
    wxComboBox* m_playbackDeviceCombo = nullptr;
    wxToggleButton* m_mutePrimary = nullptr;
    wxToggleButton* m_muteSecondary = nullptr;
    wxSlider* m_volumeSlider = nullptr;
    wxSlider* m_rpmSlider = nullptr;
    wxSlider* m_maxClimbSlider = nullptr;
    wxSlider* m_secTrigSlider = nullptr;
    wxSlider* m_fluctuationSlider = nullptr;
    wxSlider* m_lowerPulseSlider = nullptr;
    wxComboBox* m_sampleRateCombo = nullptr;
    RpmFileViewer* rpmFilePlayer() const { return m_rpmFromFile.get(); }
    Main_Pulse_train* pulseTrainReader() const { return m_pulseTrain.get(); }

private:
    void initAudioController();
    void createPlaybackPanel();
    void createAuidoIOPanel();
    void initStream();
    /// The type box's text, refused (with a message) when the generator cannot play it.
    bool triggerType(wxString& type);
    /// Tells the user that the sound output could not be opened, so nothing plays.
    void showNoSound();
    void restartGenerator();
    /// Stores the device of the box's chosen entry through `store` ("Output" or "Input" in the log).
    void selectDevice(wxComboBox* box, const char* direction, void (AudioController::*store)(long));

    void OnComboBoxSelected(wxCommandEvent& event);
    void OnAudioOutputSelected(wxCommandEvent& event);
    void OnAudioInputSelected(wxCommandEvent& event);
    void OnSampleRateSelected(wxCommandEvent& event);
    void OnRpmSliderScroll(wxScrollEvent& event);
    void OnVolumeSliderScroll(wxScrollEvent& event);
    void OnDeltaMaxClimberSliderScroll(wxScrollEvent& event);
    void OnSecTrigSliderScroll(wxScrollEvent& event);
    void OnFluctuatingScroll(wxScrollEvent& event);
    void OnLowerPulseScroll(wxScrollEvent& event);
    void OnPlayButton(wxCommandEvent& event);
    void OnStopButton(wxCommandEvent& event);
    void OnFilePlayButton(wxCommandEvent& event);
    void OnPulseTrainButton(wxCommandEvent& event);
    void OnMuteButtons(wxCommandEvent& event);
    void OnOpenPreferences(wxHyperlinkEvent& event);

    std::unique_ptr<RpmFileViewer> m_rpmFromFile;
    std::unique_ptr<AudioController> m_audioController;
    std::unique_ptr<Main_Pulse_train> m_pulseTrain;
};
