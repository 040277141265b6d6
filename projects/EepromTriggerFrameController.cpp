#include "projects/EepromTriggerFrameController.h"

#include "comm/device/ModeSelectors.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "comm/packets/TriggerFrame.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"

#include <algorithm>

namespace {
/// Share of the upload's bar the read before the write takes.
constexpr double ReadShare = 25.0;
} // namespace

const char* const EepromTriggerFrameController::UploadTimeoutText =
    "Operation timed out. May be the ECU has been disconnected\nor this function is not supported by the "
    "firmware";

const char* const EepromTriggerFrameController::StoppedText =
    "The upload was stopped before anything was written: the ECU keeps its configuration.";

const char* const EepromTriggerFrameController::NotRunText =
    "The transfer was not run: another ECU answers than the one it was given for.";

const char* const EepromTriggerFrameController::AnotherEcuText =
    "another ECU answers than the one the upload was given for (the cable went over while the line was "
    "silent): nothing more of the upload is sent";

const char* const EepromTriggerFrameController::WritingMark = "writing";
const char* const EepromTriggerFrameController::LinkLostText = "LINKLOST";
const char* const EepromTriggerFrameController::TakenKey = "taken";

int EepromTriggerFrameController::Id()
{
    static const int id = wxNewId();
    return id;
}

EepromTriggerFrameController::EepromTriggerFrameController(QuorDeviceControllerBase* device,
                                                           wxEvtHandler* handler, OperationUnit unit)
    : m_device(device), m_handler(handler), m_link(device, std::move(unit))
{
    Bind(wxEVT_GENERAL, &EepromTriggerFrameController::onGeneralEvent, this);
    Bind(wxEVT_EEPROM_RAWDATA, &EepromTriggerFrameController::onEepromDownloaded, this);
    Bind(wxEVT_TRIGGERFRAMEWRITER, &EepromTriggerFrameController::onTriggerFrameWriterEvent, this);
}

EepromTriggerFrameController::~EepromTriggerFrameController()
{
    m_link.end();
}

void EepromTriggerFrameController::downloadEeprom()
{
    start(OP_DOWNLOAD);
}

void EepromTriggerFrameController::uploadEeprom(Overlay overlay)
{
    m_overlay = std::move(overlay);
    m_image.reset();
    start(OP_UPLOAD);
}

void EepromTriggerFrameController::uploadEeprom(std::shared_ptr<const std::vector<unsigned char>> image)
{
    m_overlay = nullptr;
    m_image = std::move(image);
    if (!m_image || m_image->size() != EepromBytes)
    {
        m_operation = OP_UPLOAD;
        m_finished = true;
        post("The EEPROM image must hold 4096 bytes", 100);
        return;
    }
    start(OP_UPLOAD);
}

void EepromTriggerFrameController::start(Operation operation)
{
    m_operation = operation;
    m_finished = false;
    m_stepsRun = false;
    m_switchingBack = false;
    m_writing = false;
    m_stopAsked = false;
    m_confirming = false;
    m_startMode = m_device ? m_device->getDeviceMode() : ECUInfo::MODE_UNKNOWN;
    if (m_startMode == ECUInfo::MODE_TRIGGER_FRAME)
        runTransfer();
    else
        selectMode(m_startMode, ECUInfo::MODE_TRIGGER_FRAME);
}

void EepromTriggerFrameController::runTransfer()
{
    if (m_operation == OP_DOWNLOAD || (m_operation == OP_UPLOAD && !m_image))
        readEeprom();
    else
        writeEeprom();
}

bool EepromTriggerFrameController::stop()
{
    if (m_operation != OP_UPLOAD || m_finished || m_switchingBack || m_writing)
        return false;
    m_stopAsked = true;
    return true;
}

void EepromTriggerFrameController::endStopped()
{
    Logger::log(LOG_MESSAGE, "EepromTriggerFrameController: the upload was stopped before its write");
    post(StoppedText, 100);
    switchModeBack();
}

void EepromTriggerFrameController::OnDeviceModeSelected(ECUInfo::EcuMode)
{
    // Called from the link's worker, inside the mode switch's own run: the next client is registered
    // (which stops that run) from the GUI thread.
    CallAfter(&EepromTriggerFrameController::modeSelected);
}

void EepromTriggerFrameController::OnTimeout()
{
    CallAfter(&EepromTriggerFrameController::modeTimedOut);
}

void EepromTriggerFrameController::modeSelected()
{
    if (m_switchingBack)
    {
        m_switchingBack = false;
        m_finished = true;
        if (m_device)
            m_device->start(0);
        return;
    }
    if (m_stopAsked)
    {
        endStopped();
        return;
    }
    runTransfer();
}

void EepromTriggerFrameController::modeTimedOut()
{
    Logger::log(LOG_ERROR, "EepromTriggerFrameController: the ECU did not change its mode");
    if (m_handler)
    {
        GeneralEvent event;
        if (m_operation == OP_DOWNLOAD)
        {
            event.SetString("TIMEOUT");
            event.SetInt(3);
        }
        else
        {
            event.SetString(UploadTimeoutText);
            event.SetVariant(wxString());
            event.SetInt(Id());
        }
        m_handler->AddPendingEvent(event);
    }
    m_switchingBack = false;
    m_finished = true;
    if (m_device)
        m_device->resume(0);
}

void EepromTriggerFrameController::readEeprom()
{
    m_reading = true;
    runClient(new EepromReaderTFFormat(this));
}

void EepromTriggerFrameController::onGeneralEvent(GeneralEvent& event)
{
    if (m_confirming && event.GetInt() == TriggerFrameSerialReader::Id())
    {
        m_confirming = false;
        goOnWithTheEcuThatAnswers(event.GetString());
        return;
    }
    if (!m_reading)
    {
        event.Skip();
        return;
    }
    const wxString text = event.GetString();
    const bool linkLost = text == LinkLostText;
    const bool failed = text == "TIMEOUT" || text == "READERROR" || linkLost;
    if (m_operation == OP_DOWNLOAD)
    {
        if (m_handler)
            m_handler->AddPendingEvent(event);
    }
    else if (linkLost)
    {
        const wxVariantHash values = event.GetValues();
        const auto answered = values.find(EepromReaderTFFormat::AnsweredKey);
        post(OperationEnd::linkLost(answered == values.end() ? 0 : unsigned(answered->second.GetLong()),
                                    EepromReaderTFFormat::Reads, "reads before the upload's write"),
             100);
    }
    else if (failed)
        post(text == "TIMEOUT" ? "Timed out" : "The EEPROM could not be read before the upload", 100);
    else
        post(wxString(), event.GetDouble() * ReadShare / 100.0);
    if (linkLost)
    {
        // No step reaches an ECU the link lost, nor can the mode be switched back. The device controller
        // hears of the lost port itself and finds whichever ECU comes, asking who it is: a resume here would
        // drop that loss as a run's from before it and take the unit that comes for the one that went.
        m_reading = false;
        m_finished = true;
        return;
    }
    if (failed)
    {
        m_reading = false;
        switchModeBack();
    }
}

void EepromTriggerFrameController::onEepromDownloaded(EepromRawDataEvent& event)
{
    m_reading = false;
    if (m_operation == OP_DOWNLOAD)
    {
        if (m_handler)
            m_handler->AddPendingEvent(event);
        switchModeBack();
        return;
    }
    if (m_stopAsked)
    {
        endStopped();
        return;
    }
    const SharedBytes& data = event.GetSharedData();
    auto image = std::make_shared<std::vector<unsigned char>>();
    if (data)
        image->assign(data->begin(), data->end());
    wxString why;
    if (image->size() != EepromBytes)
        why = wxString::Format("The EEPROM read gave %u bytes instead of 4096", unsigned(image->size()));
    else if (m_overlay && !m_overlay(*image, why))
    {
        if (why.empty())
            why = "The upload was cancelled";
    }
    if (!why.empty())
    {
        // Nothing was written: the ECU keeps its EEPROM as it was.
        post(why, 100);
        switchModeBack();
        return;
    }
    m_image = std::move(image);
    writeEeprom();
}

void EepromTriggerFrameController::writeEeprom()
{
    if (!m_writing)
    {
        // From here the upload runs to its end: the window no longer offers to stop it.
        m_writing = true;
        if (m_handler)
        {
            GeneralEvent event;
            event.SetInt(Id());
            event.SetDouble(m_overlay ? ReadShare : 0.0);
            event.SetVariant(wxString(WritingMark));
            m_handler->AddPendingEvent(event);
        }
    }
    // Every attempt writes the whole image from its start.
    auto copy = std::make_shared<const std::vector<unsigned char>>(*m_image);
    auto* writer = new TriggerFrameWriterClient(copy, unsigned(copy->size()), 0,
                                                TriggerFrameEx::EEPROM_WRITE_REQUEST, this);
    writer->setProgressEventHandler(this);
    runClient(writer);
}

void EepromTriggerFrameController::onTriggerFrameWriterEvent(TriggerFrameWriterEvent& event)
{
    if (m_operation != OP_UPLOAD)
        return;
    const double base = m_overlay ? ReadShare : 0.0;
    const int code = event.GetResponseCode();
    if (code == 0)
    {
        post(wxString(), base + event.GetValues()["progress"].GetDouble() * (100.0 - base) / 100.0);
        return;
    }
    if (code == TriggerFrameWriterClient::DONE)
    {
        m_written = true;
        post(wxString(), 100);
        switchModeBack();
        return;
    }
    ++m_failedWrites;
    Logger::log(LOG_ERROR, "EEPROM write attempt failed: " + event.getResponseCodeAsString());
    // Every attempt writes the same image from its start: the ECU holds it as far as the furthest of them
    // got its answers.
    const wxVariantHash values = event.GetValues();
    const auto written = values.find("written");
    if (written != values.end())
        m_eepromTaken = std::max(m_eepromTaken, static_cast<unsigned>(written->second.GetLong()));
    if (code == TriggerFrameWriterClient::LINK_LOST)
    {
        // No attempt reaches an ECU the link lost, nor can the mode be switched back: the device controller
        // hears of the lost port and finds whichever ECU comes (no resume, as on a lost read).
        post(event.getResponseCodeAsString(), 100, true);
        m_finished = true;
        return;
    }
    if (m_failedWrites < MaxWriteAttempts)
    {
        // The line fell silent under the attempt: the cable may have gone over to another ECU behind the same
        // port meanwhile. The image of the ECU the upload was given for is written again only once the ECU
        // that answers has told that serial number.
        const OperationUnit& unit = m_link.unit();
        if (code == TriggerFrameWriterClient::TIMED_OUT && !unit.isLinksOwn() && !unit.unit().empty())
        {
            m_confirming = true;
            runClient(new TriggerFrameSerialReader(this));
            return;
        }
        writeEeprom();
        return;
    }
    post(event.getResponseCodeAsString(), 100, true);
    switchModeBack();
}

void EepromTriggerFrameController::goOnWithTheEcuThatAnswers(const wxString& serial)
{
    if (serial == m_link.unit().unit())
    {
        writeEeprom();
        return;
    }
    if (serial.empty())
    {
        Logger::log(LOG_ERROR, "EEPROM write: the ECU did not tell its serial number after a silent attempt");
        post("Timed out", 100, true);
        switchModeBack();
        return;
    }
    // Another ECU: nothing more of the upload reaches it, not even the switch back into the mode the first
    // was found in. The link finds it anew, and it is named as any new unit.
    Logger::log(LOG_ERROR, "EEPROM write: another ECU answers (serial number " + serial + ", where " +
                               m_link.unit().unit() + " was given): nothing more of the upload is sent");
    post(AnotherEcuText, 100, true);
    m_finished = true;
    m_switchingBack = false;
    if (m_device)
        m_device->resume(0);
}

void EepromTriggerFrameController::switchModeBack()
{
    m_switchingBack = true;
    // An ECU found in trigger-frame mode stays there; the device controller still starts anew.
    if (m_startMode == ECUInfo::MODE_TRIGGER_FRAME)
        CallAfter(&EepromTriggerFrameController::modeSelected);
    else
        selectMode(ECUInfo::MODE_TRIGGER_FRAME, m_startMode);
}

void EepromTriggerFrameController::post(const wxString& text, double value, bool writeEnded)
{
    if (!m_handler)
        return;
    GeneralEvent event;
    event.SetInt(Id());
    event.SetString(text);
    event.SetDouble(value);
    if (writeEnded)
    {
        wxVariantHash values;
        values[TakenKey] = static_cast<long>(m_eepromTaken);
        event.SetValues(values);
    }
    m_handler->AddPendingEvent(event);
}

void EepromTriggerFrameController::selectMode(ECUInfo::EcuMode source, ECUInfo::EcuMode target)
{
    if (!m_device)
    {
        modeTimedOut();
        return;
    }
    auto* selector =
        new DeviceModeSelector(this, this, m_device->getCommunicationBase(),
                               m_device->getSupportedBaudrates(), source, target, nullptr, false);
    // A line that goes under the switch (a pulled cable, on the way in or back after the writes) ends it as
    // a switch the ECU did not make: the worker runs no client after a failed port, and the operation would
    // wait for ever, holding every later EEPROM command.
    selector->setReportsLinkFailure(true);
    runClient(selector);
}

void EepromTriggerFrameController::runClient(CommunicationControllerClient* client)
{
    if (!m_device)
    {
        delete client;
        return;
    }
    // A cable pulled before the step reached the line: the transfer tells its own end, the link nothing.
    if (!m_link.isEnded() && m_device->looksForTheEcuOf(m_link.unit()))
    {
        delete client;
        endLinkLost();
        return;
    }
    if (!m_link.run(client))
        endNotRun();
    else
        m_stepsRun = true;
}

void EepromTriggerFrameController::endLinkLost()
{
    if (m_finished)
        return;
    Logger::log(LOG_ERROR,
                "EepromTriggerFrameController: the link lost the ECU before the transfer's next step");
    m_finished = true;
    m_reading = false;
    m_switchingBack = false;
    if (m_operation != OP_DOWNLOAD)
        post(OperationEnd::linkLostBeforeItsStep(m_stepsRun), 100);
    else if (m_handler)
    {
        // As the EEPROM's reader tells a line that went under it.
        GeneralEvent event;
        event.SetString(LinkLostText);
        event.SetInt(3);
        m_handler->AddPendingEvent(event);
    }
    // No resume: the device controller, which heard of the lost line, finds whichever ECU comes and asks who
    // it is; a resume would take that one for the ECU that went.
}

void EepromTriggerFrameController::endNotRun()
{
    if (m_finished)
        return;
    Logger::log(LOG_ERROR, "EepromTriggerFrameController: the link did not run the transfer's next step");
    const bool held = m_link.holdsLink();
    m_finished = true;
    m_reading = false;
    m_switchingBack = false;
    if (m_handler)
    {
        GeneralEvent event;
        event.SetString(NotRunText);
        event.SetInt(m_operation == OP_DOWNLOAD ? 1 : Id());
        event.SetDouble(100);
        m_handler->AddPendingEvent(event);
    }
    // A step of its own ran on the link before: the link finds the ECU on its line anew.
    if (held && m_device)
        m_device->resume(0);
}
