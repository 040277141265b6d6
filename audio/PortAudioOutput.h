// PortAudioOutput: the sound-card back end of AudioOutputIF over PortAudio's class binding: a callback
// stream of 2 channels of interleaved signed 16-bit samples on the chosen output device (-1 the default),
// the input device only checked. Device problems and library errors are logged by kind and leave the
// stream closed.
#pragma once

#include "audio/AudioOutput.h"

#include <portaudiocpp/MemFunCallbackStream.hxx>

#include <memory>
#include <vector>

/// One device of the sound system as the device boxes list it.
struct AudioDeviceInfo
{
    int index = 0;
    wxString name;
    bool input = false;
    bool output = false;
    bool defaultInput = false;
    bool defaultOutput = false;
    bool fullDuplex() const { return input && output; }
};

class PortAudioOutput : public AudioOutputIF
{
public:
    PortAudioOutput(int inputDevice, int outputDevice);
    ~PortAudioOutput() override;

    bool open(int sampleRate, unsigned long framesPerBuffer, PullCallback callback) override;
    bool start() override;
    void stop() override;
    void close() override;
    bool isOpen() const override;
    bool isStopped() const override;

    /// The index of the output device named `name`, -1 when there is none.
    static int deviceIndexByName(const wxString& name);
    /// Every device of the sound system; false with the library's reason in `error`, or when it lists the
    /// null device (then `error` is empty and the list holds the devices before it).
    static bool listDevices(std::vector<AudioDeviceInfo>& devices, wxString& error);

private:
    int play(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags);

    int m_inputDevice;
    int m_outputDevice;
    PullCallback m_callback;
    std::unique_ptr<portaudio::MemFunCallbackStream<PortAudioOutput>> m_stream;
};
