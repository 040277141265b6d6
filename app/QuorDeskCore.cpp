#include "app/QuorDeskCore.h"

#include "comm/packets/QuorLogReader.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "config/UserLog.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>

namespace {
QuorDeskCore::LogViewBuilder& viewBuilder()
{
    static QuorDeskCore::LogViewBuilder builder;
    return builder;
}
} // namespace

void QuorDeskCore::SetLogViewBuilder(LogViewBuilder builder)
{
    viewBuilder() = std::move(builder);
}

QuorDeskCore::QuorDeskCore(wxVariantHash& params) : m_params(params) {}

QuorDeskCore::~QuorDeskCore()
{
    wxLogTrace("QuorDeskCore", "QuorDeskCore::~QuorDeskCore()");
    if (m_frame)
        m_frame->Unbind(wxEVT_DESTROY, &QuorDeskCore::onFrameDestroy, this);
    CleanUp();
}

bool QuorDeskCore::Init()
{
    auto parentIt = m_params.find("parent");
    wxWindow* parent =
        parentIt == m_params.end() ? nullptr : wxDynamicCast(parentIt->second.GetWxObjectPtr(), wxWindow);
    if (!parent)
        return false;

    m_context = std::make_unique<QuorContext>();
    auto fileIt = m_params.find("logfile");
    if (fileIt == m_params.end())
        return false;
    m_logFile = fileIt->second.GetString();

    // A log that cannot be read would give an empty frame with a made-up description: refuse it.
    QuorLogReader reader;
    reader.SetInputFile(m_logFile);
    const int header = reader.ParseHeader();
    if (header != QuorLogReader::HEADER_OK)
    {
        const wxString text = wxString::Format("The log cannot be opened: %s", m_logFile);
        wxLogWarning("QuorDeskCore::Init() %s (%d)", text, header);
        UserLog::vLog(QuorMessage(MSG_ERROR, wxEmptyString, text, wxEmptyString), 1, 1);
        return false;
    }

    m_mtConfigData = std::make_unique<MTConfigData>();
    m_rtValues = std::make_unique<DoubleHash>(100);

    m_rtDataMgr = std::make_unique<RTDataMgrFacade>();
    m_context->setObject("RTDataMgrBase", m_rtDataMgr.get());
    m_rtDataInput = std::make_unique<RTDataInputVEZA>(&m_mtConfigData->getSymbolMgr(), m_rtValues.get());
    m_rtDataMgr->registerInput(m_rtDataInput.get());
    m_rtDataMgr->selectInput(RTDataInputVEZA::TYPE);

    m_stDataMgr = std::make_unique<STDataMgrFacade>();
    m_context->setObject("STDataMgrBase", m_stDataMgr.get());
    m_viewerModel = std::make_unique<STDataModelSerial>(m_mtConfigData->getSymbolTable(),
                                                        &m_mtConfigData->getVEZADescriptor());
    m_deviceModel = std::make_unique<STDataModelSerial>(m_mtConfigData->getSymbolTable(),
                                                        &m_mtConfigData->getVEZADescriptor());
    m_stDataMgr->setModel(m_viewerModel.get());
    m_stDataMgr->setDeviceModel(m_deviceModel.get());

    RawLogHelper::fillFirmwareInfo(m_firmwareInfo, reader.getHeader());
    if (!MTConfigHelper::parseMTConfigData(m_firmwareInfo, m_mtConfigData.get(), false, MTConfigLoadOptions::Session()))
        wxLogWarning("QuorDeskCore::Init() no ECU description for %s",
                     m_firmwareInfo.getFirmwareVersionText());

    m_frame = new wxFrame(parent, wxID_ANY, m_logFile);
    m_frame->Bind(wxEVT_DESTROY, &QuorDeskCore::onFrameDestroy, this);
    m_frame->CreateStatusBar(3);
    m_frame->SetStatusText("Firmware version: " + reader.getHeaderValue(RawLogHelper::VERSION), 1);
    m_frame->SetStatusText("Config version: " + FirmwareVersion(m_mtConfigData->m_iniVersion).toString(), 2);

    long gaugeType = DEFAULT_GAUGE_TYPE;
    auto typeIt = m_params.find("gaugetype");
    if (typeIt != m_params.end())
        gaugeType = typeIt->second.GetLong();
    if (viewBuilder())
        viewBuilder()(*this, *m_frame, gaugeType);
    m_frame->Show(true);
    return true;
}

void QuorDeskCore::setToForeground()
{
    if (m_frame && m_frame->GetParent())
        m_frame->SetWindowStyleFlag(m_frame->GetWindowStyleFlag() | wxFRAME_FLOAT_ON_PARENT);
}

void QuorDeskCore::CleanUp()
{
    m_view.reset();
    if (m_context)
    {
        m_context->removeObject("RTDataMgrBase");
        m_context->removeObject("STDataMgrBase");
    }
    if (m_rtDataMgr)
        m_rtDataMgr->UnregisterAll();
    m_rtDataMgr.reset();
    m_rtDataInput.reset();
    m_stDataMgr.reset();
    m_viewerModel.reset();
    m_deviceModel.reset();
    m_mtConfigData.reset();
    m_rtValues.reset();
    wxLogTrace("QuorDeskCore", "QuorDeskCore::CleanUp()");
}

void QuorDeskCore::onFrameDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_frame)
        return;
    // The frame's widgets are gone with it: nothing is left that uses this context.
    m_frame = nullptr;
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(this);
    else
        delete this;
}
