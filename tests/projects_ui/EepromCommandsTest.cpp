// The EEPROM configuration commands end to end over the simulated ECU on a pty, with the firmware folder
// of the test firmware: "Save EEPROM cfg" writes a raw dump and a ".quorcfg2" file that match the ECU's
// EEPROM; one edited 2-byte variable uploaded changes only that field; the upload's summary names what it
// writes and the refused lines, and nothing is sent without the user's OK; a silent ECU ends with the
// time-out message.
#include "projects/ui/EepromConfigCommands.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcWrapper.h"
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "common/DirHelper.h"
#include "config/ErrorPresenter.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "projects/EepromConfigFiles.h"
#include "projects/EepromTriggerFrameController.h"
#include "projects/QuorCfg2Loader.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyDeviceController.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <wx/dir.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <regex>

namespace {
class Presenter : public ErrorPresenterIF
{
public:
    void showError(const wxString& caption, const wxString& text) override
    {
        boxes.push_back(caption + ": " + text);
    }
    void showInfo(const wxString& caption, const wxString& text) override
    {
        infos.push_back(caption + ": " + text);
        for (wxWindow* top : wxTopLevelWindows)
            if (top->IsShown())
                shownAtInfo.push_back(top->GetLabel());
    }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> boxes, infos, lines;
    /// The windows up when the information box came (a box under a progress window takes no keys).
    std::vector<wxString> shownAtInfo;
};

/// Answers the upload's summary with `ok` instead of showing it, keeping what it asked.
struct Summaries : FirmwareUiPrompter
{
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        asked.push_back(caption + ": " + text);
        return ok;
    }
    std::vector<wxString> asked;
    bool ok = true;
};

std::vector<unsigned char> pattern()
{
    std::vector<unsigned char> bytes(4096);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 13 + 5);
    return bytes;
}

struct EepromCommands : ::testing::Test
{
    EepromCommands() : scoped(presenter), previous(FirmwareUiPrompter::install(&summaries))
    {
        wxFileName::Mkdir(temp.file("work"));
        DirHelper::SetPath(DH_WORKDIR, temp.file("work"));
        DirHelper::SetPath(DH_PROGRAM, QUOR_PROJECTS_DATA);
        info.setDevice(ECUInfo::DEVICE_K7);
        info.setFirmwareVersion("7.1.2");
        info.setSerialNumber("v1.1_u4711");
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setEeprom(pattern());
        ecu.setMode(SimK7Ecu::MEGATUNE);
        EXPECT_TRUE(ecu.startPty());
        link = std::make_unique<PtyDeviceController>(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
        BitmapCanvasSystemSettings::Init(-1);
        EepromConfigCommands::InstallProgressWindow();
    }
    ~EepromCommands() override
    {
        runEventLoopUntil([] { return !EepromConfigCommands::Busy(); }, 60000);
        EepromConfigCommands::ReleaseFinished();
        FirmwareUiPrompter::install(previous);
    }
    bool done()
    {
        return runEventLoopUntil([] { return !EepromConfigCommands::Busy(); }, 60000);
    }
    /// Saves the ECU's EEPROM configuration and writes a copy of it whose dwell is abcd into `edited`.
    void saveWithDwellEdited(wxString& edited)
    {
        ASSERT_TRUE(EepromConfigCommands::SaveEepromCfg(link.get(), &info));
        ASSERT_TRUE(done());
        const wxArrayString configs = files("*.quorcfg2");
        ASSERT_EQ(configs.size(), 1u);
        std::string text = TempDir::read(configs[0]);
        text = std::regex_replace(text, std::regex("config@ign@dwell=[0-9a-f]+"), "config@ign@dwell=abcd");
        edited = temp.write("edited.quorcfg2", text);
    }
    wxArrayString files(const wxString& pattern) const
    {
        wxArrayString found;
        wxDir::GetAllFiles(temp.file("work"), &found, pattern, wxDIR_FILES);
        return found;
    }

    TempDir temp;
    DirHelper::Scope dirs;
    Presenter presenter;
    ErrorPresenter::Scoped scoped;
    Summaries summaries;
    FirmwareUiPrompter* previous;
    FirmwareInfo info;
    SimK7Ecu ecu;
    std::unique_ptr<PtyDeviceController> link;
};
} // namespace

TEST_F(EepromCommands, TheSavedFilesMatchTheEcuAndAnEditedFieldIsAllTheUploadChanges)
{
    ASSERT_TRUE(EepromConfigCommands::SaveEepromCfg(link.get(), &info));
    ASSERT_TRUE(done());
    EXPECT_TRUE(presenter.boxes.empty()) << "a saved file is no error";
    const wxArrayString dumps = files("*.raweeprom"), configs = files("*.quorcfg2");
    ASSERT_EQ(dumps.size(), 1u);
    ASSERT_EQ(configs.size(), 1u);
    // The box names both files, and comes once the progress window has gone.
    ASSERT_EQ(presenter.infos,
              std::vector<wxString>{"Information: Config has been saved to:\n" + configs[0] +
                                    "\n\nThe raw EEPROM dump has been saved to:\n" + dumps[0]});
    EXPECT_TRUE(presenter.shownAtInfo.empty()) << presenter.shownAtInfo[0];
    EepromImage::Buffer dumped{};
    wxString error;
    ASSERT_TRUE(RawEepromDump::Load(dumps[0], dumped, error)) << error;
    EXPECT_TRUE(std::equal(dumped.begin(), dumped.end(), pattern().begin()));
    std::string text = TempDir::read(configs[0]);
    EXPECT_NE(text.find("# SerialNumber: v1.1_u4711\n"), std::string::npos) << text;
    // Every field of the file holds the ECU's bytes.
    QuorCfg2Loader reread(configs[0], EepromLayout::FirmwareFolder("7.1.2"), false);
    ASSERT_TRUE(reread.load());
    EXPECT_TRUE(reread.refusals().empty());
    for (size_t i = 0; i < 4096; ++i)
        if (reread.writtenBytes()[i])
        {
            ASSERT_EQ(reread.getEepromBuffer()[i], pattern()[i]) << i;
        }
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MEGATUNE);
    EXPECT_EQ(link->starts, std::vector<int>({0}));

    // One 2-byte member edited in the file.
    text = std::regex_replace(text, std::regex("config@ign@dwell=[0-9a-f]+"), "config@ign@dwell=abcd");
    const wxString edited = temp.write("edited.quorcfg2", text);
    ecu.setEeprom(pattern());
    presenter.boxes.clear();
    ASSERT_TRUE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, edited));
    ASSERT_TRUE(done());
    EXPECT_TRUE(presenter.boxes.empty()) << presenter.boxes.front();
    ASSERT_EQ(summaries.asked.size(), 1u) << "a file of no refused line is asked too";
    EXPECT_TRUE(summaries.asked[0].Contains(" value(s) of edited.quorcfg2 will be written into the ECU's "
                                            "EEPROM"))
        << summaries.asked[0];
    EXPECT_TRUE(summaries.asked[0].Contains("\n    config@ign@dwell\n")) << summaries.asked[0];
    // Its end is told with what it wrote, once; the log alone told it.
    ASSERT_FALSE(presenter.infos.empty());
    const wxString told = presenter.infos.back();
    EXPECT_TRUE(
        told.StartsWith("QuorCfg2 upload: QuorCfg2 has been uploaded: 13 value(s) of edited.quorcfg2 were "
                        "written into the ECU's EEPROM:\n    config@version\n"))
        << told;
    EXPECT_TRUE(told.Contains("\n    config@ign@dwell\n")) << told;
    EXPECT_TRUE(told.EndsWith("\n    cal[1]@offset\nThe ECU keeps its own values in the rest.")) << told;
    EXPECT_EQ(1, std::count_if(presenter.infos.begin(), presenter.infos.end(),
                               [](const wxString& info) { return info.Contains("has been uploaded"); }));
    std::vector<unsigned char> expected = pattern();
    expected[2] = 0xab;
    expected[3] = 0xcd;
    EXPECT_EQ(ecu.eeprom(), expected);
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MEGATUNE);
    EXPECT_EQ(link->starts, std::vector<int>({0, 0}));
}

// An ECU that stops answering midway through an upload's writes: the writer gives up past its patience with
// each attempt, nothing more is sent once the box tells the end, and the box says how far the ECU's EEPROM
// took the upload, as the ECU's own count of the writes it took shows.
TEST_F(EepromCommands, AnUploadTheEcuStopsAnsweringMidwayIsToldAsFarAsTheEepromTookIt)
{
    wxString edited;
    ASSERT_NO_FATAL_FAILURE(saveWithDwellEdited(edited));
    presenter.boxes.clear();
    constexpr int Taken = 10;
    ecu.faults().silentAfterEepromWrites = Taken;
    ASSERT_TRUE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, edited));
    ASSERT_TRUE(done());
    EXPECT_EQ(Taken, ecu.eepromWrites()) << "the ECU took other writes than it answered";
    const auto told = std::find_if(presenter.boxes.begin(), presenter.boxes.end(), [](const wxString& box) {
        return box.Contains("the upload writes into the ECU's EEPROM");
    });
    ASSERT_NE(told, presenter.boxes.end())
        << (presenter.boxes.empty() ? wxString("no box") : presenter.boxes[0]);
    EXPECT_TRUE(
        told->StartsWith("Error: Dev > Upload QuorCfg2 was not finished: the ECU did not answer in time"))
        << *told;
    EXPECT_TRUE(told->EndsWith(QuorCfg2UploadProgressDlg::TakenText(Taken * 16))) << *told;
    EXPECT_TRUE(told->Contains("the ECU answered the writes of the first 160:")) << *told;
    std::vector<unsigned char> expected = pattern();
    expected[2] = 0xab;
    expected[3] = 0xcd;
    EXPECT_EQ(ecu.eeprom(), expected);
}

// The cable pulled midway through an upload's writes: the upload ends there, and its box says how far the
// ECU's EEPROM took it, as the link's count of the answered writes and the ECU's own count show; nothing more
// of it is sent, on that line nor once the cable is back.
TEST_F(EepromCommands, AnUploadCutByAPullIsToldAsFarAsTheEepromTookIt)
{
    wxString edited;
    ASSERT_NO_FATAL_FAILURE(saveWithDwellEdited(edited));
    presenter.boxes.clear();
    const int before = ecu.eepromWrites();
    // Pulled by the ECU's own thread as it takes the tenth write, however fast the writes go: a pull from
    // here could come after the last of them on a loaded machine.
    ecu.faults().pullAtEepromWrites = before + 10;
    ASSERT_TRUE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, edited));
    ASSERT_TRUE(done()) << "the upload did not end after the pull";
    const int taken = ecu.eepromWrites() - before;
    const auto told = std::find_if(presenter.boxes.begin(), presenter.boxes.end(), [](const wxString& box) {
        return box.Contains("the upload writes into the ECU's EEPROM");
    });
    ASSERT_NE(told, presenter.boxes.end())
        << (presenter.boxes.empty() ? wxString("no box") : presenter.boxes[0]);
    EXPECT_TRUE(
        told->StartsWith("Error: Dev > Upload QuorCfg2 was not finished: the link to the ECU was lost; "))
        << *told;
    // The write on the line at the pull the ECU may have taken unanswered: the box says the writes before it.
    const bool exact = told->EndsWith(QuorCfg2UploadProgressDlg::TakenText(unsigned(taken) * 16));
    const bool lastUnanswered =
        told->EndsWith(QuorCfg2UploadProgressDlg::TakenText(unsigned(taken - 1) * 16));
    EXPECT_TRUE(exact || lastUnanswered) << taken << " write(s) taken; " << *told;
    ASSERT_TRUE(ecu.plugCable());
    runEventLoopFor(2000);
    EXPECT_EQ(taken, ecu.eepromWrites() - before) << "written after the box";
}

// The cable pulled after the ECU answered every write of an upload, while the ECU is switched back to the
// mode it was found in: the upload was told written, as it was, and it ends there, so that the next EEPROM
// command runs; it waited for ever, and every later one was refused as busy.
TEST_F(EepromCommands, APullWhileTheEcuIsSwitchedBackAfterTheWritesEndsTheUpload)
{
    wxString edited;
    ASSERT_NO_FATAL_FAILURE(saveWithDwellEdited(edited));
    presenter.boxes.clear();
    presenter.infos.clear();
    const int before = ecu.eepromWrites();
    constexpr int Writes =
        int(EepromTriggerFrameController::EepromBytes / TriggerFrameWriterClient::ChunkBytes);
    // The ECU answers the last write and then nothing: the switch back waits for it until the cable goes.
    ecu.faults().silentAfterEepromWrites = before + Writes;
    ASSERT_TRUE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, edited));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return std::any_of(presenter.infos.begin(), presenter.infos.end(),
                               [](const wxString& info) { return info.Contains("has been uploaded"); });
        },
        60000))
        << "the upload was not told written";
    EXPECT_EQ(Writes, ecu.eepromWrites() - before);
    ecu.pullCable();
    ASSERT_TRUE(done()) << "the upload did not end after the pull";
    ecu.faults().silent = false;
    ASSERT_TRUE(ecu.plugCable());
    runEventLoopFor(1000);
    EXPECT_EQ(Writes, ecu.eepromWrites() - before) << "written after the end";
}

TEST_F(EepromCommands, RefusedLinesAreListedInTheSummaryAndNeedTheUsersOk)
{
    const wxString file =
        temp.write("a.quorcfg2", "# ConfigVersion: 2.0\n\nconfig@version=07\nconfig@nothing=01\n");
    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes);
        summaries.ok = yes;
        summaries.asked.clear();
        const int entries = ecu.triggerFrameEntries();
        EXPECT_EQ(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, file), yes);
        ASSERT_TRUE(done());
        // One question names what is written and what is refused.
        EXPECT_EQ(
            summaries.asked,
            std::vector<wxString>{"Upload QuorCfg2: QuorCfg2 upload summary:\n\n1 value(s) of a.quorcfg2 "
                                  "will be written into the ECU's EEPROM; the ECU keeps its own values in "
                                  "the rest:\n    config@version\n\nThese lines of the file cannot be "
                                  "applied; the ECU keeps its own values there:\nline 4 of a.quorcfg2: "
                                  "config@nothing not found\n\nOK: upload the file. Cancel: send nothing "
                                  "to the ECU."});
        EXPECT_EQ(ecu.triggerFrameEntries(), entries + (yes ? 1 : 0));
        EXPECT_EQ(ecu.eeprom()[0], yes ? 0x07 : pattern()[0]);
    }
    // A file of no variable at all is refused before anything is sent.
    const wxString empty = temp.write("b.quorcfg2", "# ConfigVersion: 2.0\n\nconfig@nothing=01\n");
    EXPECT_FALSE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, empty));
    ASSERT_FALSE(presenter.boxes.empty());
    EXPECT_TRUE(presenter.boxes.back().StartsWith("Error: This file does not seem a valid quorcfg"));
    EXPECT_TRUE(presenter.boxes.back().Contains("line 3 of b.quorcfg2: config@nothing not found"));
}

// A line of no name=value shape is told with its file and line before anything is sent: in the question
// when other lines can be uploaded, in the error box when no line can; it was passed over without a word.
TEST_F(EepromCommands, LinesOfNoShapeAreToldWithTheirFileAndLine)
{
    struct Case
    {
        const char* line;
        const char* told;
    };
    const Case cases[] = {
        {"config@ign@a=", "line 3 of a.quorcfg2: no value for config@ign@a\n"},
        {"=1e", "line 3 of a.quorcfg2: \"=1e\" names no variable before its \"=\"\n"},
        {"config@ign@a 1e", "line 3 of a.quorcfg2: \"config@ign@a 1e\" is no name=value line\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        summaries.ok = false;
        summaries.asked.clear();
        const wxString file = temp.write("a.quorcfg2", "# ConfigVersion: 2.0\n\n" + std::string(c.line) +
                                                           "\nconfig@version=07\n");
        const int entries = ecu.triggerFrameEntries();
        EXPECT_FALSE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, file));
        ASSERT_TRUE(done());
        ASSERT_EQ(summaries.asked.size(), 1u);
        EXPECT_TRUE(summaries.asked[0].Contains("the ECU keeps its own values there:\n" + wxString(c.told)))
            << summaries.asked[0];
        EXPECT_EQ(ecu.triggerFrameEntries(), entries);

        // The same line alone: the box of a file that cannot be uploaded names it.
        presenter.boxes.clear();
        const wxString alone =
            temp.write("b.quorcfg2", "# ConfigVersion: 2.0\n\n" + std::string(c.line) + "\n");
        EXPECT_FALSE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, alone));
        ASSERT_EQ(presenter.boxes.size(), 1u);
        EXPECT_TRUE(presenter.boxes[0].StartsWith("Error: This file does not seem a valid quorcfg"));
        wxString inB = c.told;
        inB.Replace("a.quorcfg2", "b.quorcfg2");
        EXPECT_TRUE(presenter.boxes[0].Contains(inB)) << presenter.boxes[0];
        EXPECT_EQ(ecu.eeprom(), pattern());
    }
}

// A file of more values than a box lists at a glance: the summary names every one it writes, in its list
// that scrolls, and so does the box at the upload's end. Each named the first 20 and ended "... and 13
// more", which no window showed.
TEST_F(EepromCommands, TheSummaryAndTheEndBoxNameEveryValueTheUploadWrites)
{
    // The test firmware with twelve calibration records: 33 values.
    const wxString from = wxString(QUOR_PROJECTS_DATA) + "/teszt/7.1.2/";
    std::string header = TempDir::read(from + "global.h");
    const std::string two = "extern struct cal_t cal[2];";
    ASSERT_NE(header.find(two), std::string::npos);
    header.replace(header.find(two), two.size(), "extern struct cal_t cal[12];");
    temp.write("program/teszt/7.1.3/global.h", header);
    temp.write("program/teszt/7.1.3/quor.map", TempDir::read(from + "quor.map"));
    temp.write("program/teszt/7.1.3/my_make", TempDir::read(from + "my_make"));
    DirHelper::SetPath(DH_PROGRAM, temp.file("program"));
    info.setFirmwareVersion("7.1.3");
    ASSERT_TRUE(EepromConfigCommands::SaveEepromCfg(link.get(), &info));
    ASSERT_TRUE(done());
    const wxArrayString configs = files("*.quorcfg2");
    ASSERT_EQ(configs.size(), 1u);
    QuorCfg2Loader saved(configs[0], EepromLayout::FirmwareFolder("7.1.3"), false);
    ASSERT_TRUE(saved.load());
    const wxArrayString& names = saved.appliedNames();
    ASSERT_EQ(names.size(), 33u);

    summaries.ok = false;
    EXPECT_FALSE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, configs[0]));
    ASSERT_EQ(summaries.asked.size(), 1u);
    const wxString& asked = summaries.asked[0];
    EXPECT_TRUE(asked.Contains("\n33 value(s) of ")) << asked;
    for (const wxString& name : names)
        EXPECT_TRUE(asked.Contains("\n    " + name + "\n")) << name << " not named in:\n" << asked;
    EXPECT_FALSE(asked.Contains("more")) << asked;
    EXPECT_EQ(ecu.eeprom(), pattern()) << "a write reached the ECU";

    // Uploaded, its end box names every one it wrote: it named the first 20 and "... and 13 more".
    summaries.ok = true;
    presenter.infos.clear();
    ASSERT_TRUE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, configs[0]));
    ASSERT_TRUE(done());
    ASSERT_EQ(presenter.infos.size(), 1u);
    const wxString& told = presenter.infos[0];
    EXPECT_TRUE(told.Contains("QuorCfg2 has been uploaded: 33 value(s) of ")) << told;
    for (const wxString& name : names)
        EXPECT_TRUE(told.Contains("\n    " + name + "\n")) << name << " not named in:\n" << told;
    EXPECT_FALSE(told.Contains("more")) << told;
    EXPECT_TRUE(told.EndsWith("The ECU keeps its own values in the rest.")) << told;
}

TEST_F(EepromCommands, MissingFirmwareFilesAndASilentEcuAreReported)
{
    FirmwareInfo other = info;
    other.setFirmwareVersion("9.9.9");
    EXPECT_FALSE(EepromConfigCommands::SaveEepromCfg(link.get(), &other));
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_TRUE(presenter.boxes[0].Contains("global.h,my_make,quor.map")) << presenter.boxes[0];
    EXPECT_TRUE(files("*.quorcfg2").empty());

    presenter.boxes.clear();
    ecu.faults().silent = true;
    ASSERT_TRUE(EepromConfigCommands::SaveEepromCfg(link.get(), &info));
    ASSERT_TRUE(done());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_TRUE(presenter.boxes[0].StartsWith(
        "Error: Dev > Save EEPROM cfg was not finished: the ECU did not answer"))
        << presenter.boxes[0];
    EXPECT_TRUE(files("*.quorcfg2").empty());
    EXPECT_EQ(link->resumes, 1);
}

namespace {
QuorCfg2UploadProgressDlg* shownUploadWindow()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<QuorCfg2UploadProgressDlg*>(top); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}
} // namespace

// The upload offers Abort (and its close box and Escape with it) while it has written nothing: stopped then,
// it writes nothing, switches the ECU back and says so. Once its write has begun Abort is greyed, a close
// says that the work goes on, and the upload runs to its end: a configuration cut between its writes would
// leave the ECU partly written.
TEST_F(EepromCommands, AnUploadStopsWhileItHasWrittenNothingAndRunsToItsEndOnceItWrites)
{
    const wxString file = temp.write("a.quorcfg2", "# ConfigVersion: 2.0\n\nconfig@version=07\n");
    const wxString stopped = EepromTriggerFrameController::StoppedText;
    for (const bool beforeTheWrite : {true, false})
    {
        SCOPED_TRACE(beforeTheWrite ? "closed before the write" : "closed in the write");
        presenter.boxes.clear();
        presenter.infos.clear();
        ecu.setEeprom(pattern());
        const size_t starts = link->starts.size();
        // Nothing leaves the ECU until the close is in: the upload cannot have read, nor written, before.
        ecu.faults().frozen = beforeTheWrite;
        // In the write, the ECU answers its first chunk only once the writer has given up on it and writes
        // again: the upload stays in its write past the writer's patience, however late the window's loop
        // comes to the write's start, and then runs to its end.
        ecu.faults().holdEepromWriteAnswer = beforeTheWrite ? 0 : 1;
        ASSERT_TRUE(EepromConfigCommands::UploadQuorCfg2(link.get(), &info, file));
        wxWeakRef<QuorCfg2UploadProgressDlg> dialog(shownUploadWindow());
        ASSERT_TRUE(dialog);
        if (beforeTheWrite)
        {
            EXPECT_TRUE(dialog->GetAbortButton()->IsEnabled()) << "nothing is written yet: Abort is offered";
            dialog->Close();
            EXPECT_FALSE(dialog->GetAbortButton()->IsEnabled()) << "a stop is asked once";
            EXPECT_EQ(dialog->GetMessageLabel()->GetLabel(0), QuorCfg2UploadProgressDlg::StoppingText());
            wxWindow* message = dialog->GetMessageLabel()->W();
            message->InvalidateBestSize();
            EXPECT_GE(message->GetSize().x, message->GetBestSize().x) << "the message is cut";
            const wxRect inside(dialog->GetClientAreaOrigin() + dialog->GetScreenPosition(),
                                dialog->GetClientSize());
            EXPECT_TRUE(inside.Contains(message->GetScreenRect()))
                << "the message runs out of the window: " << message->GetScreenRect().GetRight() << " of "
                << inside.GetRight();
            EXPECT_TRUE(dialog->IsShown()) << "the window stays until the ECU is switched back";
            ecu.faults().frozen = false;
        }
        else
        {
            ASSERT_TRUE(runEventLoopUntil(
                [&] { return !dialog->GetAbortButton()->IsEnabled() || !EepromConfigCommands::Busy(); },
                60000));
            ASSERT_TRUE(EepromConfigCommands::Busy()) << "the upload ended before its window greyed Abort";
            dialog->Close();
            EXPECT_EQ(dialog->GetCloseRefusedNote(), bcProgressDialog::CloseRefusedText());
            EXPECT_TRUE(dialog->IsShown());
        }
        ASSERT_TRUE(done());
        EXPECT_TRUE(presenter.boxes.empty()) << presenter.boxes.front();
        EXPECT_FALSE(dialog && dialog->IsShown());
        std::vector<unsigned char> expected = pattern();
        if (!beforeTheWrite)
            expected[0] = 0x07;
        EXPECT_EQ(ecu.eeprom(), expected);
        EXPECT_EQ(presenter.infos,
                  beforeTheWrite
                      ? std::vector<wxString>{"QuorCfg2 upload: " + stopped}
                      : std::vector<wxString>{"QuorCfg2 upload: QuorCfg2 has been uploaded: 1 value(s) of "
                                              "a.quorcfg2 were written into the ECU's EEPROM:\n    "
                                              "config@version\nThe ECU keeps its own values in the rest."});
        EXPECT_EQ(ecu.mode(), SimK7Ecu::MEGATUNE);
        EXPECT_EQ(link->starts.size(), starts + 1) << "the device controller starts anew after the upload";
    }
}
