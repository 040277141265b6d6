// SignalPlayDlg: a two-channel sine source on a sound-card output through PortAudio's C interface: a
// frequency, an amplitude per channel and a phase shift of the right channel against the left. Every
// sample comes from a precomputed table of one second of sine; the GUI thread hands a new table to the
// audio thread by publishing a spare one, never by rewriting the table being read.
#pragma once

#include "canvas/bcParentPanel.h"

#include <portaudio.h>

#include <atomic>

class bcButton;
class bcKnobControl;
class bcKnobEvent;
class bcSlider;
class wxComboBox;
class wxTextCtrl;

class SignalPlayDlg : public bcParentDialog
{
public:
    static constexpr int TABLE_SIZE = 44100;
    static constexpr int MAX_FREQUENCY = 20000;

    explicit SignalPlayDlg(wxWindow* parent);
    ~SignalPlayDlg() override;

    void startPlaying();
    void stopPlaying();
    /// Computes a new table from the frequency and phase sliders and publishes it.
    void recalcTable();
    /// "(index) name" of each device with two or more output channels; initialises PortAudio.
    wxArrayString getAudioDevices();
    /// The device index at the start of the chosen entry, -1 without one.
    int getSelectedDevice() const;
    void enableControls(bool enable);
    static int paCallback(const void* input, void* output, unsigned long frameCount,
                          const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                          void* userData);

    /// The table the audio thread reads now (tests).
    static const float* currentTable();
    static int phaseShift() { return m_phaseshift.load(); }
    static int readPosition() { return m_refPhase.load(); }
    static int output() { return m_output.load(); }
    static double leftAmplitude() { return m_leftAmpl.load(); }
    static double rightAmplitude() { return m_rightAmpl.load(); }
    bool isPlaying() const { return m_playing; }

    static const int idPlayButton, idStopButton, idFreqSlider, idLeftAmplitudeKnob, idRightAmplitudeKnob,
        idLeftChannel, idRightChannel;

    wxComboBox* m_signalTypeCombo = nullptr;
    wxTextCtrl* m_freqText = nullptr;
    wxComboBox* m_deviceCombo = nullptr;
    bcKnobControl* m_leftKnob = nullptr;
    bcKnobControl* m_rightKnob = nullptr;
    bcSlider* m_freqSlider = nullptr;
    bcSlider* m_phaseSlider = nullptr;
    bcButton* m_playButton = nullptr;
    bcButton* m_stopButton = nullptr;

private:
    void OnButton(wxCommandEvent& event);
    void OnChannelButton(wxCommandEvent& event);
    void OnAmplitudeChanged(bcKnobEvent& event);
    void OnFreqChanged(wxScrollEvent& event);
    void OnPhaseChanged(wxScrollEvent& event);
    void OnTextEntered(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void closeStream();

    // Shared by every dialog and read by the audio thread.
    static std::atomic<int> m_refPhase;
    static std::atomic<int> m_phaseshift;
    static std::atomic<int> m_output;
    static std::atomic<double> m_leftAmpl;
    static std::atomic<double> m_rightAmpl;

    bool m_playing = false;
    PaStream* m_stream = nullptr;
    PaError m_lastResult = paNoError;

    wxDECLARE_EVENT_TABLE();
};
