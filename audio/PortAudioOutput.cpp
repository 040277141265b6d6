/*
 * Plays sound through PortAudio: open() checks the devices and makes a callback stream, start()
 * runs it, and the library's audio thread then calls play(), which hands the buffer to the pull
 * callback given to open(). The constructor and destructor hold the library initialized for the
 * object's life, while the two static functions initialize it for their own duration and need no
 * object. Library exceptions in open(), start(), stop() and close() end as log lines, and start()
 * needs a stream that open() has made.
 */
#include "audio/PortAudioOutput.h"

#include "common/Logger.h"
#include "common/QuorException.h"

#include <portaudiocpp/AutoSystem.hxx>
#include <portaudiocpp/Device.hxx>
#include <portaudiocpp/DirectionSpecificStreamParameters.hxx>
#include <portaudiocpp/Exception.hxx>
#include <portaudiocpp/StreamParameters.hxx>
#include <portaudiocpp/System.hxx>
#include <portaudiocpp/SystemDeviceIterator.hxx>

// PortAudio counts initializations, so each one here needs the terminate() in the destructor;
// several objects and the static functions can overlap.
PortAudioOutput::PortAudioOutput(int inputDevice, int outputDevice)
    : m_inputDevice(inputDevice), m_outputDevice(outputDevice)
{
    portaudio::System::initialize();
}

PortAudioOutput::~PortAudioOutput()
{
    try
    {
        // The stream has to go before terminate(), and nothing may be thrown out of a destructor,
        // so what close() lets through ends here.
        close();
    }
    catch (...)
    {
    }
    portaudio::System::terminate();
}

// Matches by prefix and takes the first hit: "Speakers" finds a device called "Speakers (USB)".
// Full-duplex devices count as outputs. Library exceptions pass to the caller.
int PortAudioOutput::deviceIndexByName(const wxString& name)
{
    portaudio::AutoSystem autoSystem;
    portaudio::System& system = portaudio::System::instance();
    for (auto device = system.devicesBegin(); device != system.devicesEnd(); ++device)
        if (!device->isInputOnlyDevice() && wxString(device->name()).StartsWith(name))
            return device->index();
    return -1;
}

// On an exception the devices read so far stay in the list; the text in error is what tells a
// library failure from the stop at a null device.
bool PortAudioOutput::listDevices(std::vector<AudioDeviceInfo>& devices, wxString& error)
{
    devices.clear();
    error.clear();
    try
    {
        portaudio::AutoSystem autoSystem;
        portaudio::System& system = portaudio::System::instance();
        const int count = system.deviceCount();
        for (int i = 0; i < count; ++i)
        {
            portaudio::Device& device = system.deviceByIndex(i);
            if (device == system.nullDevice())
            {
                LOG_HERE("PANullDevice!");
                return false;
            }
            AudioDeviceInfo info;
            info.index = i;
            info.name = wxString::FromAscii(device.name());
            info.input = device.isFullDuplexDevice() || device.isInputOnlyDevice();
            info.output = device.isFullDuplexDevice() || device.isOutputOnlyDevice();
            // A system without a default device of a direction throws on the question.
            try
            {
                info.defaultInput = device.isSystemDefaultInputDevice();
            }
            catch (const portaudio::Exception&)
            {
            }
            try
            {
                info.defaultOutput = device.isSystemDefaultOutputDevice();
            }
            catch (const portaudio::Exception&)
            {
            }
            devices.push_back(info);
        }
        return true;
    }
    catch (const portaudio::PaException& e)
    {
        error = e.paErrorText();
    }
    catch (const std::exception& e)
    {
        error = e.what();
    }
    return false;
}

bool PortAudioOutput::open(int sampleRate, unsigned long framesPerBuffer, PullCallback callback)
{
    // The old stream is closed before the callback is replaced, because play() reads m_callback on
    // the audio thread without a lock.
    close();
    m_callback = std::move(callback);
    // PaException and PaCppException derive from std::exception, so they are caught before it to
    // be logged by kind.
    try
    {
        portaudio::System& system = portaudio::System::instance();
        portaudio::Device& input =
            m_inputDevice < 0 ? system.defaultInputDevice() : system.deviceByIndex(m_inputDevice);
        // A missing input device is only logged, as the stream below has a null input side; a
        // missing output device ends the open.
        if (input == system.nullDevice())
            LOG_HERE("PANullDevice! (no input device)");
        portaudio::Device& output =
            m_outputDevice < 0 ? system.defaultOutputDevice() : system.deviceByIndex(m_outputDevice);
        if (output == system.nullDevice())
        {
            LOG_HERE("PANullDevice!");
            return false;
        }
        Logger::log(LOG_MESSAGE, wxString("AudioController::initStream OutputDevice ") + output.name());
        portaudio::DirectionSpecificStreamParameters out(output, 2, portaudio::INT16, true,
                                                         output.defaultHighInputLatency(), nullptr);
        portaudio::StreamParameters parameters(portaudio::DirectionSpecificStreamParameters::null(), out,
                                               sampleRate, framesPerBuffer, paNoFlag);
        const bool supported = parameters.isSupported();
        Logger::logf(LOG_MESSAGE, "AudioController::initStream(): stream is supported: %i",
                     supported ? 1 : 0);
        if (!supported)
            return false;
        // Making the object opens the stream but does not start it. It keeps a reference to this
        // object, which therefore has to outlive the stream.
        m_stream = std::make_unique<portaudio::MemFunCallbackStream<PortAudioOutput>>(parameters, *this,
                                                                                      &PortAudioOutput::play);
        Logger::log(LOG_MESSAGE, "AudioController::initStream stream opened");
        return true;
    }
    catch (const portaudio::PaException& e)
    {
        Logger::log(LOG_MESSAGE,
                    wxString("X AudioController::initStream(): Portaudio exception: ") + e.paErrorText());
    }
    catch (const portaudio::PaCppException& e)
    {
        Logger::log(LOG_MESSAGE,
                    wxString("AudioController::initStream(): PortaudioCpp exception: ") + e.what());
    }
    catch (const std::exception& e)
    {
        Logger::log(LOG_MESSAGE, wxString("AudioController::initStream(): Generic exception: ") + e.what());
    }
    catch (...)
    {
        Logger::log(LOG_MESSAGE, wxString::Format("AudioController::initStream(): the sound card's stream "
                                                  "(input device %d, output device %d) cannot be opened: ",
                                                  m_inputDevice, m_outputDevice) +
                                     DescribeCurrentException());
    }
    m_stream.reset();
    return false;
}

// Called on the audio thread. The pull callback's return value is dropped and the answer is
// paContinue each time, so the stream runs until stop() or close(); without a callback the buffer
// is left untouched.
int PortAudioOutput::play(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                          PaStreamCallbackFlags)
{
    if (output && m_callback)
        m_callback(static_cast<int16_t*>(output), frames);
    return paContinue;
}

bool PortAudioOutput::start()
{
    if (!m_stream)
        return false;
    try
    {
        m_stream->start();
        return true;
    }
    catch (const portaudio::PaException& e)
    {
        Logger::logf(LOG_MESSAGE, "AudioController::start(): Portaudio exception: %d",
                     static_cast<int>(e.paError()));
    }
    catch (const std::exception& e)
    {
        Logger::log(LOG_MESSAGE, wxString("AudioController::start(): Generic exception: ") + e.what());
    }
    return false;
}

void PortAudioOutput::stop()
{
    if (!m_stream)
        return;
    try
    {
        // PortAudio treats stopping a stopped stream as an error, so this check lets stop() be
        // repeated, as happens when close() follows a stop().
        if (!m_stream->isStopped())
            m_stream->stop();
    }
    catch (const portaudio::PaException& e)
    {
        Logger::log(LOG_MESSAGE,
                    wxString("AudioController::stop(): Portaudio exception: ") + e.paErrorText());
    }
    catch (const std::exception& e)
    {
        Logger::log(LOG_MESSAGE, wxString("AudioController::stop(): Generic exception: ") + e.what());
    }
}

void PortAudioOutput::close()
{
    if (!m_stream)
        return;
    stop();
    try
    {
        m_stream->close();
    }
    catch (const std::exception& e)
    {
        Logger::log(LOG_MESSAGE, wxString("AudioController::stop(): Generic exception: ") + e.what());
    }
    // Dropped even when the library's close() failed, so isOpen() is false and a new open() starts
    // afresh.
    m_stream.reset();
}

bool PortAudioOutput::isOpen() const
{
    return m_stream && m_stream->isOpen();
}

// No stream counts as stopped, and so does one whose state the library cannot tell.
bool PortAudioOutput::isStopped() const
{
    try
    {
        return !m_stream || m_stream->isStopped();
    }
    catch (const portaudio::PaException& e)
    {
        Logger::logf(LOG_MESSAGE, "AudioController::streamStopped(): Portaudio exception:\n %d",
                     static_cast<int>(e.paError()));
        return true;
    }
}
