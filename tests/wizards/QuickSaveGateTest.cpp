// The configuration save ahead of the flash, over the simulated k7 ECU's Man-mode dump on a pty: a saved
// configuration lets the upload start without a question; a dump that stalls ends the save Failed, and
// then only the user's explicit yes flashes.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcStateWizardDialog.h"
#include "common/DirHelper.h"
#include "firmware/config/FirmwareConfigItem.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"
#include "tests/wizards/QuickTestSupport.h"
#include "wizard/core/StateWizardDescHelper.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <gtest/gtest.h>

namespace {
/// Stands for the settings step: hands on the firmware the test chose, at once.
class QuickChosenFirmwarePage : public StateWizardPageBase
{
public:
    // The parent is passed twice, as the window and as the wizard. The cast yields null for a
    // parent that is not a StateWizardBase, so this page belongs only inside a wizard.
    QuickChosenFirmwarePage(wxWindow* parent, const wxString& hex)
        : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent))
    {
        m_item.m_type = "firmware";
        m_item.m_name = "Hex file";
        m_item.m_value = hex;
        m_item.m_version = quickImageVersion;
        m_items.Add(&m_item);
    }
    // Ends its own step while being entered, so the wizard goes on to the upload with no user
    // input. The firmware travels in the step's result under "fwconfigarray", which has to be
    // filled in before EndStep receives the result.
    StateWizardStepResult OnStepEnter(const StateWizardStepResult&) override
    {
        StateWizardStepResult result(3, "chosen");
        result.m_values["fwconfigarray"] << m_items;
        EndStep(result);
        return result;
    }
    StateWizardStepResult OnStepLeave() override { return StateWizardStepResult(3); }
    StateWizardPageDesc GetDesc() const override { return StateWizardPageDesc("Chosen firmware"); }

private:
    FirmwareConfigItem m_item;
    FirmwareConfigItemArray m_items;
};

class QuickGateWizard : public bcStateWizardDialog
{
public:
    explicit QuickGateWizard(wxWindow* parent) : bcStateWizardDialog(parent, "Quick firmware upgrade")
    {
        m_stateDescs = StateWizardDescHelper::GetDefaultStates();
    }
};

// Makes distinct dump lines by numbering them: prefix "d" with count 4 gives "d0=01 02" up to
// "d3=01 02".
std::vector<std::string> quickGateLines(const char* prefix, int count)
{
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(std::string(prefix) + std::to_string(i) + "=01 02");
    return lines;
}
} // namespace

TEST(QuickSaveGate, ASavedConfigurationOpensTheFlashAStalledSaveNeedsTheUsersYes)
{
    struct Case
    {
        const char* name;
        // Number of dump lines after which the simulated ECU stalls; -1 stands for no stall. With
        // 3, the dump breaks off inside the seven lines set up below.
        int stallAfter;
        // Given back by the asker. In the first row it is wxNO although a flash is expected, so an
        // unwanted question would also stop that upload.
        int answer;
        // Expected end state of the save step: 3 when the configuration was saved, 6 when the save
        // failed.
        int saveState;
        bool asked;
        bool flashed;
    };
    const Case cases[] = {
        {"dump saved", -1, wxNO, 3, false, true},
        {"dump stalls, the user keeps the default", 3, wxNO, 6, true, false},
        {"dump stalls, the user says yes", 3, wxYES, 6, true, true},
    };
    BitmapCanvasSystemSettings::Init(-1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DirHelper::Scope dirs;
        TempDir dir;
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        // Pages are 256 bytes, so 4 and 5 cover the addresses 0x400 to 0x5FF of the hex file.
        const std::vector<unsigned> pages = {4, 5};
        const wxString hex = dir.write("quor.hex", quickHexText(pages));
        // Declared ahead of the ECU, which is given its address, so that it is destroyed after it.
        // Both are new in each case, so pages written in one row cannot count in the next.
        SimBootloader boot(SimBootloader::Options{});
        SimK7Ecu ecu;
        ecu.setBaudRate(115200);
        ecu.setMode(SimK7Ecu::MAN);
        ecu.setBootloader(&boot);
        ecu.setConfigDump(quickGateLines("d", 4), quickGateLines("t", 3));
        ecu.faults().dumpStallAfter = c.stallAfter;
        ASSERT_TRUE(ecu.startPty());
        // The slave path is asked for only after startPty() has succeeded. The controller starts
        // in Man mode to match the mode set on the ECU.
        QuickEcuController device(ecu.slavePath(), ECUInfo::MODE_MAN);
        // On resume the controller takes over the mode the simulated ECU is really in, since a
        // flash moves it between firmware and bootloader. Every mode other than BOOT and MAN is
        // reported as MEGATUNE.
        device.onResume = [&] {
            const SimK7Ecu::Mode mode = ecu.mode();
            device.SetDeviceMode(mode == SimK7Ecu::BOOT  ? ECUInfo::MODE_BOOT
                                 : mode == SimK7Ecu::MAN ? ECUInfo::MODE_MAN
                                                         : ECUInfo::MODE_MEGATUNE);
        };
        QuickDeviceSource source(ECUInfo::DEVICE_K7, ECUInfo::MODE_MAN);
        std::vector<wxString> boxes;
        // Both directors' notices are collected in one list instead of being shown, and the
        // previous notifiers are kept to be put back at the end of the case.
        auto previousBoxes =
            FirmwareDirector::SetNotifier([&](const wxString& text, const wxString& caption, long) {
                boxes.push_back(caption + ": " + text);
            });
        auto previousCfgBoxes =
            ConfigDownloadDirector::SetNotifier([&](const wxString& text, const wxString& caption, long) {
                boxes.push_back(caption + ": " + text);
            });
        int questions = 0;
        QuickFirmwareUpgradeDialog::SetAsker([&](const wxString&, const wxString&, long) {
            // The menu hung in its dump; by the time the user answers, the ECU listens again.
            ecu.faults().silent = false;
            ++questions;
            return c.answer;
        });
        {
            // The directors live in this inner block, so they are gone before the notifiers are
            // restored, and the controller they point to outlives them.
            wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main window");
            FirmwareDirector firmwareDirector(frame, &device);
            ConfigDownloadDirector configDirector(frame, &device);
            auto* wizard = new QuickGateWizard(frame);
            auto* save = new QFU_FwConfigDownload(wizard, &source, nullptr, &configDirector);
            wizard->AddPage(save);
            // The order of the AddPage calls fixes the indexes used with GetSummary below: 0 is
            // the save, 1 this page, 2 the upload and 3 the verification.
            wizard->AddPage(new QuickChosenFirmwarePage(wizard, hex));
            wizard->AddPage(new QFU_FirmwareUpload(wizard, &firmwareDirector));
            wizard->AddPage(new QFU_FirmwareVerify(wizard, &firmwareDirector));
            wizard->Start();
            wizard->Show();

            ASSERT_TRUE(runEventLoopUntil([&] { return wizard->IsFinished(); }, 120000));
            EXPECT_EQ(wizard->GetSummary("QFU_FwConfigDownload").m_state, c.saveState)
                << wizard->GetSummary("QFU_FwConfigDownload").m_message;
            EXPECT_EQ(questions, c.asked ? 1 : 0);
            const wxVariantHash& values = wizard->GetSummary("QFU_FwConfigDownload").m_values;
            // The file name is published only by a successful save; after a failed one the key
            // must be absent, not merely empty.
            EXPECT_EQ(values.find("saved_quorcfg_file") != values.end(), c.saveState == 3);
            if (c.saveState == 3)
            {
                // Four "d" lines and three "t" lines make 7, so the whole dump was counted.
                EXPECT_EQ(save->GetLineCount(), 7);
                const wxString file = values.find("saved_quorcfg_file")->second.GetString();
                EXPECT_TRUE(wxFileName::IsFileReadable(file)) << file;
            }
            // Judged apart from the save's state: in the third row the save ends with 6 and the
            // upload still has to run, because the user said yes.
            if (c.flashed)
            {
                EXPECT_EQ(wizard->GetSummary(2).m_state, 3) << wizard->GetSummary(2).m_message;
                EXPECT_EQ(wizard->GetSummary(3).m_state, 3) << wizard->GetSummary(3).m_message;
                // Compares the whole list, so a page missing, a page too many or another order
                // fails.
                EXPECT_EQ(boot.writtenPages(), pages);
            }
            else
            {
                EXPECT_EQ(wizard->GetSummary(2).m_state, 6);
                EXPECT_TRUE(boot.writtenPages().empty());
            }
            // The director's boxes stayed shut: the wizard speaks for them.
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            // Destroy() on a top-level window only queues it for deletion, which happens in idle
            // processing. The wait until the wizard has left wxTopLevelWindows keeps its pages
            // from outliving the directors they point to.
            wizard->Destroy();
            frame->Destroy();
            wxTheApp->ProcessIdle();
            runEventLoopUntil([&] { return wxTopLevelWindows.Find(wizard) == nullptr; }, 20000);
            device.idle();
        }
        // The asker captures this iteration's locals by reference, so it must be removed before
        // they go out of scope; the same holds for the two notifiers, which write to boxes.
        QuickFirmwareUpgradeDialog::SetAsker(nullptr);
        ConfigDownloadDirector::SetNotifier(previousCfgBoxes);
        FirmwareDirector::SetNotifier(previousBoxes);
    }
}
