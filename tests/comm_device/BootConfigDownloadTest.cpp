// The configuration download: the two dumps cut into line packets, the end on silence, the final mode
// check, its failures; and the saver's atomic write of the lines behind the header.
#include "comm/device/boot/ConfigDownloader.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/AtomicFile.h"
#include "config/ErrorPresenter.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/DeviceLinkTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimPty.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
/// Stands in for the device detector: answers at its first read with the mode it was given.
class FixedModeCheck : public CommunicationControllerClient
{
public:
    FixedModeCheck(DeviceDetectorListener* listener, ECUInfo::EcuMode mode)
        : m_listener(listener), m_mode(mode)
    {
    }
    void write(unsigned char* buffer, int& length) override
    {
        buffer[0] = '?';
        length = 1;
    }
    void read(unsigned char*, int) override { m_done = true; }
    bool isFinished() override { return m_done; }
    void finish() override
    {
        if (m_mode == ECUInfo::MODE_UNKNOWN)
            m_listener->OnDeviceNotFound();
        else
            m_listener->OnDeviceFound(ECUInfo::DEVICE_K7, m_mode);
    }

private:
    DeviceDetectorListener* m_listener;
    ECUInfo::EcuMode m_mode;
    bool m_done = false;
};

class DownloadRecorder : public ConfigDownloadListener, public TimeoutListener, public VezaPacketReceiver
{
public:
    void OnConfigDownloaded() override { ++downloaded; }
    void OnTimeout() override { ++timeouts; }
    void receive(const VEZAPacket& packet) override
    {
        lines.emplace_back(reinterpret_cast<const char*>(packet.data()), packet.size());
        types.push_back(packet.getType());
    }
    int downloaded = 0;
    int timeouts = 0;
    std::vector<std::string> lines;
    std::vector<int> types;
};

/// Runs the downloader as the worker does: a write, then the answer byte by byte, then idle reads
/// until the next write has something to send or the client ends. Returns what was written.
std::string pass(ConfigDownloader& client, const std::string& answer)
{
    unsigned char buffer[256];
    int length = 0;
    client.write(buffer, length);
    std::string sent(reinterpret_cast<char*>(buffer), size_t(length));
    for (char c : answer)
    {
        unsigned char byte = static_cast<unsigned char>(c);
        client.read(&byte, 1);
    }
    for (int i = 0; i < 100000 && !client.isFinished() && client.getState() == ConfigDownloader::WAIT_LINES;
         ++i)
        client.read(buffer, 0);
    return sent;
}

/// Runs the mode checks until the downloader ends; returns how many probes were sent.
int checkUntilFinished(ConfigDownloader& client)
{
    int probes = 0;
    while (!client.isFinished() && probes < 10)
    {
        EXPECT_EQ(pass(client, "x"), "?");
        ++probes;
    }
    return probes;
}

ConfigDownloader::ModeCheckFactory answersIn(ECUInfo::EcuMode mode)
{
    return
        [mode](DeviceDetectorListener* listener) { return std::make_unique<FixedModeCheck>(listener, mode); };
}
} // namespace

TEST(BootConfigDownload, TwoDumpsThenTheModeCheck)
{
    for (ECUInfo::EcuMode mode : {ECUInfo::MODE_MAN, ECUInfo::MODE_MEGATUNE, ECUInfo::MODE_UNKNOWN})
    {
        FakeClock clock;
        DownloadRecorder recorder;
        ConfigDownloader client(&recorder, &recorder, &recorder, answersIn(mode));
        EXPECT_EQ(pass(client, "ab\r\nc\r\n"), "mcd");
        EXPECT_EQ(pass(client, "d\r\n"), "mct");
        ASSERT_EQ(client.getState(), ConfigDownloader::CHECK_MODE);
        // An ECU that does not answer is asked again before it counts as gone.
        EXPECT_EQ(checkUntilFinished(client),
                  mode == ECUInfo::MODE_UNKNOWN ? ConfigDownloader::ModeCheckTries : 1);
        ASSERT_TRUE(client.isFinished());
        client.finish();
        EXPECT_EQ(recorder.lines, std::vector<std::string>({std::string("ab\0", 3), std::string("c\0", 2),
                                                            std::string("d\0", 2)}));
        EXPECT_EQ(recorder.types, std::vector<int>(3, VezaTypesHelper::VEZA_CONFIG_LINE));
        EXPECT_EQ(recorder.downloaded, mode == ECUInfo::MODE_MAN ? 1 : 0);
        EXPECT_EQ(recorder.timeouts, mode == ECUInfo::MODE_MAN ? 0 : 1);
    }
}

TEST(BootConfigDownload, UnusableDumpsFail)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"one line only", "ab\r\n"},
        {"two empty lines", "\r\nab\r\n\r\ncd\r\n"},
        {"a line longer than the buffer", std::string(300, 'x') + "\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        FakeClock clock;
        DownloadRecorder recorder;
        ConfigDownloader client(&recorder, &recorder, &recorder, answersIn(ECUInfo::MODE_MAN));
        EXPECT_EQ(pass(client, c.second), "mcd");
        // Too few lines ask the mode check whether the ECU is still there.
        if (client.getState() == ConfigDownloader::CHECK_MODE)
            EXPECT_EQ(pass(client, "x"), "?");
        ASSERT_TRUE(client.isFinished());
        client.finish();
        EXPECT_EQ(recorder.timeouts, 1);
        EXPECT_EQ(recorder.downloaded, 0);
        for (const std::string& line : recorder.lines)
            EXPECT_LT(line.size(), 256u);
    }
    FakeClock clock;
    DownloadRecorder empty;
    ConfigDownloader first(&empty, &empty, &empty, nullptr);
    pass(first, "\r\nab\r\n");
    EXPECT_EQ(empty.lines, std::vector<std::string>({std::string("\0", 1), std::string("ab\0", 3)}));
}

TEST(BootConfigDownload, ADumpThatNeverComesIsToldAsTheEcuSendingNothingOrAsTheLostLink)
{
    // Silence after the dump command: the mode check tells an ECU that took it and sent nothing from a
    // link that is gone (a cable pulled from the ECU), before the user is told which it was.
    const struct
    {
        const char* what;
        std::string answer;
        ECUInfo::EcuMode check;
        const char* reason;
    } cases[] = {
        {"the ECU still answers", "", ECUInfo::MODE_MAN, "the ECU sent 0 lines"},
        {"nothing answers any more", "", ECUInfo::MODE_UNKNOWN,
         "the link to the ECU was lost: it no longer answers (0 lines of the configuration came)"},
        {"gone after one line", "ab\r\n", ECUInfo::MODE_UNKNOWN,
         "the link to the ECU was lost: it no longer answers (1 lines of the configuration came)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        DownloadRecorder recorder;
        ConfigDownloader client(&recorder, &recorder, &recorder, answersIn(c.check));
        EXPECT_EQ(pass(client, c.answer), "mcd");
        ASSERT_EQ(client.getState(), ConfigDownloader::CHECK_MODE);
        checkUntilFinished(client);
        ASSERT_TRUE(client.isFinished());
        client.finish();
        EXPECT_EQ(client.getFailReason(), c.reason);
        EXPECT_EQ(recorder.timeouts, 1);
        EXPECT_EQ(recorder.downloaded, 0);
    }
}

namespace {
InputEvent packetEvent(int type, const std::string& payload)
{
    InputEvent event;
    event.SetPacket(VEZAPacket(0, static_cast<unsigned char>(type),
                               static_cast<unsigned char>(payload.size()),
                               reinterpret_cast<const unsigned char*>(payload.data()), 0));
    return event;
}

class RecordingPresenter : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString& text) override { errors.push_back(text); }
    void userLog(int, const wxString& text) override { errors.push_back(text); }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> errors;
};

class RecordingProgress : public ConfigSaveProgressIF
{
public:
    explicit RecordingProgress(std::vector<wxString>* out) : m_out(out) {}
    void pulse(const wxString& message) override { m_out->push_back(message); }

private:
    std::vector<wxString>* m_out;
};

void feedDownload(ConfigSaver2& saver, bool withEnd)
{
    for (const std::string& line : {std::string("ab\0", 3), std::string("c\0", 2)})
    {
        InputEvent event = packetEvent(VezaTypesHelper::VEZA_CONFIG_LINE, line);
        saver.onInputEvent(event);
    }
    if (withEnd)
    {
        InputEvent end = packetEvent(VezaTypesHelper::VEZA_TABLES_END, "");
        saver.onInputEvent(end);
    }
}
} // namespace

TEST(BootConfigSaver, ACompleteDownloadReplacesTheFile)
{
    TempDir dir;
    const wxString path = dir.write("ecu.quorcfg", "old content\n");
    ConfigSaver2 saver;
    saver.m_showProgress = false;
    saver.init(path, "#header\n");
    feedDownload(saver, true);
    EXPECT_EQ(TempDir::read(path), "#header\nab\nc\n");
    EXPECT_FALSE(saver.hasFailed());
    EXPECT_EQ(saver.getLineCount(), 0);
}

TEST(BootConfigSaver, AFailedWriteKeepsTheOldFileAndIsReported)
{
    TempDir dir;
    const wxString path = dir.write("ecu.quorcfg", "old content\n");
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    AtomicFile::ScopedFault fault([](AtomicFile::Stage stage) { return stage == AtomicFile::STAGE_WRITE; });
    ConfigSaver2 saver;
    saver.init(path, "#header\n");
    feedDownload(saver, true);
    EXPECT_TRUE(saver.hasFailed());
    EXPECT_FALSE(saver.close());
    EXPECT_EQ(TempDir::read(path), "old content\n");
    EXPECT_EQ(presenter.errors.size(), 1u);
}

TEST(BootConfigSaver, AnUnfinishedDownloadWritesNothingAndDeletesNothingOld)
{
    TempDir dir;
    const wxString path = dir.write("ecu.quorcfg", "old content\n");
    ConfigSaver2 saver;
    saver.init(path, "#header\n");
    feedDownload(saver, false);
    EXPECT_FALSE(saver.close());
    EXPECT_TRUE(saver.deleteFile());
    EXPECT_EQ(TempDir::read(path), "old content\n");

    // A file this saver wrote is removed when the director throws the download away.
    saver.init(path, "");
    feedDownload(saver, true);
    EXPECT_EQ(TempDir::read(path), "ab\nc\n");
    EXPECT_TRUE(saver.deleteFile());
    EXPECT_FALSE(wxFileExists(path));
}

TEST(BootConfigSaver, ProgressPulsesPerLineWhenShown)
{
    std::vector<wxString> pulses;
    ConfigSaver2::setProgressFactory([&] { return std::make_unique<RecordingProgress>(&pulses); });
    TempDir dir;
    ConfigSaver2 saver;
    saver.init(dir.file("ecu.quorcfg"), "");
    feedDownload(saver, true);
    ConfigSaver2::setProgressFactory(nullptr);
    EXPECT_EQ(pulses, std::vector<wxString>({"Line: 1", "Line: 2"}));
}

namespace {
/// An ECU text menu on the device side of a pty that knows the two dump commands and answers the
/// detection probe with the Man-mode banner. A busy menu stops inside each dump, after its first line,
/// for `dumpPauseMs`, and answers the probe `bannerLateMs` late.
class DumpingMenu
{
public:
    DumpingMenu(SimPty& pty, std::string first, std::string second, int dumpPauseMs = 0, int bannerLateMs = 0)
        : m_pty(pty), m_first(std::move(first)), m_second(std::move(second)), m_dumpPauseMs(dumpPauseMs),
          m_bannerLateMs(bannerLateMs)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~DumpingMenu()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run()
    {
        std::string pending;
        while (!m_stop)
        {
            const std::vector<unsigned char> bytes = m_pty.read(1, 20);
            if (bytes.empty())
                continue;
            pending += char(bytes[0]);
            const std::string* answer = nullptr;
            if (endsWith(pending, "mcd"))
                answer = &m_first;
            else if (endsWith(pending, "mct"))
                answer = &m_second;
            else if (pending.find("Smxc.") != std::string::npos && pending.back() == '\x7E')
                answer = &m_banner;
            if (!answer)
                continue;
            pending.clear();
            size_t cut = answer == &m_banner ? 0 : answer->find("\r\n");
            cut = cut == std::string::npos ? 0 : cut + 2;
            m_pty.write(std::vector<unsigned char>(answer->begin(), answer->begin() + long(cut)));
            std::this_thread::sleep_for(
                std::chrono::milliseconds(answer == &m_banner ? m_bannerLateMs : m_dumpPauseMs));
            m_pty.write(std::vector<unsigned char>(answer->begin() + long(cut), answer->end()));
        }
    }
    static bool endsWith(const std::string& text, const char* tail)
    {
        const size_t n = std::strlen(tail);
        return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
    }

    SimPty& m_pty;
    std::string m_first;
    std::string m_second;
    const std::string m_banner = "Yes, menu and comm worx\r\n";
    const int m_dumpPauseMs;
    const int m_bannerLateMs;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

/// Runs `client` on the link's worker over `pty` at 115200 baud until it ends, within `waitMs`.
void download(SimPty& pty, ConfigDownloader& client, int waitMs)
{
    SerialConfig config;
    config.setPortName(pty.slavePath());
    config.setBaudRate(115200);
    SerialPortHandlerSFile port(&config);
    port.open();
    client.setTimeout(200);
    CommunicationController2 worker(nullptr, &client, &port);
    worker.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return worker.hasEnded(); }, waitMs));
}
} // namespace

TEST(BootConfigDownload, EndToEndOverAPtyWithTheDeviceDetector)
{
    SimPty pty;
    DumpingMenu menu(pty, "speed=1\r\nrpm=2\r\n", "table a\r\n1 2 3\r\n");
    DownloadRecorder recorder;
    ConfigDownloader client(&recorder, &recorder, &recorder);
    ASSERT_NO_FATAL_FAILURE(download(pty, client, 15000));
    EXPECT_EQ(recorder.lines,
              std::vector<std::string>({std::string("speed=1\0", 8), std::string("rpm=2\0", 6),
                                        std::string("table a\0", 8), std::string("1 2 3\0", 6)}));
    EXPECT_EQ(recorder.downloaded, 1);
    EXPECT_EQ(recorder.timeouts, 0);
}

TEST(BootConfigDownload, AnEcuThatPausesInItsDumpAndAnswersTheCheckLateIsDownloadedWhole)
{
    // Pauses far longer than a line takes on the wire, as a loaded host or a busy menu makes them: the
    // dump is not cut at the pause and the late banner still counts as the ECU's answer.
    SimPty pty;
    DumpingMenu menu(pty, "speed=1\r\nrpm=2\r\nmap=3\r\n", "table a\r\n1 2 3\r\n", 900, 1200);
    DownloadRecorder recorder;
    ConfigDownloader client(&recorder, &recorder, &recorder);
    ASSERT_NO_FATAL_FAILURE(download(pty, client, 60000));
    EXPECT_EQ(client.getFailReason(), "");
    EXPECT_EQ(recorder.lines,
              std::vector<std::string>({std::string("speed=1\0", 8), std::string("rpm=2\0", 6),
                                        std::string("map=3\0", 6), std::string("table a\0", 8),
                                        std::string("1 2 3\0", 6)}));
    EXPECT_EQ(recorder.downloaded, 1);
    EXPECT_EQ(recorder.timeouts, 0);
}
