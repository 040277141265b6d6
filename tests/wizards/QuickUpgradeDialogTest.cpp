// The quick firmware upgrade dialog under a real display: its steps follow the device, nothing is
// flashed without a saved configuration unless the user says so, a run over the simulated k7 ECU uploads
// and verifies the firmware of the store, and the finished caption never claims a success it did not have.
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "canvas/bcStateListView.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/wizards/QuickTestSupport.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

#include <optional>

namespace {
/// Answers the firmware windows' questions without a screen.
class QuickSilentPrompter : public FirmwareUiPrompter
{
public:
    /// The summary that asks before values the file does not give, kept as its box was, answered OK.
    bool askOkCancel(const wxString& text, const wxString& caption) override
    {
        messageBox(text, caption, BOX_PLAIN);
        return true;
    }
    void messageBox(const wxString&, const wxString&, BoxStyle) override {}
    void userLogMessage(const wxString& key, const StringHash&) override { logged.push_back(key); }
    void userLogHtml(const wxString&) override {}
    void headerNotFound(const wxString&) override {}
    std::vector<wxString> logged;
};

class QuickUpgradeDialog : public ::testing::Test
{
protected:
    QuickUpgradeDialog() : frame(new wxFrame(nullptr, wxID_ANY, "main window"))
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_PROJECTS, root.path() + "/projects");
        DirHelper::SetPath(DH_PROGRAM, root.path() + "/program");
        DirHelper::SetPath(DH_WEBCACHE, root.path() + "/cache");
        DirHelper::SetPath(DH_WORKDIR, root.path() + "/work");
        for (const char* folder : {"/projects/firmware_1.2.31", "/program", "/cache/fw", "/work"})
            wxFileName::Mkdir(root.path() + folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        answers.emplace(prompter, boxes);
    }
    ~QuickUpgradeDialog() override
    {
        if (dialog && wxTopLevelWindows.Find(dialog))
            dialog->Destroy();
        frame->Destroy();
        wxTheApp->ProcessIdle();
        QuickFirmwareUpgradeDialog::SetAsker(nullptr);
        answers.reset();
    }

    wxString caption() const { return dialog->GetCaptionLabel()->GetLabel(0); }
    int stateOf(const wxString& className) { return dialog->GetSummary(className).m_state; }
    /// Waits until the step `index` is shown.
    bool reach(int index)
    {
        return runEventLoopUntil([&] { return dialog->GetSelectedPageIdx() == index; }, 120000);
    }

    QuickSilentPrompter prompter;
    DirHelper::Scope dirs;
    TempDir root;
    wxFrame* frame;
    QuickFirmwareUpgradeDialog* dialog = nullptr;
    std::vector<wxString> boxes;
    std::optional<QuickWizardAnswers> answers;
};
} // namespace

TEST_F(QuickUpgradeDialog, AK7EcuGetsSevenStepsWithThePatchCheckFirstAnyOtherDeviceSix)
{
    struct Case
    {
        int device;
        std::vector<wxString> steps;
    };
    const std::vector<Case> cases = {
        {ECUInfo::DEVICE_K7,
         {"Fw patch check", "Web check", "Config download", "Select firmware", "Firmware upload",
          "Firmware verify", "Config upload"}},
        {ECUInfo::DEVICE_ZELTA,
         {"Web check", "Config download", "Select firmware", "Firmware upload", "Firmware verify",
          "Config upload"}},
        {-1,
         {"Web check", "Config download", "Select firmware", "Firmware upload", "Firmware verify",
          "Config upload"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.device);
        QuickDeviceSource source(c.device);
        QuickEventSource events;
        QFU_Desc desc;
        desc.m_controller = &source;
        desc.m_eventDispatcher = &events;
        dialog = new QuickFirmwareUpgradeDialog(frame, desc);
        ASSERT_EQ(dialog->GetPageCount(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(dialog->GetPage(unsigned(i))->GetDesc().GetListText(), c.steps[i]);
        EXPECT_EQ(dialog->GetStateListView()->GetCount(), c.steps.size());
        // The configuration upload listens to the device controller from the start, and only as long as it
        // lives.
        EXPECT_EQ(events.count(), 1u);
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        runEventLoopUntil([&] { return events.count() == 0; }, 20000);
        EXPECT_EQ(events.count(), 0u);
        dialog = nullptr;
    }
}

TEST_F(QuickUpgradeDialog, WithoutASavedConfigurationOnlyTheUsersYesFlashes)
{
    const std::vector<unsigned> pages = {4, 5, 6};
    root.write("projects/firmware_1.2.31/quor.hex", quickHexText(pages));
    wxFileName::Mkdir(root.path() + "/program/matfactor", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    root.write("program/matfactor/airXfactor_2252_256_Celsius.air", quickFilledHex(2, 0x77));
    for (bool yes : {false, true})
    {
        SCOPED_TRACE(yes ? "the user says yes" : "the user keeps the default no");
        SimBootloader boot(SimBootloader::Options{});
        SimK7Ecu ecu;
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MEGATUNE);
        ecu.setBootloader(&boot);
        ASSERT_TRUE(ecu.startPty());
        QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE);
        device.onResume = [&] {
            device.SetDeviceMode(ecu.mode() == SimK7Ecu::BOOT ? ECUInfo::MODE_BOOT : ECUInfo::MODE_MEGATUNE);
        };
        // The flash carries the air patch that the program knows.
        boot.setPage(2, std::vector<unsigned char>(256, 0x77));
        // A k7 ECU in boot mode whose firmware is unknown: its configuration can neither be saved from
        // memory nor read from it.
        QuickDeviceSource source(ECUInfo::DEVICE_K7, ECUInfo::MODE_BOOT);
        QuickEventSource events;
        FirmwareDirector firmwareDirector(frame, &device);
        ConfigDownloadDirector configDirector(frame, &device);
        QFU_Desc desc;
        desc.m_controller = &source;
        desc.m_eventDispatcher = &events;
        desc.m_firmwareDirector = &firmwareDirector;
        desc.m_configDownloadDirector = &configDirector;
        std::vector<wxString> questions;
        QuickFirmwareUpgradeDialog::SetAsker([&](const wxString& message, const wxString&, long style) {
            questions.push_back(message);
            EXPECT_TRUE(style & wxNO_DEFAULT);
            return yes ? wxYES : wxNO;
        });
        dialog = new QuickFirmwareUpgradeDialog(frame, desc);
        dialog->Start();
        dialog->Show();

        // The patch check over the line, the web check without a service, the configuration refused.
        ASSERT_TRUE(reach(3));
        EXPECT_EQ(stateOf("QFU_PatchFilesCheck"), 3) << dialog->GetSummary("QFU_PatchFilesCheck").m_message;
        EXPECT_EQ(dialog->GetSummary("QFU_PatchFilesCheck").m_message,
                  "Air Patch: " + wxString::FromUTF8("C\xC2\xB0") + ", NTC, RRef = 2252, ARef = 256");
        EXPECT_EQ(stateOf("QFU_WebCheckPage"), 4);
        EXPECT_EQ(stateOf("QFU_FwConfigDownload"), 6);
        EXPECT_EQ(dialog->GetSummary("QFU_FwConfigDownload").m_message, "Firmware version is not available!");
        auto* settings = dynamic_cast<QFU_FirmwareUploadSettings*>(dialog->GetPage(3));
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetPanel()->versionCombo()->GetValue(), "1.2.31");

        dialog->StepNext(StateWizardStepResult(-1));
        if (!yes)
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return dialog->IsFinished(); }, 60000));
            EXPECT_EQ(questions.size(), 1u);
            EXPECT_TRUE(questions.front().Contains("Flash without a saved configuration?"));
            EXPECT_TRUE(boot.writtenPages().empty());
            EXPECT_EQ(caption(), "Firmware upgrade: Failed");
            EXPECT_EQ(dialog->GetSummary(4).m_state, 6);
        }
        else
        {
            // Uploaded and verified; the ECU comes back and the step finds nothing to write back.
            ASSERT_TRUE(reach(6));
            EXPECT_EQ(dialog->GetSummary(4).m_state, 3) << dialog->GetSummary(4).m_message;
            EXPECT_EQ(dialog->GetSummary(5).m_state, 3) << dialog->GetSummary(5).m_message;
            std::vector<unsigned> written = boot.writtenPages();
            for (unsigned page : pages)
                EXPECT_NE(std::find(written.begin(), written.end(), page), written.end()) << page;
            for (unsigned page : pages)
                EXPECT_EQ(boot.page(page), quickPageBytes(page));
            QuorDeviceControllerEvent connected(QDC_EVENT_DEVICE_CONNECTED);
            events.send(connected);
            ASSERT_TRUE(runEventLoopUntil([&] { return dialog->IsFinished(); }, 60000));
            EXPECT_EQ(dialog->GetSummary(6).m_state, 6);
            EXPECT_EQ(dialog->GetSummary(6).m_message, "No saved configuration: nothing was uploaded.");
            EXPECT_EQ(caption(), "Firmware upgrade: Failed");
        }
        dialog->Destroy();
        wxTheApp->ProcessIdle();
        runEventLoopUntil([&] { return events.count() == 0; }, 20000);
        dialog = nullptr;
        // Once the dialog is gone, the director's boxes are back for the main window's later uploads.
        EXPECT_TRUE(firmwareDirector.m_showDialogs);
        EXPECT_TRUE(configDirector.m_showMessages);
        device.idle();
    }
}

TEST_F(QuickUpgradeDialog, TheConfigurationUploadCountsOnlyAConnectWhileItWaitsAndWaitsWithABound)
{
    QuickEventSource events;
    auto* wizard = new bcStateWizardDialog(frame, "Quick firmware upgrade");
    auto* page = new QFU_FwConfigUpload(wizard, nullptr, &events);
    page->setReconnectBound(300);
    wizard->AddPage(page);
    // A connect of an earlier step (the patch check's return from boot mode) starts nothing.
    QuorDeviceControllerEvent early(QDC_EVENT_DEVICE_CONNECTED);
    events.send(early);
    runEventLoopFor(100);
    EXPECT_FALSE(page->IsUploading());
    wizard->Start();
    ASSERT_TRUE(runEventLoopUntil([&] { return wizard->IsFinished(); }, 60000));
    EXPECT_EQ(wizard->GetSummary(0).m_state, 6);
    EXPECT_TRUE(wizard->GetSummary(0).m_message.StartsWith("ECU did not reconnect"));
    // A connect after the end starts nothing either.
    QuorDeviceControllerEvent late(QDC_EVENT_DEVICE_RECONNECTED);
    events.send(late);
    runEventLoopFor(100);
    EXPECT_FALSE(page->IsUploading());
    wizard->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(runEventLoopUntil([&] { return events.count() == 0; }, 20000));
}

// The patch check's step says what ended it, in one line that the screen draws and a screen reader reads
// alike: an ECU that answers nothing did not answer in time, a bootloader that stops answering in the check
// did not either (what it was asked for and how long nothing came), and one whose cable is pulled while its
// bootloader holds an answer is gone.
TEST_F(QuickUpgradeDialog, APatchCheckTheLinkEndsSaysWhetherTheEcuDidNotAnswerOrWasLost)
{
    enum Fault
    {
        ECU_SILENT,
        BOOTLOADER_SILENT,
        CABLE_PULLED
    };
    const struct
    {
        const char* name;
        Fault fault;
        const char* said; ///< the whole line, or its start when `saysMore`
        bool saysMore;
    } rows[] = {
        {"an ECU that answers nothing", ECU_SILENT,
         "Firmware patch check stopped: the ECU did not answer in time. Could not obtain patches.", false},
        {"the bootloader silent in the check", BOOTLOADER_SILENT,
         "Firmware patch check stopped: the ECU did not answer in time (nothing came for ", true},
        {"the cable pulled in the check", CABLE_PULLED, "Device disconnected. Could not obtain patches.",
         false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SimBootloader boot(SimBootloader::Options{});
        SimK7Ecu ecu;
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MEGATUNE);
        ecu.setBootloader(&boot);
        ASSERT_TRUE(ecu.startPty());
        // The link's failures reach the director as the main window hands them on.
        FirmwareDirector* target = nullptr;
        wxEvtHandler link;
        link.Bind(wxEVT_COMMUNICATION, [&target](CommunicationEvent& event) {
            if (target)
                target->onCommunicationEvent(event);
        });
        QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MEGATUNE, &link);
        FirmwareDirector director(frame, &device);
        target = &director;
        auto* wizard = new bcStateWizardDialog(frame, "Quick firmware upgrade");
        auto* page = new QFU_PatchFilesCheck(wizard, &director);
        page->setLinkBound(300);
        wizard->AddPage(page);
        if (row.fault == ECU_SILENT)
            ecu.faults().silent = true;
        else
            boot.setSilentFrom("A");
        wizard->Start();
        if (row.fault == CABLE_PULLED)
        {
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    for (const std::string& command : boot.commands())
                        if (command.rfind("A", 0) == 0)
                            return true;
                    return wizard->IsFinished();
                },
                60000));
            ecu.pullCable();
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return wizard->IsFinished(); }, 120000));
        wxStaticText* status = page->GetStatusText();
        // Wrapped at its spaces: every line within the text's width, the text within the page.
        const wxArrayString lines = wxSplit(status->GetLabel(), '\n', '\0');
        for (const wxString& line : lines)
            EXPECT_LE(status->GetTextExtent(line).x, status->GetSize().x) << "cut on the screen: " << line;
        EXPECT_TRUE(wxRect(page->GetClientSize()).Contains(status->GetRect()))
            << "the text's " << status->GetRect().GetHeight() << " px tall lines outside the page's "
            << page->GetClientSize().y;
        EXPECT_GE(status->GetSize().y, int(lines.size()) * status->GetCharHeight()) << "a line not drawn";
        wxString label = status->GetLabel();
        label.Replace("\n", " ");
        if (row.saysMore)
        {
            EXPECT_TRUE(label.StartsWith(row.said)) << label;
            EXPECT_TRUE(
                label.EndsWith("after it was asked for the address of page 1). Could not obtain patches."))
                << label;
        }
        else
        {
            EXPECT_EQ(label, row.said);
        }
        const wxString summary = wizard->GetSummary(0).m_message;
        EXPECT_TRUE(summary.StartsWith("patches unknown\n" + label)) << summary;
        target = nullptr;
        wizard->Destroy();
        wxTheApp->ProcessIdle();
        device.idle();
    }
}

TEST(QuickUpgradeTexts, PatchLinesAndTheNewestPackage)
{
    const wxString c = wxString::FromUTF8("C\xC2\xB0"), f = wxString::FromUTF8("F\xC2\xB0");
    const std::vector<std::pair<wxString, wxString>> patches = {
        {"airXfactor_2252_256_Celsius", "Air Patch: " + c + ", NTC, RRef = 2252, ARef = 256"},
        {"cltfactor_2252_256", "Coolant Patch: " + f + ", NTC, RRef = 2252, ARef = 256"},
        {"cltfactor_2252", ""},
    };
    for (const auto& p : patches)
        EXPECT_EQ(QFU_PatchFilesCheck::PatchLine(p.first), p.second) << p.first;

    struct Case
    {
        wxArrayString names;
        const char* prefix;
        const char* best;
    };
    auto list = [](std::initializer_list<const char*> names) {
        wxArrayString out;
        for (const char* name : names)
            out.Add(name);
        return out;
    };
    const std::vector<Case> cases = {
        {list({"k7_firmware_1.2.9.zip", "k7_firmware_1.2.31.zip", "k7_firmware_1.1.99.zip"}), "k7",
         "k7_firmware_1.2.31.zip"},
        {list({"k7_firmware_1.2.31.zip", "K7_firmware_1.3.0.zip", "x/k7_firmware_1.4.0.zip",
               "..\\k7_firmware_1.5.0.zip"}),
         "k7", "k7_firmware_1.2.31.zip"},
        {list({"zelta_firmware_1.0.5.zip", "k7_firmware_1.2.31.zip"}), "zelta", "zelta_firmware_1.0.5.zip"},
        {list({"k7_firmware_1.2.31.zip.part", "readme.txt"}), "k7", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QFU_WebCheckPage::BestPackage(c.names, c.prefix), c.best) << c.prefix;
}
