#include "projects/ui/EepromConfigCommands.h"

#include "canvas/bcLabel.h"
#include "canvas/bcWrapper.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/ConfigDownloader.h"
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "projects/EepromCfgSaver.h"
#include "projects/EepromTriggerFrameController.h"
#include "projects/QuorCfg2Loader.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <memory>

namespace {
/// The status bar's word on an upload that ended otherwise than written: its box tells why.
const char UploadFailed[] = "QuorCfg2 upload failed: see its box.";

/// The progress window of the EEPROM read of "Save EEPROM cfg": its bar moves by the percent read.
class EepromReadProgress : public EepromSaveProgressIF
{
public:
    EepromReadProgress()
        : m_dialog(new bcProgressDialog("Config download", "Config download in progress", 100,
                                        ModalQueue::OwnerFor(nullptr),
                                        wxPD_APP_MODAL | wxPD_AUTO_HIDE | bcPD_NO_FRAME, 200))
    {
        wxSafeYield(m_dialog);
        m_dialog->Show();
    }
    ~EepromReadProgress() override
    {
        // The other windows are given back at once, before the box that tells the end comes.
        m_dialog->Show(false);
        m_dialog->Destroy();
    }
    void update(int percent) override { m_dialog->Update(percent, wxString()); }

private:
    bcProgressDialog* m_dialog;
};

/// The progress window of Config Download: nobody knows the dump's length before its end, so the bar runs
/// from the start, the message counts the lines and the clock tells how long it has taken.
class ConfigDumpProgress : public ConfigSaveProgressIF
{
public:
    ConfigDumpProgress()
        : m_dialog(new bcProgressDialog("Download config in progress!", "Line:", 100,
                                        ModalQueue::OwnerFor(nullptr),
                                        wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH | wxPD_ELAPSED_TIME |
                                            wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME,
                                        BarWidth))
    {
        wxSafeYield(m_dialog);
        m_dialog->Show();
        m_dialog->Pulse();
    }
    ~ConfigDumpProgress() override
    {
        m_dialog->Show(false);
        m_dialog->Destroy();
    }
    void pulse(const wxString& message) override { m_dialog->Pulse(message); }

private:
    /// The window is as wide as its bar: a window manager's caption then holds the whole title.
    static constexpr int BarWidth = 320;
    bcProgressDialog* m_dialog;
};

/// The objects of the last transfer, kept until it has finished.
struct Running
{
    std::unique_ptr<EepromCfgSaverK7> saver;
    std::unique_ptr<EepromTriggerFrameController> upload;
    /// Weak: the window may be gone before the next transfer (a test's window cleanup, a closed main window).
    wxWeakRef<QuorCfg2UploadProgressDlg> dialog;

    bool busy() const { return (saver && !saver->isFinished()) || (upload && !upload->isFinished()); }
    void release()
    {
        // A click still on its way to the window must not reach the upload once it is gone.
        if (dialog)
            dialog->SetStopper(nullptr);
        saver.reset();
        upload.reset();
        if (dialog)
            dialog->Destroy();
        dialog.Release();
    }
};

Running& running()
{
    static Running* all = new Running;
    return *all;
}

/// The upload's summary, asked as every upload's is before anything is sent: the values the file writes into
/// the ECU's EEPROM and the lines it cannot apply (one each in `refused`). True on OK.
bool confirmUpload(const wxString& file, const QuorCfg2Loader& loader, const wxString& refused)
{
    const wxArrayString& names = loader.appliedNames();
    wxString text = "QuorCfg2 upload summary:\n\n";
    text << wxString::Format("%zu value(s) of ", names.size()) << wxFileName(file).GetFullName()
         << " will be written into the ECU's EEPROM; the ECU keeps its own values in the rest:\n";
    // Every one is named: the summary's list scrolls, and a value only counted among "... and N more" was
    // written unseen.
    for (const wxString& name : names)
        text << "    " << name << "\n";
    if (!refused.empty())
        text << "\nThese lines of the file cannot be applied; the ECU keeps its own values there:\n"
             << refused;
    return FirmwareUiPrompter::get().askUpload(text, "Upload QuorCfg2");
}

bool refuseWhileBusy()
{
    if (!running().busy())
    {
        running().release();
        return false;
    }
    ErrorPresenter::get().showError("Error", "An EEPROM transfer is still running.");
    return true;
}

wxString firmwareFolderOf(const FirmwareInfo* info)
{
    return info ? EepromLayout::FirmwareFolder(info->getFirmwareVersionText()) : wxString();
}
} // namespace

QuorCfg2UploadProgressDlg::QuorCfg2UploadProgressDlg()
    : bcProgressDialog("QuorCfg2 upload", "Upload in progress", 100, ModalQueue::OwnerFor(nullptr),
                       wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_SMOOTH,
                       200)
{
    Bind(wxEVT_GENERAL, &QuorCfg2UploadProgressDlg::OnGeneralEvent, this);
    m_end = std::make_unique<OperationEnd>(EepromConfigCommands::UploadName);
    m_end->onEnd([this] {
        Update(100, wxString());
        // The bound passed: what the upload still runs on the link is given back.
        if (m_giveUp)
        {
            SetStopper(nullptr);
            m_giveUp();
        }
    });
    m_end->whenSilent(
        [](wxString&, wxString& kept) { kept = "the ECU's EEPROM may hold part of the file's values"; });
    m_end->heard();
}

QuorCfg2UploadProgressDlg::~QuorCfg2UploadProgressDlg() = default;

void QuorCfg2UploadProgressDlg::EndShort(const wxString& why, const wxString& kept)
{
    FirmwareUiPrompter::get().tellInStatusBar(UploadFailed);
    // Told through the end's box only, which also writes the user's log line.
    m_end->onEnd([this] { Update(100, wxString()); });
    m_end->notFinished(why, kept);
}

void QuorCfg2UploadProgressDlg::OnButton(wxCommandEvent& event)
{
    if (event.GetId() != ID_ABORT)
    {
        bcProgressDialog::OnButton(event);
        return;
    }
    // The window stays until the upload has ended: the stop comes once the step under way is whole, and
    // the ECU is switched back first.
    DisableAbortButton();
    if (!m_stop || !m_stop())
        return;
    UpdateMessage(StoppingText());
    // The window is as wide as its bar: it grows to show the longer message whole.
    GetMessageLabel()->W()->InvalidateBestSize();
    if (wxSizer* sizer = GetSizer())
        sizer->SetSizeHints(this);
}

wxString QuorCfg2UploadProgressDlg::StoppingText()
{
    return "Stopping: nothing has been written\nto the ECU.";
}

wxString QuorCfg2UploadProgressDlg::TakenText(unsigned taken)
{
    if (taken == 0)
        return "The ECU answered none of the upload's writes rightly: its EEPROM holds what it held before, "
               "but "
               "for the first write, which it may have taken. Nothing more of the upload is sent.";
    return wxString::Format(
        "Of the %u bytes the upload writes into the ECU's EEPROM, the ECU answered the writes "
        "of the first %u: there its EEPROM holds the file's values, which it keeps without a "
        "burn. Past them it holds what it held before, but for the one write it did not "
        "answer rightly, which it may have taken. Nothing more of the upload is sent.",
        EepromTriggerFrameController::EepromBytes, taken);
}

void QuorCfg2UploadProgressDlg::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetInt() != EepromTriggerFrameController::Id())
    {
        event.Skip();
        return;
    }
    const wxString text = event.GetString();
    m_end->heard();
    // A write that ended early: the box says how far the ECU took it.
    const wxVariantHash values = event.GetValues();
    const auto taken = values.find(EepromTriggerFrameController::TakenKey);
    const wxString kept = taken == values.end() ? wxString("nothing was written")
                                                : TakenText(static_cast<unsigned>(taken->second.GetLong()));
    if (event.GetVariant().IsType("string") &&
        event.GetVariant().GetString() == EepromTriggerFrameController::WritingMark)
    {
        // A configuration cut between its writes would leave the ECU partly written: no more stopping.
        DisableAbortButton();
        Update(int(event.GetDouble()), wxString());
    }
    else if (text == EepromTriggerFrameController::NotRunText)
    {
        // The link has told the user which ECU answers: the window goes without a box of its own.
        m_end->finished();
        Update(100, wxString());
        ErrorPresenter::get().userLog(UL_ERROR, "QuorCfg2 upload not run: the ECU it was given for does not "
                                                "answer; nothing was written");
    }
    else if (text == EepromTriggerFrameController::StoppedText)
    {
        m_end->finished();
        Update(100, wxString());
        FirmwareUiPrompter::get().tellInStatusBar("QuorCfg2 upload stopped: nothing written.");
        ErrorPresenter::get().userLog(UL_WARNING, "QuorCfg2 upload stopped: nothing was written");
        ErrorPresenter::get().showInfo("QuorCfg2 upload", text);
    }
    else if (text == "Timed out")
        EndShort("the ECU did not answer in time (it may have been disconnected, or its firmware lacks this "
                 "kind of upload)",
                 kept);
    else if (text == TriggerFrameWriterEvent::responseCodeAsString(TriggerFrameWriterClient::LINK_LOST))
        EndShort(OperationEnd::linkLost(), kept);
    else if (text == EepromTriggerFrameController::AnotherEcuText)
        EndShort(text, kept);
    else if (text == EepromTriggerFrameController::UploadTimeoutText)
        EndShort("the ECU did not switch its mode for the upload (it may have been disconnected)", kept);
    else if (!text.empty())
    {
        // A write the ECU answered wrongly names the answer; any other step's text is its own reason.
        const bool answer = taken != values.end();
        EndShort(answer ? "the ECU answered a write wrongly (" + text + ")" : text, kept);
    }
    else
    {
        Update(int(event.GetDouble()), wxString());
        if (event.GetDouble() >= 100 && !m_endTold)
        {
            m_end->finished();
            // The end is told where the user looks, with what was written: the bar hides itself at its end,
            // and a line of the log alone left the upload's end unseen.
            m_endTold = true;
            // The end replaces what the status bar said before, a decline of an earlier upload too.
            FirmwareUiPrompter::get().tellInStatusBar("QuorCfg2 uploaded into the ECU's EEPROM.");
            ErrorPresenter::get().userLog(UL_OK, "QuorCfg2 has been uploaded");
            wxString text =
                wxString::Format("QuorCfg2 has been uploaded: %zu value(s) of ", m_written.size()) +
                wxFileName(m_file).GetFullName() + " were written into the ECU's EEPROM:\n";
            // Every value written is named: the box scrolls a list longer than the screen holds.
            for (const wxString& name : m_written)
                text << "    " << name << "\n";
            ErrorPresenter::get().showInfo("QuorCfg2 upload",
                                           text + "The ECU keeps its own values in the rest.");
        }
    }
}

void QuorCfg2UploadProgressDlg::SetWritten(const wxString& file, const wxArrayString& names)
{
    m_file = file;
    m_written = names;
}

void EepromConfigCommands::InstallProgressWindow()
{
    EepromCfgSaverBase::SetProgressMaker([] { return std::make_unique<EepromReadProgress>(); });
    ConfigSaver2::setProgressFactory([] { return std::make_unique<ConfigDumpProgress>(); });
}

bool EepromConfigCommands::Busy()
{
    return running().busy();
}

void EepromConfigCommands::ReleaseFinished()
{
    if (!running().busy())
        running().release();
}

bool EepromConfigCommands::SaveEepromCfg(QuorDeviceControllerBase* device, const FirmwareInfo* info)
{
    return SaveEepromCfg(device, info, device ? device->unitGivenNow(SaveName) : OperationUnit::linksOwn());
}

bool EepromConfigCommands::SaveEepromCfg(QuorDeviceControllerBase* device, const FirmwareInfo* info,
                                         const OperationUnit& unit)
{
    // The EEPROM is read from the ECU: without one connected nothing is looked for, nor written. A log's
    // firmware identity (a replay) is no ECU.
    if (!device || !info || info->isEmpty() || !device->isConnected())
    {
        ErrorPresenter::get().showError("Error", "Config has NOT been saved.\nNo ECU is connected.");
        return false;
    }
    if (refuseWhileBusy())
        return false;
    auto saver = std::make_unique<EepromCfgSaverK7>(device, info, unit);
    if (!saver->prepare(firmwareFolderOf(info)))
        return false;
    saver->save(true);
    running().saver = std::move(saver);
    return true;
}

EepromConfigCommands::Chooser EepromConfigCommands::SetChooser(Chooser chooser)
{
    Chooser previous = std::move(chooser_());
    chooser_() = std::move(chooser);
    return previous;
}

EepromConfigCommands::Chooser& EepromConfigCommands::chooser_()
{
    static Chooser chooser;
    return chooser;
}

wxString EepromConfigCommands::ChooseQuorCfg2(wxWindow* parent)
{
    if (chooser_())
        return chooser_()(parent);
    wxFileDialog dialog(parent, "Open a QuorCfg2 file", DirHelper::GetPath(DH_WORKDIR, true), wxString(),
                        "QuorCfg2 files (*.quorcfg2)|*.quorcfg2", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

bool EepromConfigCommands::UploadQuorCfg2(QuorDeviceControllerBase* device, const FirmwareInfo* info,
                                          const wxString& file)
{
    return UploadQuorCfg2(device, info, file,
                          device ? device->unitGivenNow(UploadName) : OperationUnit::linksOwn());
}

bool EepromConfigCommands::UploadQuorCfg2(QuorDeviceControllerBase* device, const FirmwareInfo* info,
                                          const wxString& file, const OperationUnit& unit)
{
    if (!device || !info || info->isEmpty() || !device->isConnected())
    {
        ErrorPresenter::get().showError("Error", "No ECU is connected: nothing was uploaded.");
        return false;
    }
    if (refuseWhileBusy())
        return false;
    // The file was chosen in a loop of its own, where another ECU may have come: the summary is asked only
    // for the ECU the command was given for (the link tells the user otherwise).
    if (!device->admitsOperation(unit))
        return false;
    const wxString folder = firmwareFolderOf(info);
    const wxArrayString missing = EepromLayout::MissingFiles(folder, false);
    if (!missing.empty())
    {
        ErrorPresenter::get().showError("Error", "The firmware files " + wxJoin(missing, ',') +
                                                     " are missing in\n" + folder +
                                                     "\nNothing was uploaded.");
        return false;
    }
    auto loader = std::make_shared<QuorCfg2Loader>(file, folder, false);
    const bool loaded = loader->load();
    wxString list;
    for (const QuorCfg2Loader::Refusal& refusal : loader->refusals())
    {
        // Each line is told with its file; a failure of the whole file (line 0) names its file itself.
        if (refusal.line > 0)
            list << wxString::Format("line %d of ", refusal.line) << wxFileName(file).GetFullName() << ": ";
        list << refusal.message << "\n";
    }
    if (!loaded)
    {
        ErrorPresenter::get().userLog(UL_ERROR, "QuorCfg2 upload: " + file + " was not loaded");
        ErrorPresenter::get().showError("Error", "This file does not seem a valid quorcfg\nor global.h/map "
                                                 "file/mymake is missing\n\n" +
                                                     list);
        return false;
    }
    if (!confirmUpload(file, *loader, list))
    {
        Logger::log(LOG_MESSAGE, "QuorCfg2 upload cancelled at its summary: nothing was sent");
        return false;
    }

    auto* dialog = new QuorCfg2UploadProgressDlg();
    dialog->SetWritten(file, loader->appliedNames());
    wxSafeYield(dialog);
    dialog->Show();
    auto upload = std::make_unique<EepromTriggerFrameController>(device, dialog, unit);
    dialog->SetStopper([controller = upload.get()] { return controller->stop(); });
    dialog->SetGiveUp([] { running().upload.reset(); });
    // Only the bytes the file names change; the rest stays what the ECU holds.
    upload->uploadEeprom([loader](std::vector<unsigned char>& image, wxString& why) {
        if (image.size() != EepromImage::Bytes)
        {
            why = "The EEPROM read gave no whole image";
            return false;
        }
        for (size_t i = 0; i < EepromImage::Bytes; ++i)
            if (loader->writtenBytes()[i])
                image[i] = loader->getEepromBuffer()[i];
        return true;
    });
    running().upload = std::move(upload);
    running().dialog = dialog;
    return true;
}
