#include "audio/ui/SignalPlayDlg.h"

#include "canvas/bcButton.h"
#include "canvas/bcEvents.h"
#include "canvas/bcKnobControl.h"
#include "canvas/bcLabel.h"
#include "canvas/bcSlider.h"
#include "canvas/bcWrapper.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/QDPreferences.h"
#include "drawing/TextDesc.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cmath>

const int SignalPlayDlg::idPlayButton = wxNewId();
const int SignalPlayDlg::idStopButton = wxNewId();
const int SignalPlayDlg::idFreqSlider = wxNewId();
const int SignalPlayDlg::idLeftAmplitudeKnob = wxNewId();
const int SignalPlayDlg::idRightAmplitudeKnob = wxNewId();
const int SignalPlayDlg::idLeftChannel = wxNewId();
const int SignalPlayDlg::idRightChannel = wxNewId();

std::atomic<int> SignalPlayDlg::m_refPhase{0};
std::atomic<int> SignalPlayDlg::m_phaseshift{0};
std::atomic<int> SignalPlayDlg::m_output{3};
std::atomic<double> SignalPlayDlg::m_leftAmpl{1.0};
std::atomic<double> SignalPlayDlg::m_rightAmpl{1.0};

namespace {
// Three tables: the one published, the one the audio thread may still be reading, and one to fill.
float g_tables[3][SignalPlayDlg::TABLE_SIZE];
std::atomic<int> g_current{0};
// The table the audio thread reads during its buffer, -1 between buffers.
std::atomic<int> g_reading{-1};

/// Takes the published table for one buffer: announced first, then checked to still be the published one,
/// so that the GUI thread never picks it to fill while it is read.
const float* beginRead()
{
    int table;
    do
    {
        table = g_current.load();
        g_reading.store(table);
    } while (table != g_current.load());
    return g_tables[table];
}

void endRead()
{
    g_reading.store(-1);
}

const double TWO_PI = 6.283185307179586;

void showError(const wxString& text)
{
    ErrorPresenter::get().showError("Error", text);
}
} // namespace

wxBEGIN_EVENT_TABLE(SignalPlayDlg, bcParentDialog)
    EVT_BUTTON(SignalPlayDlg::idPlayButton, SignalPlayDlg::OnButton)
    EVT_BUTTON(SignalPlayDlg::idStopButton, SignalPlayDlg::OnButton)
    EVT_BUTTON(wxID_CLOSE, SignalPlayDlg::OnButton)
    EVT_BUTTON(SignalPlayDlg::idLeftChannel, SignalPlayDlg::OnChannelButton)
    EVT_BUTTON(SignalPlayDlg::idRightChannel, SignalPlayDlg::OnChannelButton)
    EVT_TOGGLEBUTTON(SignalPlayDlg::idLeftChannel, SignalPlayDlg::OnChannelButton)
    EVT_TOGGLEBUTTON(SignalPlayDlg::idRightChannel, SignalPlayDlg::OnChannelButton)
    EVT_CLOSE(SignalPlayDlg::OnClose)
wxEND_EVENT_TABLE()

SignalPlayDlg::SignalPlayDlg(wxWindow* parent)
    : bcParentDialog(parent, -1, "Play signal", wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxWANTS_CHARS, "dialogBox")
{
    const long frequency = QDPreferences::GetValueLong("/taudio/audio_frequency", 0L);
    const long amplitude = QDPreferences::GetValueLong("/taudio/audio_amplitude", 100L);
    m_leftAmpl = amplitude / 100.0;
    m_rightAmpl = amplitude / 100.0;
    m_playing = false;

    TextDesc desc;
    desc.m_colour = wxColour(0, 0, 0, 255);
    desc.m_fontFile = "arial.ttf";
    desc.m_height = 12;
    desc.m_weight = 0.5;
    auto label = [this, &desc](const wxString& text) {
        TextDesc d = desc;
        d.m_text = text;
        return (new bcLabel(this, -1, d, wxDefaultPosition, wxDefaultSize, 0x0D, true))->W();
    };

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* deviceRow = new wxBoxSizer(wxHORIZONTAL);
    deviceRow->Add(label("Choose audio device"), 0, wxALL, 5);
    m_deviceCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   getAudioDevices(), wxCB_READONLY | wxCB_DROPDOWN);
    if (m_deviceCombo->GetCount() > 0)
        m_deviceCombo->SetSelection(0);
    deviceRow->Add(m_deviceCombo, 1, wxEXPAND | wxALL, 5);
    main->Add(deviceRow, 0, wxEXPAND, 0);

    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    typeRow->Add(label("Choose signal type"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    const wxString sinus[] = {"sinus"};
    m_signalTypeCombo = new wxComboBox(this, wxID_ANY, "sinus", wxDefaultPosition, wxDefaultSize, 1, sinus,
                                       wxCB_READONLY | wxCB_DROPDOWN);
    typeRow->Add(m_signalTypeCombo, 0, wxALL, 8);
    main->Add(typeRow, 0, wxEXPAND, 0);

    auto* freqRow = new wxBoxSizer(wxHORIZONTAL);
    freqRow->Add(label("Frequency"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
    m_freqSlider = new bcSlider(this, idFreqSlider, 0, MAX_FREQUENCY, frequency, 0x20, wxDefaultPosition,
                                wxSize(220, 38));
    freqRow->Add(m_freqSlider->W(), 0, wxEXPAND | wxALL, 8);
    m_freqText = new wxTextCtrl(this, wxID_ANY, wxString::Format("%ld", frequency), wxDefaultPosition,
                                wxSize(80, -1), wxTE_PROCESS_ENTER);
    freqRow->Add(m_freqText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
    freqRow->Add(label("Hz"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
    main->Add(freqRow, 0, wxEXPAND | wxALL, 0);

    auto* knobs = new wxFlexGridSizer(2);
    knobs->Add(label("Left channel Amplitude (%)"), 0, wxALL, 6);
    knobs->Add(label("Right channel Amplitude (%)"), 0, wxALL, 6);
    m_leftKnob = new bcKnobControl(this, idLeftAmplitudeKnob, wxDefaultPosition, wxSize(130, 130), 0x44);
    m_rightKnob = new bcKnobControl(this, idRightAmplitudeKnob, wxDefaultPosition, wxSize(130, 130), 0x44);
    m_leftKnob->SetValue(amplitude);
    m_rightKnob->SetValue(amplitude);
    knobs->Add(m_leftKnob->W(), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 6);
    knobs->Add(m_rightKnob->W(), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 6);
    main->Add(knobs, 0, wxEXPAND | wxALL, 0);

    auto* phaseRow = new wxBoxSizer(wxHORIZONTAL);
    phaseRow->Add(label("Channel phase shift (deg)"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 6);
    m_phaseSlider = new bcSlider(this, wxNewId(), 0, 359, 0, 0x20, wxDefaultPosition, wxSize(220, 38));
    phaseRow->Add(m_phaseSlider->W(), 0, wxEXPAND | wxALL, 8);
    main->Add(phaseRow, 0, wxEXPAND | wxALL, 0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_playButton = new bcButton(this, idPlayButton, "Play", wxDefaultPosition, wxDefaultSize, 0x405);
    m_stopButton = new bcButton(this, idStopButton, "Stop", wxDefaultPosition, wxDefaultSize, 0x405);
    m_stopButton->Enable(false);
    auto* close = new bcButton(this, wxID_CLOSE, "Close", wxDefaultPosition, wxDefaultSize, 0x405);
    auto* left = new bcButton(this, idLeftChannel, "Left channel", wxDefaultPosition, wxDefaultSize, 0x445);
    auto* right =
        new bcButton(this, idRightChannel, "Right channel", wxDefaultPosition, wxDefaultSize, 0x445);
    left->SetToggleValue(true, false);
    right->SetToggleValue(true, false);
    buttons->Add(m_playButton->W(), 0, wxALL, 3);
    buttons->Add(m_stopButton->W(), 0, wxALL, 3);
    buttons->Add(close->W(), 0, wxALL, 3);
    buttons->Add(10, 10);
    buttons->Add(left->W(), 0, wxALL, 3);
    buttons->Add(right->W(), 0, wxALL, 3);
    main->Add(buttons, 0, wxALL, 5);

    SetSizer(main);
    main->SetSizeHints(this);
    SetSize(480, 416);

    m_freqSlider->Bind(wxEVT_SCROLL_CHANGED, &SignalPlayDlg::OnFreqChanged, this);
    m_phaseSlider->Bind(wxEVT_SCROLL_CHANGED, &SignalPlayDlg::OnPhaseChanged, this);
    m_leftKnob->Bind(wxEVT_BCKNOB, &SignalPlayDlg::OnAmplitudeChanged, this);
    m_rightKnob->Bind(wxEVT_BCKNOB, &SignalPlayDlg::OnAmplitudeChanged, this);
    Bind(wxEVT_TEXT_ENTER, &SignalPlayDlg::OnTextEntered, this, m_freqText->GetId());
}

SignalPlayDlg::~SignalPlayDlg()
{
    if (m_lastResult != paNoError)
        return;
    stopPlaying();
    closeStream();
    Pa_Terminate();
}

const float* SignalPlayDlg::currentTable()
{
    return g_tables[g_current.load()];
}

wxArrayString SignalPlayDlg::getAudioDevices()
{
    wxArrayString devices;
    m_lastResult = Pa_Initialize();
    if (m_lastResult != paNoError)
    {
        showError("PA Init error");
        return devices;
    }
    const int count = Pa_GetDeviceCount();
    for (int i = 0; i < count; ++i)
    {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxOutputChannels > 1)
            devices.Add(wxString::Format("(%d) ", i) + wxString::From8BitData(info->name));
    }
    return devices;
}

int SignalPlayDlg::getSelectedDevice() const
{
    const wxString text = m_deviceCombo->GetValue();
    if (text.empty() || !text.StartsWith("("))
        return -1;
    long index = -1;
    const wxString number = text.Mid(1).BeforeFirst(')');
    if (text.Mid(1).Find(')') == wxNOT_FOUND || !number.ToLong(&index, 10) || index < 0)
        return -1;
    return static_cast<int>(index);
}

void SignalPlayDlg::enableControls(bool enable)
{
    m_deviceCombo->Enable(enable);
    m_signalTypeCombo->Enable(enable);
}

void SignalPlayDlg::recalcTable()
{
    const long f = m_freqSlider->GetValue();
    const long s = m_phaseSlider->GetValue();
    // A table that is neither the published one nor the one being read.
    int spare = 0;
    const int current = g_current.load();
    while (spare == current || spare == g_reading.load())
        ++spare;
    float* table = g_tables[spare];
    for (int i = 0; i < TABLE_SIZE; ++i)
        table[i] = static_cast<float>(std::sin(i / 44100.0 * f * TWO_PI));
    g_current.store(spare);
    // 0 Hz is silence without a period: no shift.
    const long period = f > 0 ? 44100 / f : 0;
    m_phaseshift = static_cast<int>(s / 360.0 * period);
    m_signalTypeCombo->GetSelection();
}

void SignalPlayDlg::startPlaying()
{
    if (m_lastResult != paNoError)
        return;
    m_refPhase = 0;
    if (m_deviceCombo->GetCount() == 0 || m_deviceCombo->GetValue().empty())
    {
        showError("No audio device present");
        return;
    }
    const int device = getSelectedDevice();
    if (device < 0)
    {
        showError("Invalid device");
        return;
    }
    PaStreamParameters out{};
    out.device = device;
    out.channelCount = 2;
    out.sampleFormat = paFloat32;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    out.suggestedLatency = info ? info->defaultLowOutputLatency : 0;
    out.hostApiSpecificStreamInfo = nullptr;
    recalcTable();
    closeStream();
    m_lastResult =
        Pa_OpenStream(&m_stream, nullptr, &out, 44100.0, 256, paClipOff, &SignalPlayDlg::paCallback, nullptr);
    if (m_lastResult != paNoError)
    {
        m_stream = nullptr;
        showError(wxString("Could not open device: ") + Pa_GetErrorText(m_lastResult));
        return;
    }
    m_lastResult = Pa_StartStream(m_stream);
    if (m_lastResult == paNoError)
        m_playing = true;
    enableControls(false);
    m_playButton->Enable(false);
    m_stopButton->Enable(true);
}

void SignalPlayDlg::stopPlaying()
{
    if (m_lastResult != paNoError || !m_playing)
        return;
    m_playing = false;
    Pa_StopStream(m_stream);
    // Closed at once: the next Play finds the device free.
    closeStream();
    m_playButton->Enable(true);
    m_stopButton->Enable(false);
    enableControls(true);
}

void SignalPlayDlg::closeStream()
{
    if (!m_stream)
        return;
    Pa_CloseStream(m_stream);
    m_stream = nullptr;
}

int SignalPlayDlg::paCallback(const void*, void* output, unsigned long frameCount,
                              const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void*)
{
    if (frameCount == 0 || !output)
        return paContinue;
    const float left = static_cast<float>(m_leftAmpl.load());
    const float right = static_cast<float>(m_rightAmpl.load());
    const int shift = m_phaseshift.load();
    int phase = m_refPhase.load();
    const float* table = beginRead();
    auto* out = static_cast<float*>(output);
    for (unsigned long i = 0; i < frameCount; ++i)
    {
        const int channels = m_output.load(std::memory_order_relaxed);
        int k = phase + shift;
        if (k >= TABLE_SIZE)
            k -= TABLE_SIZE;
        *out++ = (channels & 1) ? left * table[phase] : 0.0f;
        *out++ = (channels & 2) ? right * table[k] : 0.0f;
        if (++phase >= TABLE_SIZE)
            phase = 0;
    }
    endRead();
    m_refPhase = phase;
    return paContinue;
}

void SignalPlayDlg::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == wxID_CLOSE)
    {
        stopPlaying();
        Destroy();
    }
    else if (event.GetId() == idPlayButton)
        startPlaying();
    else if (event.GetId() == idStopButton)
        stopPlaying();
}

void SignalPlayDlg::OnChannelButton(wxCommandEvent& event)
{
    if (event.GetId() == idLeftChannel)
        m_output ^= 1;
    else if (event.GetId() == idRightChannel)
        m_output ^= 2;
}

void SignalPlayDlg::OnAmplitudeChanged(bcKnobEvent&)
{
    m_leftAmpl = m_leftKnob->GetValue() / 100;
    m_rightAmpl = m_rightKnob->GetValue() / 100;
}

void SignalPlayDlg::OnFreqChanged(wxScrollEvent&)
{
    m_freqText->ChangeValue(wxString::Format("%d", static_cast<int>(m_freqSlider->GetValue())));
    recalcTable();
}

void SignalPlayDlg::OnPhaseChanged(wxScrollEvent&)
{
    recalcTable();
}

void SignalPlayDlg::OnTextEntered(wxCommandEvent&)
{
    long value = 0;
    if (!m_freqText->GetValue().ToLong(&value, 10) || value < 0 || value > m_freqSlider->GetMax())
        return;
    m_freqSlider->SetValue(static_cast<int>(value));
    recalcTable();
}

void SignalPlayDlg::OnClose(wxCloseEvent&)
{
    stopPlaying();
    Destroy();
}
