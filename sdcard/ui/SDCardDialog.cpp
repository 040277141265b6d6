#include "sdcard/ui/SDCardDialog.h"

#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/SDCardControllerManMode.h"
#include "comm/device/SDCardControllerTF.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/link/CommunicationBase.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/ModalQueue.h"
#include "common/ui/WindowKeys.h"
#include "controls/InfoWindow.h"
#include "controls/ProgressBar.h"
#include "firmware/id/FirmwareInfo.h"
#include "sdcard/SDCardLogConverter.h"
#include "sdcard/SDCardSavedLogManager.h"
#include "sdcard/SDImageHandler.h"
#include "sdcard/ui/SDCardPanels.h"
#include "sdcard/ui/SDCardResultDialog.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

const char* const SDCardDialog::SearchName = "Tools > SD Card log > Search SD files";
const char* const SDCardDialog::SaveName = "Tools > SD Card log > Search SD files > Save checked files";
const char* const SDCardDialog::SummaryName = "Tools > SD Card log > Search SD files > Create summary";

std::function<void(const wxString&, const wxString&, long)>& SDCardDialog::messageBox()
{
    static std::function<void(const wxString&, const wxString&, long)> show =
        [](const wxString& text, const wxString& caption, long style) {
            wxMessageBox(text, caption, style, ModalQueue::OwnerFor(nullptr));
        };
    return show;
}

std::function<void(wxWindow*, const wxString&, const wxString&)>& SDCardDialog::resultShower()
{
    static std::function<void(wxWindow*, const wxString&, const wxString&)> show =
        [](wxWindow* parent, const wxString& message, const wxString& folder) {
            SDCardResultDialog(parent, message, folder).ShowModal();
        };
    return show;
}

void SDCardDialog::init(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config)
{
    auto* registered = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo"));
    m_firmwareInfo = registered ? registered : info;
    m_dataModel = model;
    m_configData = config;
    m_converter = std::make_unique<SDCardLogConverter>(m_firmwareInfo, m_dataModel, m_configData);
    m_activity = 3;
    buildGUI(parent);
    Bind(wxEVT_SDCARD, &SDCardDialog::OnSDCardEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &SDCardDialog::OnClose, this);
    Bind(wxEVT_BUTTON, &SDCardDialog::OnRescanButton, this, SDP_RESCAN);
    Bind(wxEVT_BUTTON, &SDCardDialog::OnCreateSummary, this, SDP_SUMMARY);
    Bind(wxEVT_BUTTON, &SDCardDialog::OnSaveSelected, this, SDP_SAVE);
    Bind(wxEVT_BUTTON, &SDCardDialog::OnCancelButton, this, SDP_CANCEL);
    Bind(wxEVT_BUTTON, &SDCardDialog::OnCloseButton, this, SDP_CLOSE);
    m_linkWatch.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { watchLink(); }, m_linkWatch.GetId());
    m_idleWatch.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { watchIdlePort(); }, m_idleWatch.GetId());
}

SDCardDialog::SDCardDialog(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config,
                           QuorDeviceControllerBase* controller)
    : m_deviceController(controller)
{
    auto* registered = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo"));
    FirmwareInfo* identity = registered ? registered : info;
    const long serial = identity ? identity->getSerialNumberAsLong() : -1;
    if (SDStaticInfo::m_state != 1 || SDStaticInfo::m_ecuserialnum != serial)
        SDStaticInfo::setDirty(true);
    SDStaticInfo::m_ecuserialnum = static_cast<int>(serial);
    SDStaticInfo::setState(1);
    init(parent, info, model, config);
    if (!m_deviceController)
    {
        LOG_HERE("QuorDeviceControllerBase is NULL!!");
        return;
    }
    if (CommunicationBase* port = m_deviceController->getCommunicationBase())
        m_restoreBaudRate = static_cast<unsigned>(port->getBaudRate());
    if (TriggerFrameController* link = SDCardControllerTF::linkOf(m_deviceController))
    {
        m_triggerFrameMode = true;
        m_realtimeWasEnabled = link->isRealTimeEnabled();
    }
    createLiveController();
    beginOperation(SearchName);
    m_sdController->search();
}

SDCardDialog::SDCardDialog(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config,
                           SDImageHandler* handler)
    : m_imageHandler(handler), m_onImage(true)
{
    SDStaticInfo::setDirty(true);
    SDStaticInfo::setState(2);
    init(parent, info, model, config);
    if (!m_imageHandler)
    {
        LOG_HERE("SDImageHandler is NULL!!");
        return;
    }
    m_imageHandler->setEvtHandler(this);
    m_imageHandler->searchFiles();
}

SDCardDialog::~SDCardDialog()
{
    m_linkWatch.Stop();
    m_idleWatch.Stop();
    giveBackLink();
    retireController();
}

void SDCardDialog::retireController()
{
    if (!m_sdController)
        return;
    // No card event may reach a destroyed dialog; the controller ends what it still runs on the link
    // before it goes.
    m_sdController->setEventHandler(nullptr);
    m_sdController.reset();
}

void SDCardDialog::beginOperation(const char* command)
{
    if (!m_sdController || !m_deviceController)
        return;
    takeLink();
    m_command = command;
    m_endTold = false;
    m_linkEndsAtBegin = m_deviceController->linkEnds();
    // Given now, by the menu or the window's button, for the ECU on the line now: each later block goes to
    // that ECU only. The menu's link was stopped for the card and knows no ECU until it finds one again: a
    // button pressed meanwhile (no menu's scope names the ECU) is given for the one it knew as it stopped.
    m_unit = m_deviceController->unitGivenNow(command);
    if (m_unit.unit().empty() && m_linkHeld && !m_triggerFrameMode)
        m_unit = OperationUnit(m_heldFor, command);
    if (auto* card = dynamic_cast<SDCardControllerTF*>(m_sdController.get()))
        card->setUnit(m_unit);
    else if (auto* menuCard = dynamic_cast<SDCardControllerManMode*>(m_sdController.get()))
        menuCard->setUnit(m_unit.unit());
    m_linkWatch.Start(LinkWatchMs);
}

wxString SDCardDialog::unitNow(const char* command) const
{
    const wxString unit = m_deviceController->unitGivenNow(command).unit();
    if (unit.empty() && m_linkHeld && !m_triggerFrameMode)
        return m_heldFor;
    return unit;
}

bool SDCardDialog::listIsOfTheEcuNow(const char* command)
{
    if (m_onImage || !m_deviceController || m_listFor.empty())
        return true;
    const wxString now = unitNow(command);
    if (now.empty() || now == m_listFor)
        return true;
    tell(wxString(command) + " was not run: the list shows the logs on the SD card of the ECU " + m_listFor +
             ", and the ECU " + now + " answers now.\n\nPress Rescan to list the logs on its card.",
         "Another ECU answers", wxOK | wxICON_ERROR);
    return false;
}

void SDCardDialog::endOperation()
{
    m_linkWatch.Stop();
    m_command.clear();
}

wxString SDCardDialog::whyLinkCannotGoOn() const
{
    // The menu's link is stopped for the card, so it reads as not connected throughout: its port's own
    // end tells its loss.
    const bool lost = m_triggerFrameMode ? !m_deviceController->isConnected()
                                         : m_deviceController->linkEnds() != m_linkEndsAtBegin;
    if (lost)
        return OperationEnd::linkLost();
    // No command's scope holds in a timer's event: this is the ECU on the line, empty while the link looks
    // for one.
    const wxString answers = m_deviceController->unitGivenNow(m_command).unit();
    if (!m_unit.empty() && !answers.empty() && answers != m_unit.unit())
        return OperationEnd::anotherEcuAnswers(answers, m_unit.unit());
    return wxString();
}

void SDCardDialog::watchLink()
{
    if (m_command.empty() || !m_deviceController)
    {
        m_linkWatch.Stop();
        return;
    }
    const wxString why = whyLinkCannotGoOn();
    if (!why.empty())
        endNotFinished(why);
}

void SDCardDialog::watchIdlePort()
{
    if (!m_command.empty() || !m_linkHeld || m_linkGivenBack || m_triggerFrameMode || !m_deviceController)
    {
        m_idleWatch.Stop();
        return;
    }
    // The ECU in the card's menu sends nothing unasked, so no read of the link's would see a pull: the port
    // itself tells it. The link then looks for its ECU at once, as the trigger-frame link does after a pull
    // with the window idle; the unit it finds is the program's, and the next operation takes the link again.
    if (!m_deviceController->heldPortGone())
        return;
    m_idleWatch.Stop();
    m_linkHeld = false;
}

void SDCardDialog::endNotFinished(const wxString& why)
{
    SDCardControllerBase* card = m_sdController.get();
    const wxString command = m_command;
    endOperation();
    m_endTold = true;
    wxString told = why;
    const unsigned blocks = card ? card->blocksRead() : 0;
    if (command == SaveName)
    {
        const unsigned inAll = card ? card->downloadBlocks() : 0;
        const unsigned kept = card ? card->downloadedBlocks() : 0;
        told += inAll > 0 ? wxString::Format(" after %u of %u blocks", kept, inAll)
                          : wxString::Format(" after %u blocks", kept);
        if (m_selectedCount > 1)
            told += wxString::Format(" of log %u of %u", m_doneCount + 1, m_selectedCount);
        told += m_doneCount == 0   ? wxString("; nothing was saved")
                : m_doneCount == 1 ? wxString("; 1 log was saved")
                                   : wxString::Format("; %u logs were saved", m_doneCount);
    }
    else
    {
        told += blocks == 0 ? wxString(" before the first block was read")
                            : wxString::Format(" after %u blocks", blocks);
        told += command == SearchName ? "; no list of its logs was made" : "; no summary was made";
    }
    // Its request in flight is answered by no one, or by another ECU: the card takes commands again, and
    // what it still posts for this operation is not told a second time.
    if (card)
        card->abandon();
    // A menu link that went looks for its ECU by itself: the unit it finds next is the program's, named and
    // streaming while this window stays open, and no close of the window starts the link again.
    if (!m_triggerFrameMode && m_deviceController && m_deviceController->linkEnds() != m_linkEndsAtBegin)
        m_linkHeld = false;
    if (command == SearchName)
    {
        m_searchPanel->setState(2, -41);
        fitToContents();
        WindowKeys::KeepKeyboard(this);
    }
    else
        resetProgress();
    m_activity = 3;
    // Told over this window at once, not once it is closed: the end is the window's own.
    {
        ModalQueue::RaisedBy raised(this);
        OperationEnd::tell(command, told, wxString());
    }
    lendBack();
}

void SDCardDialog::endForAnotherEcu(const wxString& why)
{
    endNotFinished(why);
    // The menu's link, stopped for the card, would name no ECU until the window closes, and a next operation
    // would be given for the one before: it reads who answers now, and the ECU it finds is the program's,
    // named while the window stays open.
    if (m_triggerFrameMode || !m_linkHeld || m_linkGivenBack || !m_deviceController)
        return;
    m_idleWatch.Stop();
    m_linkHeld = false;
    if (m_restoreBaudRate > 0)
        m_deviceController->changeBaudRate(m_restoreBaudRate);
    m_deviceController->resume(0);
}

void SDCardDialog::createLiveController()
{
    if (m_triggerFrameMode)
    {
        // The trigger-frame link stays up and carries the card's requests.
        if (TriggerFrameController* link = SDCardControllerTF::linkOf(m_deviceController))
        {
            m_sdController = std::make_unique<SDCardControllerTF>(this, link);
            return;
        }
        Logger::log(LOG_ERROR, "SD card: the trigger-frame link is gone; the card is read over the menu");
        m_triggerFrameMode = false;
    }
    // The card's text menu serves every mode the link can switch from; the controller brings the ECU
    // into it.
    holdLink();
    m_sdController = std::make_unique<SDCardControllerManMode>(m_deviceController, this);
}

void SDCardDialog::buildGUI(wxWindow* parent)
{
    Create(parent, wxID_ANY, "SD Card overview", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    auto* a = new wxBoxSizer(wxVERTICAL);
    m_searchPanel = new SDCardSearchPanel(this);
    a->Add(m_searchPanel, 0, wxALL | wxEXPAND, 5);
    auto* b = new wxBoxSizer(wxVERTICAL);
    m_downloadPanel = new SDCardDownloadPanel(this);
    b->Add(m_downloadPanel, 0, wxALL | wxEXPAND, 2);
    m_downloadPanel->Hide();
    if (m_onImage)
        m_downloadPanel->disableRefreshButton();
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(a, 1, wxALL | wxEXPAND, 5);
    main->Add(b, 0, wxALL | wxEXPAND, 5);
    SetSizer(main);
    fitToContents();
}

void SDCardDialog::fitToContents()
{
    GetSizer()->Layout();
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
}

void SDCardDialog::postToSelf(unsigned int type, int value)
{
    SDCardEvent event(0);
    event.SetType(type);
    if (value != -1)
        event.SetInt(value);
    AddPendingEvent(event);
}

void SDCardDialog::resetProgress()
{
    m_downloadPanel->setProgressTime(0, -1);
    m_downloadPanel->m_summaryProgress->Update(0, false);
    m_downloadPanel->m_overallProgress->Update(0, false);
    m_downloadPanel->m_currentLogProgress->Update(0, false);
    m_downloadPanel->enableButtons(true);
}

void SDCardDialog::OnSDCardEvent(SDCardEvent& event)
{
    // An operation ended by its link is over: its next step, progress or end, still queued, is not taken.
    if (m_endTold && event.GetType() != SDCardEvent::FIRMWARE_VERSION)
        return;
    switch (event.GetType())
    {
    case SDCardEvent::FIRMWARE_VERSION:
        InfoWindow::Display(
            nullptr, "Different firmwares",
            "K7 firmware version and SD Card\nfirmware version are different. Data may be invalid", 67, 5000,
            1);
        break;
    case SDCardEvent::TIMEOUT:
    case SDCardEvent::MSx_FAILED:
    case SDCardEvent::COMM_FAILED:
    case SDCardEvent::INTERRUPTED:
        if (event.GetType() == SDCardEvent::TIMEOUT && !m_command.empty())
        {
            // Unanswered: told as every operation over the link ends, with the link's own reason when it
            // went meanwhile.
            const wxString why = whyLinkCannotGoOn();
            endNotFinished(why.empty() ? wxString("the ECU did not answer") : why);
            if (m_sdController)
                m_sdController->resume(static_cast<int>(m_restoreBaudRate));
            break;
        }
        if (event.GetType() == SDCardEvent::COMM_FAILED && !m_command.empty() &&
            event.GetInt() == SDCardManClient::AnotherEcuAnswers)
        {
            endForAnotherEcu(event.GetVariant().GetString());
            break;
        }
        endOperation();
        if (event.GetType() == SDCardEvent::INTERRUPTED)
        {
            // Ended by the link, which told why in its own box: no second one.
            if (event.GetInt() != SDCardControllerTF::InterruptedToldByTheLink)
                tell("Process aborted", "Information", wxOK);
            m_downloadPanel->m_summaryProgress->Update(0, false);
            m_downloadPanel->m_currentLogProgress->Update(0, false);
            m_downloadPanel->m_overallProgress->Update(0, false);
            m_downloadPanel->enableButtons(true);
            m_activity = 3;
            break;
        }
        // A refused command carries the ECU's reason.
        tell(event.GetType() == SDCardEvent::TIMEOUT
                 ? wxString("Timeout. Check cables and connection then try again!")
             : event.GetType() == SDCardEvent::MSx_FAILED || event.GetVariant().IsNull()
                 ? wxString("Unknown SD Card status!")
                 : event.GetVariant().GetString(),
             "Error", wxOK | wxICON_ERROR);
        if (event.GetType() == SDCardEvent::TIMEOUT && m_sdController)
            m_sdController->resume(static_cast<int>(m_restoreBaudRate));
        if (m_activity == 1 || m_activity == 2)
        {
            resetProgress();
            m_activity = 3;
        }
        else
        {
            Close(false);
        }
        break;
    case SDCardEvent::SEARCHING_PROGRESS:
        if (m_searchPanel->m_state != 1)
            m_searchPanel->setState(1, -1);
        m_activity = 0;
        break;
    case SDCardEvent::SEARCHING_FINISHED:
        endOperation();
        m_searchPanel->setState(2, event.GetInt());
        if (event.GetInt() == 0)
        {
            m_downloadPanel->Show();
            m_files = event.GetFiles();
            m_listFor = m_onImage ? wxString() : m_unit.unit();
            m_downloadPanel->UpdateFiles(m_files);
            m_downloadPanel->GetSizer()->Layout();
            m_downloadPanel->GetSizer()->Fit(m_downloadPanel);
            m_downloadPanel->GetSizer()->SetSizeHints(m_downloadPanel);
        }
        fitToContents();
        // The search's animation, which may have held the keyboard, is gone: a control of the panel now
        // shown takes it, so that Escape and the other keys reach the window.
        WindowKeys::KeepKeyboard(this);
        m_activity = 3;
        break;
    case SDCardEvent::DOWNLOADING_START:
        downloadNext();
        break;
    case SDCardEvent::DOWNLOADING_PROGRESS:
        downloadProgress(event.GetVariant().GetDouble());
        break;
    case SDCardEvent::DOWNLOADING_FINISHED:
        downloadFinished(event);
        break;
    case SDCardEvent::SUMMARY_START:
        startSummary(event.GetInt());
        break;
    case SDCardEvent::SUMMARY_PROGRESS:
        wxSafeYield(this, true);
        m_downloadPanel->m_summaryProgress->Update(event.GetVariant().GetDouble(), true);
        break;
    case SDCardEvent::SUMMARY_FINISHED:
        endOperation();
        m_downloadPanel->m_summaryProgress->Update(100, false);
        m_downloadPanel->enableButtons(true);
        if (event.GetSummary())
            m_downloadPanel->showSummary(*event.GetSummary());
        m_activity = 3;
        break;
    default:
        break;
    }
    // An operation that ended, however it ended, gives the link back until the next one takes it.
    if (m_command.empty() && !m_endTold)
        lendBack();
}

void SDCardDialog::OnSaveSelected(wxCommandEvent&)
{
    m_downloadPanel->m_summaryProgress->Update(0, false);
    m_selected.Clear();
    m_selectedCount = 0;
    m_totalDuration = 0;
    m_doneDuration = 0;
    m_doneCount = 0;
    const long items = m_downloadPanel->m_fileList->GetItemCount();
    for (long i = 0; i < items && static_cast<size_t>(i) < m_files.size(); ++i)
        if (m_downloadPanel->isChecked(i))
        {
            m_selected.Add(static_cast<int>(i));
            ++m_selectedCount;
            m_totalDuration += m_files[i].m_timeLength;
        }
    m_position =
        m_downloadPanel->m_reverseOrderBox->IsChecked() ? static_cast<int>(m_selected.size()) - 1 : 0;
    if (m_selectedCount == 0)
    {
        tell("No files were selected", "Error", wxOK);
        return;
    }
    if (!listIsOfTheEcuNow(SaveName))
        return;
    SaveSelectedFiles();
}

void SDCardDialog::SaveSelectedFiles()
{
    m_downloadPanel->enableButtons(false);
    m_downloadPanel->setProgressTime(0, -1);
    m_progressWatch.Start();
    m_saveStartTime = wxDateTime::Now();
    beginOperation(SaveName);
    postToSelf(SDCardEvent::DOWNLOADING_START);
}

void SDCardDialog::downloadNext()
{
    if (m_position < 0 || static_cast<size_t>(m_position) >= m_selected.size())
        return;
    const MMCFilesDesc file = m_files[m_selected[m_position]];
    m_activity = 1;
    m_logStartTime = wxDateTime::Now();
    if (m_onImage)
    {
        m_imageHandler->Reset();
        m_imageHandler->downloadSDFile(file);
    }
    else if (m_sdController)
    {
        m_sdController->download(file);
    }
}

void SDCardDialog::downloadProgress(double percent)
{
    wxSafeYield(this, true);
    if (m_position < 0 || static_cast<size_t>(m_position) >= m_selected.size())
        return;
    m_downloadPanel->m_currentLogProgress->Update(percent, true);
    const double current = m_files[m_selected[m_position]].m_timeLength;
    // Logs of no length count by number instead.
    const double overall = m_totalDuration > 0
                               ? (current * percent / 100.0 + m_doneDuration) * 100.0 / m_totalDuration
                               : (m_doneCount + percent / 100.0) * 100.0 / std::max(1u, m_selectedCount);
    m_downloadPanel->m_overallProgress->Update(overall, true);
    if (m_progressWatch.Time() > 1000 && overall > 0)
    {
        const long elapsed =
            static_cast<long>((wxDateTime::Now() - m_saveStartTime).GetMilliseconds().GetValue() / 1000);
        m_downloadPanel->setProgressTime(elapsed, static_cast<long>(elapsed / overall * 100.0));
        m_progressWatch.Start();
    }
}

void SDCardDialog::downloadFinished(SDCardEvent& event)
{
    if (m_position < 0 || static_cast<size_t>(m_position) >= m_selected.size())
        return;
    const int position = m_selected[m_position];
    const MMCFilesDesc& file = m_files[position];
    m_converter->setPosition(position);
    m_converter->setLogStartTime(m_logStartTime);
    const SharedBytes data = event.GetData();
    const unsigned char* bytes = data && !data->empty() ? data->data() : nullptr;
    const unsigned int count = data ? static_cast<unsigned int>(data->size()) : 0;
    const bool saved = event.GetDataType() == 2 ? m_converter->SaveTFDataToFile(bytes, count)
                                                : m_converter->SaveDataToFile(bytes, count);
    m_downloadPanel->setChecked(position, false);
    // Only a log whose files were written completely counts as saved on this card.
    if (saved && m_downloadPanel->m_savedLogManager)
        m_downloadPanel->m_savedLogManager->saveFile(position);
    m_activity = 3;
    m_doneDuration += file.m_timeLength;
    ++m_doneCount;
    m_position += m_downloadPanel->m_reverseOrderBox->IsChecked() ? -1 : 1;
    if (m_doneCount < m_selectedCount)
    {
        postToSelf(SDCardEvent::DOWNLOADING_START);
        return;
    }
    endOperation();
    m_downloadPanel->enableButtons(true);
    const wxString message = m_doneCount == 1 ? wxString("1 log has been created")
                                              : wxString::Format("%d logs have been created", m_doneCount);
    {
        const BoxOpen open(m_boxesOpen);
        resultShower()(this, message, DirHelper::GetPath(DH_WORKDIR, true));
    }
    m_downloadPanel->m_allChecked = false;
}

void SDCardDialog::OnCreateSummary(wxCommandEvent&)
{
    const long item = m_downloadPanel->selectedItem();
    if (item < 0 || static_cast<size_t>(item) >= m_files.size())
        return;
    long count = 0;
    if (!m_downloadPanel->m_blockCountCtrl->GetValue().ToLong(&count) || count <= 0)
        return;
    if (!listIsOfTheEcuNow(SummaryName))
        return;
    m_files[item].m_readBlockCount = static_cast<unsigned int>(count);
    m_downloadPanel->enableButtons(false);
    postToSelf(SDCardEvent::SUMMARY_START, static_cast<int>(item));
}

void SDCardDialog::startSummary(int position)
{
    m_downloadPanel->m_summaryProgress->Update(0, false);
    if (position < 0 || static_cast<size_t>(position) >= m_files.size())
        return;
    m_activity = 2;
    beginOperation(SummaryName);
    if (m_onImage)
    {
        m_imageHandler->Reset();
        m_imageHandler->createSDSummary(m_files[position]);
    }
    else if (m_sdController)
    {
        m_sdController->createSummary(m_files[position]);
    }
}

void SDCardDialog::OnRescanButton(wxCommandEvent&)
{
    SDStaticInfo::setDirty(true);
    m_downloadPanel->ResetValues();
    m_searchPanel->Show();
    m_downloadPanel->Hide();
    m_searchPanel->restart();
    m_activity = 3;
    fitToContents();
    if (m_onImage)
    {
        m_imageHandler->setEvtHandler(this);
        m_imageHandler->searchFiles();
        return;
    }
    if (!m_deviceController)
        return;
    if (m_sdController && !m_triggerFrameMode)
    {
        // The card's menu keeps the link: the search starts afresh on it, after what ran before.
        holdLink();
        beginOperation(SearchName);
        m_sdController->search();
        return;
    }
    retireController();
    createLiveController();
    beginOperation(SearchName);
    m_sdController->search();
}

void SDCardDialog::OnCancelButton(wxCommandEvent&)
{
    if (m_onImage && m_imageHandler)
        m_imageHandler->Abort();
    else if (m_sdController)
        m_sdController->abort();
}

void SDCardDialog::takeLink()
{
    ModalQueue::LetThrough(this, false);
    m_idleWatch.Stop();
    if (m_triggerFrameMode || m_linkHeld || !m_deviceController)
        return;
    holdLink();
}

void SDCardDialog::holdLink()
{
    // Stopped again while held (what ran before ends), the link knows no ECU already: the one it knew as it
    // was first stopped stays the window's.
    if (!m_linkHeld)
        m_heldFor = m_deviceController->unitGivenNow(wxString()).unit();
    m_deviceController->stop(1);
    m_linkHeld = true;
}

void SDCardDialog::lendBack()
{
    // Given back for good once the window closes (an error that closes it among its events).
    if (m_linkGivenBack || m_onImage || !m_deviceController || !m_command.empty())
        return;
    // The trigger-frame link polls its realtime data again, at the card's rate until the window closes: a
    // pull is seen as on a plain link. The menu's link stays stopped with the ECU in the card's menu for the
    // next operation, unless a cut gave it to the program; its port is watched meanwhile, so that a pull is
    // seen there too.
    if (m_triggerFrameMode && m_realtimeWasEnabled && m_sdController)
        m_sdController->reenableRealtime();
    if (!m_triggerFrameMode && m_linkHeld)
        m_idleWatch.Start(IdlePortWatchMs);
    ModalQueue::LetThrough(this, true);
}

void SDCardDialog::giveBackLink()
{
    if (m_linkGivenBack || m_onImage || !m_deviceController)
        return;
    m_linkGivenBack = true;
    m_idleWatch.Stop();
    ModalQueue::LetThrough(this, false);
    if (m_triggerFrameMode)
    {
        // Back to the rate the link had as the window opened (not the settings' rate of a first connection,
        // which the link may have left for its preferred one), and realtime polling as it was.
        if (m_sdController)
        {
            m_sdController->resume(static_cast<int>(m_restoreBaudRate));
            if (m_realtimeWasEnabled)
                m_sdController->reenableRealtime();
            m_sdController->setEventHandler(nullptr);
        }
        return;
    }
    if (m_sdController)
        m_sdController->setEventHandler(nullptr);
    // A link a cut gave the program, or one lent back between operations, runs already: started again, it
    // would go offline a while and be told reconnected a second time.
    if (!m_linkHeld)
        return;
    m_linkHeld = false;
    if (m_restoreBaudRate > 0)
        m_deviceController->changeBaudRate(m_restoreBaudRate);
    m_deviceController->resume(0);
}

void SDCardDialog::ResetOriginalState()
{
    giveBackLink();
    Show(false);
}

void SDCardDialog::tell(const wxString& text, const wxString& caption, long style)
{
    const BoxOpen open(m_boxesOpen);
    messageBox()(text, caption, style);
}

void SDCardDialog::OnCloseButton(wxCommandEvent&)
{
    // Ended from inside a box of its own, the window's loop would end under the box's: the box's loop
    // then returns into a window gone, and the program's commands wait behind a loop nobody ends.
    if (m_boxesOpen > 0)
        return;
    if (!m_onImage)
        InfoWindow::Display(nullptr, "Info", "Please wait till device resumes", 131, 1500, 1);
    giveBackLink();
    if (IsModal())
        EndModal(0);
    else
        Hide();
}

void SDCardDialog::OnClose(wxCloseEvent& event)
{
    if (m_boxesOpen > 0 && event.CanVeto())
    {
        event.Veto();
        return;
    }
    if (!m_onImage)
        InfoWindow::Display(nullptr, "Info", "Please wait till device resumes", 131, 2000, 1);
    ResetOriginalState();
    if (IsModal())
        EndModal(0);
}
