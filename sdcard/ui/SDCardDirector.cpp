#include "sdcard/ui/SDCardDirector.h"

#include "canvas/bcMessageDialog.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/SDCardControllerManMode.h"
#include "comm/device/SDCardControllerTF.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "controls/InfoWindow.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/msgdlg.h>
#include <wx/progdlg.h>

namespace {
const unsigned ErrorFlags = 35;
const unsigned InfoFlags = 131;
} // namespace

const char* const SDCardDirector::StartName = "Tools > SD Card log > Start";
const char* const SDCardDirector::StopName = "Tools > SD Card log > Stop";
const char* const SDCardDirector::EraseName = "Tools > SD Card log > Erase";

std::function<int(const wxString&, const wxString&, long)>& SDCardDirector::ask()
{
    static std::function<int(const wxString&, const wxString&, long)> question =
        [](const wxString& text, const wxString& caption, long style) {
            // The program's own drawn box, which reads out its text and lists every button on the
            // accessibility bus.
            return bcMessageBox(text, caption, style, MsgDlgExtraButtonsObjArray());
        };
    return question;
}

std::function<void(const wxString&, const wxString&, unsigned)>& SDCardDirector::notice()
{
    static std::function<void(const wxString&, const wxString&, unsigned)> show =
        [](const wxString& title, const wxString& text, unsigned flags) {
            InfoWindow::Display(nullptr, title, text, flags, 2000, 1);
        };
    return show;
}

SDCardDirector::SDCardDirector(wxWindow* parent, QuorDeviceControllerBase* controller)
    : m_deviceController(controller), m_parent(parent)
{
    m_linkWatch.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { watchLink(); }, m_linkWatch.GetId());
    if (!controller)
        return;
    if (controller->getDeviceMode() == ECUInfo::MODE_TRIGGER_FRAME)
    {
        TriggerFrameController* link = SDCardControllerTF::linkOf(controller);
        if (!link)
        {
            Logger::setTextColor(*wxRED);
            Logger::log(LOG_MESSAGE, "TFController should not be NULL");
            return;
        }
        m_triggerFrameMode = true;
        m_sdController = std::make_unique<SDCardControllerTF>(this, link);
        Bind(wxEVT_SDCARD, &SDCardDirector::onSDCardEvent, this);
        m_ready = true;
        return;
    }
    // The card's text menu serves every mode the link can switch from.
    m_sdController = std::make_unique<SDCardControllerManMode>(controller, this);
    Bind(wxEVT_SDCARD, &SDCardDirector::onSDCardEvent, this);
    m_ready = true;
}

SDCardDirector::~SDCardDirector()
{
    m_linkWatch.Stop();
    if (m_sdController && m_triggerFrameMode)
    {
        prepareTriggerFrame();
        m_sdController.reset();
    }
    if (m_sdController)
    {
        // A client still on the link posts to the controller: it lives on, passing nothing on.
        static std::vector<std::unique_ptr<SDCardControllerBase>> retired;
        m_sdController->setEventHandler(nullptr);
        retired.push_back(std::move(m_sdController));
    }
    if (m_progressDialog)
        m_progressDialog->Destroy();
}

bool SDCardDirector::prepareTriggerFrame()
{
    auto* controller = static_cast<SDCardControllerTF*>(m_sdController.get());
    if (controller->link() != SDCardControllerTF::linkOf(m_deviceController))
    {
        // The link was rebuilt or left trigger-frame mode: the old one is not touched again.
        controller->detach();
        return false;
    }
    controller->setEventHandler(this);
    return true;
}

bool SDCardDirector::givenFor(const OperationUnit& unit)
{
    if (m_triggerFrameMode)
        return true;
    // The menu's link is stopped for the card and reads nobody while it works: the ECU on the line as the
    // command goes is the one the link read last, and another one there (the cable moved while a question
    // stood open) is told and given nothing.
    if (!unit.empty() && !m_deviceController->admitsOperation(unit))
        return false;
    if (auto* card = dynamic_cast<SDCardControllerManMode*>(m_sdController.get()))
        card->setUnit(unit.unit());
    return true;
}

int SDCardDirector::question(const wxString& text, const wxString& caption, long style)
{
    ++m_questions;
    return ask()(text, caption, style);
}

void SDCardDirector::asksWhoAnswersFirst()
{
    if (auto* card = dynamic_cast<SDCardControllerManMode*>(m_sdController.get()))
        card->asksWhoAnswersFirst();
}

bool SDCardDirector::takeLink()
{
    if (m_triggerFrameMode)
        return prepareTriggerFrame();
    m_deviceController->stop(1);
    return true;
}

void SDCardDirector::startLog()
{
    if (!m_ready)
        return;
    if (!givenFor(m_deviceController->unitGivenNow(StartName)) || !takeLink())
        return;
    m_pendingStart = 0;
    begin(StartName);
    m_sdController->getFwVersion();
}

void SDCardDirector::stopLog()
{
    if (!m_ready)
        return;
    m_pendingStart = 2;
    if (!givenFor(m_deviceController->unitGivenNow(StopName)) || !takeLink())
        return;
    begin(StopName);
    m_sdController->stopLog();
}

bool SDCardDirector::erase()
{
    if (!m_ready)
        return true;
    // Given for the ECU on the line as the user chose it, whoever answers once the question is answered.
    const OperationUnit unit = m_deviceController->unitGivenNow(EraseName);
    if (question(
            "Erase every log on the ECU's SD card?\n\nThe logs cannot be brought back; save the ones you "
            "need first (Tools > SD Card log > Search SD files).",
            "Erase SD card", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) != wxYES)
        return false;
    m_pendingStart = 2;
    if (!givenFor(unit) || !takeLink())
        return true;
    // The link read who answers before the question; the cable may have moved while it stood open.
    asksWhoAnswersFirst();
    begin(EraseName);
    m_sdController->erase();
    return true;
}

bool SDCardDirector::checkDifferentFw(const wxString& cardVersion, unsigned int cardCode)
{
    auto* info = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo"));
    if (!info)
        return question("Could not obtain firmware version. Continue?", "Warning",
                        wxYES_NO | wxNO_DEFAULT | wxICON_ERROR) == wxYES;
    const wxString ecuVersion = info->getFirmwareVersionText();
    // Compared as numbers: as text 1.1.100 would count as older than 1.1.87 and skip the check.
    if (parseVersionText(ecuVersion) < FirmwareVersion(1, 1, 87))
        return true;
    int ecuCode = 0;
    info->getProhibit(ecuCode);
    if (cardCode == 0 || cardVersion == "0.0.0" || static_cast<int>(cardCode) == ecuCode)
        return true;
    const wxString text =
        "SD Card firmware version (" + cardVersion + wxString::Format(", %d)", cardCode) +
        " and K7 firmware version (" + ecuVersion + wxString::Format(", %d)", ecuCode) +
        " are different\n\nStart logging may corrupt your existing data on the SD Card!\n\n" +
        "It is recommended to save all data from SD Card first and then erase the card\n" +
        "NOTE: saving data from SD Card before firmware upgrade is always recommended\n\n" +
        "Would you like to continue and start logging?";
    return question(text, "Warning", wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION) == wxYES;
}

void SDCardDirector::reset()
{
    if (!m_progressDialog)
        return;
    m_progressDialog->Update(0, "");
    m_progressDialog->Hide();
}

void SDCardDirector::begin(const char* command)
{
    m_command = command;
    m_endTold = false;
    m_linkEndsAtBegin = m_deviceController->linkEnds();
    m_linkWatch.Start(LinkWatchMs);
}

void SDCardDirector::watchLink()
{
    if (m_command.empty())
    {
        m_linkWatch.Stop();
        return;
    }
    if (linkWent())
        endNotFinished(OperationEnd::linkLost(), true);
}

bool SDCardDirector::linkWent() const
{
    // The menu's link is stopped for the card, so it reads as not connected throughout: its port's own end
    // tells its loss.
    return m_triggerFrameMode ? !m_deviceController->isConnected()
                              : m_deviceController->linkEnds() != m_linkEndsAtBegin;
}

void SDCardDirector::endNotFinished(const wxString& why, bool linkLost, const wxString& keptInstead)
{
    const wxString command = m_command;
    m_linkWatch.Stop();
    m_command.clear();
    m_endTold = true;
    // A start sends its own command only once the card's firmware is known and checked.
    const wxString kept = command == StartName && m_pendingStart == 0
                              ? wxString("the ECU was not asked to start logging")
                          : !keptInstead.empty() ? keptInstead
                                                 : wxString("whether the ECU took it is not known");
    m_pendingStart = 2;
    if (m_sdController)
        m_sdController->abandon();
    reset();
    if (m_teller)
        m_teller(OperationEnd::text(command, why, kept), true);
    OperationEnd::tell(command, why, kept);
    // A menu link that went looks for its ECU again by itself; one that stays is given back.
    if (!linkLost || m_triggerFrameMode)
        giveBack();
}

void SDCardDirector::giveBack()
{
    // In trigger-frame mode the link never stopped, but a command may have ended (refused, failed,
    // abandoned for a stop) with the live data still switched off for the card.
    if (m_triggerFrameMode)
    {
        if (m_sdController)
            m_sdController->reenableRealtime();
        return;
    }
    m_deviceController->resume(0);
}

void SDCardDirector::done(const wxString& title, const wxString& text, unsigned flags)
{
    m_linkWatch.Stop();
    m_command.clear();
    reset();
    notice()(title, text, flags);
    if (m_teller)
        m_teller(text, flags == ErrorFlags);
    giveBack();
}

void SDCardDirector::onSDCardEvent(SDCardEvent& event)
{
    if (!m_progressDialog)
    {
        m_progressDialog =
            new wxProgressDialog("SDCard Status", "", 100, m_parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        m_progressDialog->SetSize(250, 140);
        m_progressDialog->Hide();
    }
    // A command ended by its link is over: what its controller still posts for it is not told again.
    if (m_endTold)
        return;
    switch (event.GetType())
    {
    case SDCardEvent::TIMEOUT:
    case SDCardEvent::INTERRUPTED:
        if (!m_command.empty())
        {
            const bool lost = linkWent();
            endNotFinished(lost ? OperationEnd::linkLost()
                           : event.GetType() == SDCardEvent::TIMEOUT
                               ? wxString("the ECU did not answer")
                               : wxString("the link dropped its request"),
                           lost);
            break;
        }
        if (event.GetType() == SDCardEvent::TIMEOUT)
            done("Error", "SDCard - Timeout", ErrorFlags);
        else
            reset();
        break;
    case SDCardEvent::COMM_FAILED: {
        const wxString reason = event.GetVariant().IsNull() ? wxString() : event.GetVariant().GetString();
        if (event.GetInt() == SDCardManClient::AnotherEcuAnswers && !m_command.empty())
        {
            // The card's client asked who answers before it sent again and sent nothing more: one box, and
            // the link, given back, reads the ECU there and names it.
            // A start asks who answers before its own command only, so that was never sent.
            endNotFinished(reason, false,
                           m_command == StartName ? "the ECU was not asked to start logging"
                                                  : "nothing more of it was sent");
            break;
        }
        done("Error", "SDCard - Communication failed" + (reason.empty() ? wxString() : "\n" + reason),
             ErrorFlags);
        break;
    }
    case SDCardEvent::STARTLOG_FAILED:
        done("Error", "SDCard - Startlog failed", ErrorFlags);
        break;
    case SDCardEvent::STARTLOG_WAITING:
    case SDCardEvent::ERASE_WAITING:
        if (!m_progressDialog->IsShown())
            m_progressDialog->Show();
        m_progressDialog->Update(std::max(0, std::min(100, event.GetInt())),
                                 event.GetType() == SDCardEvent::ERASE_WAITING
                                     ? "Checking SD card"
                                     : "SDCard startlog. Waiting...");
        break;
    case SDCardEvent::LOGGING_STARTED:
        done("Info", "SDCard - Logging started", InfoFlags);
        break;
    case SDCardEvent::LOGGING_ALREADYRUNNING:
        done("Info", "SDCard - Logging already running", InfoFlags);
        break;
    case SDCardEvent::STOPLOG_FAILED:
        done("Error", "SDCard - Stoplog failed", ErrorFlags);
        break;
    case SDCardEvent::LOGGING_STOPPED:
        done("Info", "SDCard - Logging stopped", InfoFlags);
        break;
    case SDCardEvent::ERASE_SUCCESS:
        done("Info", "SDCard - SDCard empty", InfoFlags);
        break;
    case SDCardEvent::ERASE_FAILED:
        done("Error", "SDCard - Erase failed", ErrorFlags);
        break;
    case SDCardEvent::FIRMWARE_VERSION: {
        if (!m_triggerFrameMode)
            m_deviceController->stop(1);
        const unsigned questionsBefore = m_questions;
        const bool ok = checkDifferentFw(event.GetString(), static_cast<unsigned>(event.GetInt()));
        if (ok && m_pendingStart == 0)
        {
            // The link stays stopped while the firmware question stands open: nothing reads who answers.
            if (m_questions != questionsBefore)
                asksWhoAnswersFirst();
            m_pendingStart = 1;
            m_sdController->startLog();
        }
        else
        {
            m_linkWatch.Stop();
            m_command.clear();
            giveBack();
        }
        break;
    }
    case SDCardEvent::FAIL_CHK_CARD:
        done("Error", "SDCard - Operation failed\nCheck that SD Card is inserted in the ECU", ErrorFlags);
        break;
    default:
        reset();
        break;
    }
}
