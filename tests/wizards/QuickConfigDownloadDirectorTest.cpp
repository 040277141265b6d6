// The configuration download director against the simulated k7 ECU's Man-mode dump over a pty: the
// handlers bound to it see every line and then the end, once the file holds the whole dump; a dump that
// stalls ends as a failure with no file left behind; a stopped download passes nothing on.
#include "wizards/ConfigDownloadDirector.h"

#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/wizards/QuickTestSupport.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

namespace {
// Listens on the director as another part of the program would and keeps the order of what it was
// told, so a test can tell lines, the end and a failure apart.
class QuickCfgListener : public wxEvtHandler
{
public:
    explicit QuickCfgListener(ConfigDownloadDirector& director)
    {
        director.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            // Handlers bound later are called first, so without Skip the event would stop here and
            // not reach those bound before.
            e.Skip();
            types.push_back(e.GetPacket().getType());
        });
        director.Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) {
            e.Skip();
            failures.push_back(e.GetId());
        });
    }
    // Either outcome ends the wait: any failure at all, or the end marker as the latest packet.
    // The check for an empty list comes first because back() must not be called on one.
    bool ended() const
    {
        return !failures.empty() || (!types.empty() && types.back() == VezaTypesHelper::VEZA_TABLES_END);
    }
    std::vector<int> types, failures;
};

// For "d" and 2 this gives "d0=0A 0B 0C" and "d1=0A 0B 0C". The number makes each line unique, so
// a search for it in the saved file notices a single missing line.
std::vector<std::string> quickDumpLines(const char* prefix, int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::string(prefix) + std::to_string(i) + "=0A 0B 0C");
    return lines;
}

// GetAllFiles also descends into subfolders, so a file saved anywhere below the folder is found.
wxArrayString quickCfgFiles(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, "*.quorcfg");
    return files;
}
} // namespace

TEST(QuickConfigDownloadDirector, TheWholeDumpIsSavedOrNothing)
{
    struct Case
    {
        const char* name;
        int stallAfter;
    };
    // A negative value leaves the dump whole, which makes 5 + 4 = 9 lines; with 3 the ECU falls
    // silent in the middle of the first group.
    for (const Case& c : {Case{"complete dump", -1}, Case{"dump stalls after three lines", 3}})
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        SimK7Ecu ecu;
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MAN);
        ecu.setConfigDump(quickDumpLines("d", 5), quickDumpLines("t", 4));
        // The dump and its fault are set before the pty starts, so the director cannot meet an ECU
        // that is only half set up.
        ecu.faults().dumpStallAfter = c.stallAfter;
        ASSERT_TRUE(ecu.startPty());
        QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MAN);
        // The serial number becomes the beginning of the file name, which the complete case
        // checks.
        device.m_deviceInfo.m_firmwareInfo.setSerialNumber("v1.1_u482913");
        ConfigDownloadDirector director(nullptr, &device);
        director.m_showMessages = false;
        QuickCfgListener listener(director);

        // True means only that the download has begun. Its result comes as events, so nothing can
        // be checked before the loop has run. With the first argument false, no folder is asked
        // for.
        ASSERT_TRUE(director.saveDeviceConfig(false, false));
        ASSERT_TRUE(runEventLoopUntil([&] { return listener.ended(); }, 60000));
        // Only configuration lines are counted, so the end marker in the same list does not raise
        // the number.
        const int lines = int(
            std::count(listener.types.begin(), listener.types.end(), int(VezaTypesHelper::VEZA_CONFIG_LINE)));
        if (c.stallAfter < 0)
        {
            EXPECT_TRUE(listener.failures.empty());
            EXPECT_EQ(lines, 9);
            // The file is read as soon as the end has been reported, with no further wait: a
            // listener may rely on it being complete at that moment.
            ASSERT_TRUE(wxFileName::FileExists(director.m_fileName));
            const std::string text = TempDir::read(director.m_fileName);
            for (const std::string& line : quickDumpLines("d", 5))
                EXPECT_NE(text.find(line), std::string::npos) << line;
            for (const std::string& line : quickDumpLines("t", 4))
                EXPECT_NE(text.find(line), std::string::npos) << line;
            EXPECT_TRUE(wxFileName(director.m_fileName).GetFullName().StartsWith("v1.1_u482913"));
        }
        else
        {
            EXPECT_FALSE(listener.failures.empty());
            // The three lines were passed on as they came, before the failure was known. A
            // listener must therefore not take a line it has seen for one that was saved.
            EXPECT_EQ(lines, 3);
            EXPECT_TRUE(quickCfgFiles(dir.path()).empty()) << "a partial configuration is never left behind";
        }
        EXPECT_FALSE(director.isRunning());
        // The device is resumed after a failure as well as after a complete dump; otherwise a
        // stalled download would leave the link stopped.
        EXPECT_GT(device.resumes, 0);
        device.idle();
    }
}

TEST(QuickConfigDownloadDirector, NoDownloadWithoutAConnectedK7)
{
    class Recorder : public FirmwareUiPrompter
    {
    public:
        void userLogMessage(const wxString& key, const StringHash&) override { keys.push_back(key); }
        std::vector<wxString> keys;
    } prompter;
    // The recorder lives on this function's stack, so the previous prompter has to be put back
    // before the function ends. The same holds for the notifier, whose function refers to the
    // local `boxes`.
    FirmwareUiPrompter* previous = FirmwareUiPrompter::install(&prompter);
    std::vector<wxString> boxes;
    auto previousBoxes = ConfigDownloadDirector::SetNotifier(
        [&](const wxString& text, const wxString&, long) { boxes.push_back(text); });
    SimK7Ecu ecu;
    ASSERT_TRUE(ecu.startPty());
    QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
    // The pty is up and running, so the refusal comes from what is known of the device and not
    // from a port that will not open.
    device.m_deviceInfo.setDevice(ECUInfo::DEVICE_ZELTA);
    ConfigDownloadDirector director(nullptr, &device);
    // With messages on, the refusal is told twice, as a key to the prompter and as a box with its
    // text.
    EXPECT_FALSE(director.saveDeviceConfig(false, false));
    EXPECT_EQ(prompter.keys, std::vector<wxString>({"ecu_not_found_1"}));
    EXPECT_EQ(boxes, std::vector<wxString>({"ECU is not detected!"}));
    director.m_showMessages = false;
    EXPECT_FALSE(director.saveDeviceConfig(false, false));
    // The count stays at one: the second attempt, with messages off, is refused just the same but
    // opens no box.
    EXPECT_EQ(boxes.size(), 1u);
    // The check comes before any traffic, so not a single byte has gone out to the ECU.
    EXPECT_EQ(ecu.bytesReceived(), 0);
    ConfigDownloadDirector::SetNotifier(previousBoxes);
    FirmwareUiPrompter::install(previous);
}

TEST(QuickConfigDownloadDirector, TheChooserOpensAtTheRememberedFolderAndACancelDownloadsNothing)
{
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    wxFileName::Mkdir(dir.file("config"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(dir.file("device"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(dir.file("chosen"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    DirHelper::SetPath(DH_CONFIG, dir.file("config"));
    DirHelper::SetPath(DH_WORKDIR, dir.file("device"));
    // Called only after DH_CONFIG points into the temporary folder, so that the remembered folder
    // starts out empty, as the first case expects.
    ConfigHelper2::init();
    const wxString deviceFolder = DirHelper::GetPath(DH_WORKDIR, true);
    struct Case
    {
        const char* name;
        wxString answer; ///< empty: the chooser is cancelled
        wxString startsAt;
        wxString savedIn; ///< empty: nothing is downloaded
        wxString remembered;
    };
    const wxString chosen = dir.file("chosen");
    // The cases build on one another, because the settings last through the loop while the ECU and
    // the director are new each time. The second stores the folder, the third starts there, and
    // its cancel leaves the stored value alone. The chooser answers without a trailing separator,
    // but the folder is remembered and offered again with one.
    const Case cases[] = {
        {"nothing remembered, cancelled", "", deviceFolder, "", ""},
        {"a folder chosen", chosen, deviceFolder, chosen + DirHelper::Separ(), chosen + DirHelper::Separ()},
        {"cancelled after a choice", "", chosen + DirHelper::Separ(), "", chosen + DirHelper::Separ()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SimK7Ecu ecu;
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MAN);
        ecu.setConfigDump(quickDumpLines("d", 2), quickDumpLines("t", 2));
        ASSERT_TRUE(ecu.startPty());
        QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MAN);
        device.m_deviceInfo.m_firmwareInfo.setSerialNumber("v1.1_u7");
        ConfigDownloadDirector director(nullptr, &device);
        std::vector<wxString> boxes;
        const auto previousBoxes = ConfigDownloadDirector::SetNotifier(
            [&](const wxString& text, const wxString&, long) { boxes.push_back(text); });
        QuickCfgListener listener(director);
        std::vector<wxString> starts;
        const auto previous = ConfigDownloadDirector::SetFolderChooser([&](const wxString& start) {
            starts.push_back(start);
            return c.answer;
        });

        // In the third case the file saved by the second is still there, so the folder is compared
        // with its earlier content instead of being expected empty.
        wxArrayString filesBefore;
        wxDir::GetAllFiles(dir.path(), &filesBefore, "*.quorcfg");
        const bool started = director.saveDeviceConfig(true, false);
        // The chooser is asked inside saveDeviceConfig, so it can be put back at once, even while
        // a download is still running.
        ConfigDownloadDirector::SetFolderChooser(previous);
        // Comparing the whole list also shows that the user was asked exactly once.
        EXPECT_EQ(starts, std::vector<wxString>{c.startsAt});
        // This is read before the download has ended: the folder is remembered when it is chosen,
        // whatever becomes of the download.
        EXPECT_EQ(ConfigHelper2::getConfig(1)->getValue(ConfigDownloadDirector::RememberedGroup,
                                                        ConfigDownloadDirector::RememberedKey, ""),
                  c.remembered);
        if (c.savedIn.empty())
        {
            // Cancel is the user's "not now": the ECU is not asked, no file appears, nothing is told.
            EXPECT_FALSE(started);
            EXPECT_FALSE(director.isRunning());
            // The loop runs for a while first, because a request or an event that came late would
            // otherwise slip past the checks for silence.
            runEventLoopFor(300);
            EXPECT_EQ(ecu.bytesReceived(), 0);
            EXPECT_TRUE(listener.types.empty() && listener.failures.empty());
            // The message is evaluated only if the expectation fails, so boxes[0] is not touched
            // when the list is empty.
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            wxArrayString files;
            wxDir::GetAllFiles(dir.path(), &files, "*.quorcfg");
            EXPECT_EQ(files, filesBefore);
            // A download that was started anyway is ended, so that the next case finds the ECU idle.
            director.stopDownload();
        }
        else
        {
            EXPECT_TRUE(started);
            ASSERT_TRUE(runEventLoopUntil([&] { return listener.ended(); }, 60000));
            EXPECT_TRUE(listener.failures.empty());
            // GetPath leaves out the final separator unless told otherwise, and the expected
            // folder ends with one.
            EXPECT_EQ(wxFileName(director.m_fileName).GetPath(wxPATH_GET_SEPARATOR), c.savedIn);
            EXPECT_TRUE(wxFileName::FileExists(director.m_fileName));
        }
        // The notifier refers to this pass's `boxes`, so it must not stay installed into the next
        // pass.
        ConfigDownloadDirector::SetNotifier(previousBoxes);
        device.idle();
    }
}

namespace {
// One way for the link to end a download. The name becomes part of the test's name, so it has to
// be unique and may hold no spaces or punctuation.
struct LinkEndCase
{
    const char* name;
    int code;
    /// The reason the box gives, whole.
    const char* told;
};

class DownloadEndedByTheLink : public ::testing::TestWithParam<LinkEndCase>
{
};
} // namespace

// The link ends a running download with each code it has: the box gives the reason in words, never the
// code's name.
TEST_P(DownloadEndedByTheLink, IsToldInWords)
{
    const LinkEndCase& row = GetParam();
    TempDir dir;
    DirHelper::SetPath(DH_WORKDIR, dir.path());
    SimK7Ecu ecu;
    ecu.setBaudRate(115200);
    ecu.setMode(SimK7Ecu::MAN);
    ecu.setConfigDump(quickDumpLines("d", 5), quickDumpLines("t", 4));
    // The stall keeps the download unfinished. With a whole dump, the nine lines could be through
    // before the event below is delivered.
    ecu.faults().dumpStallAfter = 2;
    ASSERT_TRUE(ecu.startPty());
    QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MAN);
    device.m_deviceInfo.m_firmwareInfo.setSerialNumber("v1.1_u482913");
    std::vector<wxString> boxes;
    auto previousBoxes = ConfigDownloadDirector::SetNotifier(
        [&](const wxString& text, const wxString&, long) { boxes.push_back(text); });
    ConfigDownloadDirector director(nullptr, &device);
    QuickCfgListener listener(director);
    ASSERT_TRUE(director.saveDeviceConfig(false, false));
    // Two lines are all the ECU sends before it stalls, so from here on the download is running
    // but quiet.
    ASSERT_TRUE(runEventLoopUntil([&] { return listener.types.size() >= 2; }, 60000)) << "no line came";

    CommunicationEvent end(row.code);
    // The event is handed straight to the director, so every code can be tried without bringing
    // about its real cause, and the box can be checked without running the loop.
    director.onCommunicationEvent(end);
    // One box is expected and its whole text is compared: for a timeout, "Config download
    // failed!", a line break and "the ECU did not answer in time". A code's name slipping into the
    // text would fail here.
    EXPECT_EQ(boxes, std::vector<wxString>{wxString("Config download failed!\n") + row.told});
    EXPECT_FALSE(director.isRunning());
    // The download's worker ends with its line rather than at its own bound.
    ecu.pullCable();
    device.idle();
    ConfigDownloadDirector::SetNotifier(previousBoxes);
}

// The last row uses 99, which gets the general wording, so a code without a reason of its own
// still gives a full sentence. A new code needs its own row here. The function at the end names
// each test after its row instead of its index.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, DownloadEndedByTheLink,
    ::testing::Values(LinkEndCase{"CannotOpenPort", CommunicationEvent::CANNOT_OPEN_PORT,
                                  "the link to the ECU was lost: the ECU's port cannot be opened"},
                      LinkEndCase{"CommunicationError", CommunicationEvent::COMMUNICATION_ERROR,
                                  "the line to the ECU failed"},
                      LinkEndCase{"Timeout", CommunicationEvent::TIMEOUT, "the ECU did not answer in time"},
                      LinkEndCase{"PortClosed", CommunicationEvent::PORT_CLOSED,
                                  "the link to the ECU was lost: the ECU's port was closed"},
                      LinkEndCase{"RemoveUsb", CommunicationEvent::REMOVE_USB,
                                  "the link to the ECU was lost: the ECU's USB adapter was unplugged"},
                      LinkEndCase{"TriggerLogNoData", CommunicationEvent::TRIGGER_LOG_NO_DATA,
                                  "the ECU sent no trigger input"},
                      LinkEndCase{"TriggerLogBaudrateReset", CommunicationEvent::TRIGGER_LOG_BAUDRATE_RESET,
                                  "the ECU's line rate was set back to 19200"},
                      LinkEndCase{"TriggerLogStrangeReply", CommunicationEvent::TRIGGER_LOG_STRANGE_REPLY,
                                  "the ECU answered with something else than its menu"},
                      LinkEndCase{"Unknown", 99, "the link to the ECU failed"}),
    [](const ::testing::TestParamInfo<LinkEndCase>& info) { return std::string(info.param.name); });
