// The configuration download of an ECU in Man mode: ConfigDownloader reads the two dumps ("mcd", "mct")
// as CR LF lines and hands each on as a VEZA packet; ConfigSaver2 writes those lines into a file.
#pragma once

#include "comm/link/CommunicationControllerClient.h"

#include <wx/event.h>

#include <functional>
#include <memory>
#include <string>

class InputEvent;

class ConfigDownloader : public CommunicationControllerClient, public DeviceDetectorListener
{
public:
    enum State
    {
        SEND = 0,
        WAIT_LINES = 1,
        CHECK_MODE = 2,
        FINISHED = 3,
        FAILED = 4
    };

    static constexpr unsigned MinLines = 2;
    static constexpr unsigned MaxEmptyLines = 2;
    /// The dump has no end marker: it ends when the ECU stops sending. A loaded host or an ECU that
    /// pauses in its dump goes quiet for far longer than a line takes, so the end is this much silence
    /// beyond the link's time-out, or twice the longest pause seen inside the dump when that is longer.
    static constexpr int DumpEndSilenceMs = 2000;
    /// The mode check after the dump waits at least this long for the banner, and asks this many times
    /// before the ECU counts as gone: the menu may still be busy with the end of its dump.
    static constexpr int ModeCheckTimeoutMs = 2000;
    static constexpr int ModeCheckTries = 3;
    static constexpr int LineBufferSize = 256;

    /// Makes the client that checks, at the end, that the ECU still answers in Man mode (the device
    /// detector); it reports to the given listener.
    using ModeCheckFactory =
        std::function<std::unique_ptr<CommunicationControllerClient>(DeviceDetectorListener*)>;

    /// The final check runs the device detector unless another mode check is given.
    ConfigDownloader(ConfigDownloadListener* listener, TimeoutListener* timeoutListener,
                     VezaPacketReceiver* receiver, ModeCheckFactory modeCheck = deviceDetectorCheck());

    /// The device detector with an empty option bag.
    static ModeCheckFactory deviceDetectorCheck();

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;

    void OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode) override;
    void OnDeviceNotFound() override;

    int getState() const { return m_state; }
    /// Why the download failed, as the user is told; empty while it has not.
    const wxString& getFailReason() const { return m_failReason; }

private:
    void takeByte(unsigned char byte);
    void fail(const wxString& reason);
    int dumpEndSilence() const;
    void startModeCheck();

    CommunicationTimer m_silenceTimer;
    ConfigDownloadListener* m_listener;
    TimeoutListener* m_timeoutListener;
    VezaPacketReceiver* m_receiver;
    ModeCheckFactory m_modeCheckFactory;
    int m_state = SEND;
    unsigned char m_line[LineBufferSize] = {};
    int m_lineLength = 0;
    unsigned m_lineCount = 0;
    unsigned m_emptyLineCount = 0;
    bool m_firstPass = true;
    /// The dump brought no lines; the mode check tells an ECU that sent nothing from a lost link.
    bool m_silentDump = false;
    /// The longest pause between two lines so far, in milliseconds.
    int m_longestGapMs = 0;
    int m_modeChecks = 0;
    /// The last mode check found nothing and another one is due (it cannot be replaced inside its own
    /// finish()).
    bool m_recheck = false;
    std::unique_ptr<CommunicationControllerClient> m_modeCheck;
    wxString m_failReason;
};

/// Shows the progress of a configuration save (a pulsing dialog in the program); installed by the GUI.
class ConfigSaveProgressIF
{
public:
    virtual ~ConfigSaveProgressIF() = default;
    virtual void pulse(const wxString& message) = 0;
};

/// Collects the downloaded lines and writes them, behind the header, in one atomic replace of the file
/// when the end packet arrives; a download that ends otherwise writes nothing, and a failed write leaves
/// an existing file as it was and is reported.
class ConfigSaver2 : public wxEvtHandler
{
public:
    using ProgressFactory = std::function<std::unique_ptr<ConfigSaveProgressIF>()>;
    /// A configuration text beyond this is not one.
    static constexpr size_t MaxBytes = 16 * 1024 * 1024;

    ConfigSaver2();

    /// The GUI's progress display; without one the saver shows nothing.
    static void setProgressFactory(ProgressFactory factory);

    /// Starts a save to `path` with `header` (the header's characters in the local 8-bit encoding).
    void init(const wxString& path, const wxString& header);
    /// Takes line packets (type 140) and the end packet (type 143); lets every event go on.
    void onInputEvent(InputEvent& event);
    /// Adds `length` bytes and a line feed.
    void write(const unsigned char* bytes, unsigned length);
    /// Ends the save: writes the file when the end packet was seen, else drops the lines. True when the
    /// file was written; a failed write leaves the reason in getError().
    bool close();
    /// Removes the file, but only one that this saver wrote: an older file at the path is kept.
    bool deleteFile();

    bool hasFailed() const { return !m_error.empty(); }
    const wxString& getError() const { return m_error; }
    int getLineCount() const { return m_lineCount; }

    bool m_showProgress = true;

private:
    void setError(const wxString& error);

    std::unique_ptr<ConfigSaveProgressIF> m_progress;
    wxString m_path;
    wxString m_header;
    std::string m_content;
    bool m_open = false;
    bool m_complete = false;
    bool m_written = false;
    int m_lineCount = 0;
    wxString m_error;
};
