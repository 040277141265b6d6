#include "projects/EepromCfgSaver.h"

#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "comm/device/tframe/EepromCfgHelper.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "firmware/id/FirmwareInfo.h"
#include "projects/EepromTriggerFrameController.h"

#include <cstring>

namespace {
EepromCfgSaverBase::ProgressMaker& progressMaker()
{
    static EepromCfgSaverBase::ProgressMaker maker;
    return maker;
}
/// Why a read the ECU stopped answering ended; the user may retry once the cable or firmware is checked.
const char* const TimeoutWhy =
    "the ECU did not answer (it may have been disconnected, or its firmware lacks this function)";
/// What a read that stopped short leaves: the files are written only of a whole EEPROM.
const char* const NothingSaved = "nothing was saved";
} // namespace

void EepromCfgSaverBase::SetProgressMaker(ProgressMaker maker)
{
    progressMaker() = std::move(maker);
}

EepromCfgSaverBase::EepromCfgSaverBase()
{
    Bind(wxEVT_GENERAL, &EepromCfgSaverBase::onGeneralEvent, this);
}

EepromCfgSaverBase::~EepromCfgSaverBase() = default;

bool EepromCfgSaverBase::prepare(const wxString& firmwareFolder, bool use16x14)
{
    wxString why;
    m_prepared = m_layout.read(firmwareFolder, use16x14, &why);
    if (!m_prepared)
        fail(FAILED, "Could not save config: " + why, "Config has NOT been saved.\n" + why);
    return m_prepared;
}

void EepromCfgSaverBase::save(bool showProgress)
{
    if (!m_prepared)
    {
        fail(FAILED, "Could not save config: the firmware files were not read", "Config has NOT been saved.");
        return;
    }
    m_result = RUNNING;
    if (showProgress && progressMaker())
        m_progress = progressMaker()();
    m_end = std::make_unique<OperationEnd>(commandName());
    m_end->onEnd([this] {
        closeProgress();
        endTransfer();
    });
    m_end->whenSilent([](wxString&, wxString& kept) { kept = NothingSaved; });
    m_end->heard();
    getEepromData();
}

void EepromCfgSaverBase::postResult(int code)
{
    GeneralEvent event;
    event.SetInt(code);
    AddPendingEvent(event);
}

void EepromCfgSaverBase::onGeneralEvent(GeneralEvent& event)
{
    if (event.GetString() == "EEPROM_DL_PROGRESS")
    {
        if (m_end)
            m_end->heard();
        if (m_progress)
            m_progress->update(std::min(99, int(event.GetDouble())));
        return;
    }
    if (event.GetString() == EepromTriggerFrameController::NotRunText)
    {
        // The link told the user why (another ECU answers): nothing was read, and no box says it again.
        if (m_end)
            m_end->finished();
        m_result = FAILED;
        ErrorPresenter::get().userLog(UL_ERROR,
                                      "Could not save config: the ECU it was given for does not answer");
        closeProgress();
        return;
    }
    switch (event.GetInt())
    {
    case SAVED:
        if (m_result == RUNNING)
            saveToCfgFile(m_valid);
        break;
    case FAILED:
        fail(FAILED,
             m_failureReason.empty() ? wxString("Could not save config")
                                     : "Could not save config: " + m_failureReason,
             m_failureReason.empty() ? wxString("Config has NOT been saved.")
                                     : "Config has NOT been saved.\n" + m_failureReason);
        break;
    case TIMED_OUT:
        if (event.GetString() == EepromTriggerFrameController::LinkLostText)
        {
            const wxVariantHash values = event.GetValues();
            const auto answered = values.find(EepromReaderTFFormat::AnsweredKey);
            endShort(TIMED_OUT, OperationEnd::linkLost(
                                    answered == values.end() ? 0 : unsigned(answered->second.GetLong()),
                                    EepromReaderTFFormat::Reads));
        }
        else
            endShort(TIMED_OUT, TimeoutWhy);
        break;
    default:
        break;
    }
    closeProgress();
}

wxString EepromCfgSaverBase::saveToCfgFile(unsigned valid)
{
    const wxDateTime now = m_clock ? m_clock() : wxDateTime::Now();
    const wxString path = QuorCfg2::FileName(DirHelper::GetPath(DH_WORKDIR, true), now);
    const wxString header = QuorCfg2::Header(now, toString() == "ECU" ? identity() : nullptr);
    wxString why;
    if (!AtomicFile::write(path, QuorCfg2::Format(header, m_layout.fields(), m_image.data(), valid), &why))
    {
        fail(FAILED, "Could not save config: " + why, "Config has NOT been saved.\n" + why);
        return wxString();
    }
    m_cfgFile = path;
    m_result = SAVED;
    if (m_end)
        m_end->finished();
    ErrorPresenter::get().userLog(UL_OK, "Config has been saved to: " + path);
    // The progress window goes first: while it is up it holds the keyboard, and the box would not take
    // Return or Escape.
    closeProgress();
    // Both files are the user's: the raw dump beside the configuration holds every byte the ECU gave.
    wxString text = "Config has been saved to:\n" + path;
    if (!m_dumpFile.empty())
        text << "\n\nThe raw EEPROM dump has been saved to:\n" << m_dumpFile;
    else if (toString() == "ECU")
        text << "\n\nThe raw EEPROM dump could not be written.";
    ErrorPresenter::get().showInfo("Information", text);
    return path;
}

void EepromCfgSaverBase::fail(Result result, const wxString& userLine, const wxString& message)
{
    if (m_result == SAVED)
    {
        // The file is written; a late failure (the switch back) does not undo that.
        ErrorPresenter::get().userLog(UL_WARNING, userLine);
        return;
    }
    m_result = result;
    // Only the first failure is shown.
    if (m_failureShown)
    {
        Logger::log(LOG_ERROR, userLine);
        return;
    }
    m_failureShown = true;
    if (m_end)
        m_end->finished();
    ErrorPresenter::get().userLog(UL_ERROR, userLine);
    // The box takes the keyboard only once the progress window is gone.
    closeProgress();
    ErrorPresenter::get().showError("Error", message);
}

void EepromCfgSaverBase::endShort(Result result, const wxString& why)
{
    if (m_result == SAVED || m_failureShown || !m_end)
    {
        fail(result, "Could not save config: " + why, OperationEnd::text(commandName(), why, NothingSaved));
        return;
    }
    m_result = result;
    m_failureShown = true;
    m_end->notFinished(why, NothingSaved);
}

void EepromCfgSaverBase::closeProgress()
{
    if (m_progress)
        m_progress->update(100);
    m_progress.reset();
}

EepromCfgSaverK7::EepromCfgSaverK7(QuorDeviceControllerBase* device, const FirmwareInfo* info,
                                   OperationUnit unit)
    : m_device(device), m_info(info), m_unit(std::move(unit))
{
    Bind(wxEVT_EEPROM_RAWDATA, &EepromCfgSaverK7::onEepromRawDataEvent, this);
}

EepromCfgSaverK7::~EepromCfgSaverK7() = default;

bool EepromCfgSaverK7::isFinished() const
{
    return !m_transfer || m_transfer->isFinished();
}

wxString EepromCfgSaverK7::commandName() const
{
    return m_unit.givenBy().empty() ? EepromCfgSaverBase::commandName() : m_unit.givenBy();
}

void EepromCfgSaverK7::endTransfer()
{
    // A transfer still under way gives the link back as it ends. One that ended on a lost line is kept: the
    // device controller finds whichever ECU comes on its own, and an end here would resume the link on it
    // as if it were the ECU that went.
    if (m_transfer && !m_transfer->isFinished())
        m_transfer.reset();
}

void EepromCfgSaverK7::getEepromData()
{
    m_transfer = std::make_unique<EepromTriggerFrameController>(m_device, this, m_unit);
    m_transfer->downloadEeprom();
}

void EepromCfgSaverK7::onEepromRawDataEvent(EepromRawDataEvent& event)
{
    const SharedBytes& data = event.GetSharedData();
    m_valid = data ? unsigned(data->size()) : 0;
    if (m_valid != EepromImage::Bytes)
    {
        m_failureReason = wxString::Format("the ECU gave %u bytes instead of 4096", m_valid);
        postResult(FAILED);
        return;
    }
    std::memcpy(m_image.data(), data->data(), EepromImage::Bytes);
    FirmwareInfo info = m_info ? *m_info : FirmwareInfo();
    m_dumpFile = EepromCfgHelper::saveBufferToFile(m_image.data(), EepromImage::Bytes,
                                                   m_info ? &info : nullptr, wxString());
    if (m_dumpFile.empty())
        Logger::log(LOG_ERROR, "The raw EEPROM dump could not be written");
    postResult(SAVED);
}

EEpromConfigLoader::EEpromConfigLoader(const wxString& dumpPath) : m_dumpPath(dumpPath) {}

void EEpromConfigLoader::getEepromData()
{
    if (!RawEepromDump::Load(m_dumpPath, m_image, m_failureReason))
    {
        m_valid = 0;
        postResult(FAILED);
        return;
    }
    m_valid = EepromImage::Bytes;
    postResult(SAVED);
}
