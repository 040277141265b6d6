/*
 * Builds the log's context step by step in `Init`: header check, managers and models, description,
 * then the frame with its view and dialogs. The managers and the description are tied together by
 * raw pointers, so `CleanUp` releases them users first. Two ways lead there: the frame closes and
 * has the core deleted later, or the core is deleted first and cuts its ties to the frame. Either
 * way the dialogs go before the frame's base class is torn down.
 */
#include "app/QuorDeskCore.h"

#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/QuorLogReader.h"
#include "common/QuorContext.h"
#include "common/QuorMessage.h"
#include "common/ui/HelpUtil.h"
#include "config/UserLog.h"
#include "data/RTDataMgr.h"
#include "data/RawLogHelper.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/UserMenuRefresher.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "widgets/GaugeProperties.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/menu.h>

namespace {
// A function-local static is created on first use, so a builder can be installed even during
// another unit's static initialisation. It is empty until then, which `Init` tests.
QuorDeskCore::LogViewBuilder& viewBuilder()
{
    static QuorDeskCore::LogViewBuilder builder;
    return builder;
}
} // namespace

/// The log's frame. The dialog manager sits on its handler chain and must step off before the framework
/// takes the frame down, which it cannot do from inside the frame's own destroy notice.
class QuorDeskCore::LogFrame : public wxFrame
{
public:
    LogFrame(wxWindow* parent, const wxString& title, QuorDeskCore* core, long style)
        : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style), m_core(core)
    {
    }
    // Runs before wxFrame's own destructor, so the dialog manager leaves a handler chain that is
    // still whole.
    ~LogFrame() override
    {
        if (m_core)
            m_core->releaseDialogs();
    }

    // Not owned; null once the core has been deleted ahead of the frame.
    QuorDeskCore* m_core;
};

void QuorDeskCore::SetLogViewBuilder(LogViewBuilder builder)
{
    viewBuilder() = std::move(builder);
}

QuorDeskCore::QuorDeskCore(wxVariantHash& params) : m_params(params) {}

QuorDeskCore::~QuorDeskCore()
{
    wxLogTrace("QuorDeskCore", "QuorDeskCore::~QuorDeskCore()");
    // Still set only when the core goes before its frame, or no destroy notice came yet. Without
    // these two steps the frame would later call into a deleted core.
    if (m_frame)
    {
        m_frame->Unbind(wxEVT_DESTROY, &QuorDeskCore::onFrameDestroy, this);
        static_cast<LogFrame*>(m_frame)->m_core = nullptr;
    }
    CleanUp();
}

bool QuorDeskCore::Init()
{
    // A missing entry and an object that is not a window both end as null and are refused.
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

    // Created empty and filled by the parse below. The input and the models get parts of this same
    // object first, so it must be filled in place and not replaced.
    m_mtConfigData = std::make_unique<MTConfigData>();
    m_rtValues = std::make_unique<DoubleHash>(100);

    m_rtDataMgr = std::make_unique<RTDataMgrFacade>();
    // The registry gets a raw pointer; `CleanUp` takes the name out again before the manager is
    // deleted.
    m_context->setObject("RTDataMgrBase", m_rtDataMgr.get());
    m_rtDataInput = std::make_unique<RTDataInputVEZA>(&m_mtConfigData->getSymbolMgr(), m_rtValues.get());
    m_rtDataMgr->registerInput(m_rtDataInput.get());
    m_rtDataMgr->selectInput(RTDataInputVEZA::TYPE);

    m_stDataMgr = std::make_unique<STDataMgrFacade>();
    m_context->setObject("STDataMgrBase", m_stDataMgr.get());
    // Two separate models over one description: one for what the viewers show, one standing for
    // the device's side.
    m_viewerModel = std::make_unique<STDataModelSerial>(m_mtConfigData->getSymbolTable(),
                                                        &m_mtConfigData->getVEZADescriptor());
    m_deviceModel = std::make_unique<STDataModelSerial>(m_mtConfigData->getSymbolTable(),
                                                        &m_mtConfigData->getVEZADescriptor());
    m_stDataMgr->setModel(m_viewerModel.get());
    m_stDataMgr->setDeviceModel(m_deviceModel.get());

    // The firmware identity comes from the log's header and selects the description to parse, so
    // it has to be filled first. A failed parse is only logged, and the frame still opens.
    RawLogHelper::fillFirmwareInfo(m_firmwareInfo, reader.getHeader());
    if (!MTConfigHelper::parseMTConfigData(m_firmwareInfo, m_mtConfigData.get(), false,
                                           MTConfigLoadOptions::Session()))
        wxLogWarning("QuorDeskCore::Init() no ECU description for %s",
                     m_firmwareInfo.getFirmwareVersionText());

    // The toolkit keeps a frame above its parent only when it is made so; the flag set later does nothing.
    const auto floatingIt = m_params.find("floating");
    const bool floating = floatingIt != m_params.end() && floatingIt->second.GetBool();
    m_frame = new LogFrame(parent, m_logFile, this,
                           wxDEFAULT_FRAME_STYLE | (floating ? wxFRAME_FLOAT_ON_PARENT : 0L));
    // From here on, closing the frame ends the core's life, so the core must have been created
    // with `new`.
    m_frame->Bind(wxEVT_DESTROY, &QuorDeskCore::onFrameDestroy, this);
    HelpUtil::bindHelpKey(m_frame, "Log viewers");
    auto* menuBar = new wxMenuBar;
    m_frame->SetMenuBar(menuBar);
    // Field 0 stays free, as wxFrame shows menu help there by default; the two versions take
    // fields 1 and 2.
    m_frame->CreateStatusBar(3);
    m_frame->SetStatusText("Firmware version: " + reader.getHeaderValue(RawLogHelper::VERSION), 1);
    m_frame->SetStatusText("Config version: " + FirmwareVersion(m_mtConfigData->m_iniVersion).toString(), 2);

    // With no "gaugetype" entry the builder receives 7.
    long gaugeType = DEFAULT_GAUGE_TYPE;
    auto typeIt = m_params.find("gaugetype");
    if (typeIt != m_params.end())
        gaugeType = typeIt->second.GetLong();
    // Has to come before `createDialogs`, which looks up the gauge descriptors that the view
    // registers. With no builder installed the frame opens without a view.
    if (viewBuilder())
        viewBuilder()(*this, *m_frame, gaugeType);
    createDialogs(menuBar);
    m_frame->Show(true);
    return true;
}

void QuorDeskCore::createDialogs(wxMenuBar* menuBar)
{
    // The gauge descriptors colour the table editors; the view made them, when their store opened.
    auto* descs = dynamic_cast<GaugeDescManager*>(m_context->getObject("GaugeDescManager"));
    m_commandSink = std::make_unique<CommandRequestDummy>();
    m_dialogManager =
        std::make_unique<UserDialogManager>(m_frame, m_mtConfigData.get(), m_stDataMgr.get(),
                                            m_rtDataMgr.get(), menuBar, descs, nullptr, nullptr);
    // The link always reports false and -1.0, as no device stands behind this frame.
    m_dialogManager->setCommandLink(
        m_commandSink.get(), [] { return false; }, [] { return -1.0; });
    m_dialogManager->setFirmwareVersion(m_firmwareInfo.getFirmwareVersionText());
    m_menuRefresher = std::make_unique<UserMenuRefresher>(m_dialogManager.get(), menuBar);
    // Registered so that configuration changes reach the menus; the direct `update` sets their
    // first state.
    m_stDataMgr->RegisterViewer(m_menuRefresher.get());
    m_menuRefresher->update();
}

// Reached from the frame's destructor and again from `CleanUp`; the second call finds empty
// pointers and does nothing. The refresher holds a raw pointer to the dialog manager, so it goes
// first.
void QuorDeskCore::releaseDialogs()
{
    m_menuRefresher.reset();
    m_dialogManager.reset();
}

void QuorDeskCore::setToForeground()
{
    if (m_frame)
        m_frame->Raise();
}

// The order matters: dialogs and view use the managers, the realtime manager uses its input, the
// configuration manager uses both models, and input and models use the description. Each user is
// deleted before what it points to. The destructor calls this again after an explicit call, when
// the resets have nothing left to do.
void QuorDeskCore::CleanUp()
{
    releaseDialogs();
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
    // Destroy events are command events and travel up from child windows, so a closing child's
    // notice arrives here too and must not end the core.
    if (event.GetEventObject() != m_frame)
        return;
    // The frame's widgets go with it: nothing is left that uses this context once they are gone.
    auto* frame = static_cast<LogFrame*>(m_frame);
    // Cleared so that the destructor does not unbind from a frame that is already going.
    m_frame = nullptr;
    // Deletion waits until the application clears its pending objects, because this handler is
    // still running on the core and the frame's widgets may still use the managers.
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(this);
    else
    {
        frame->m_core = nullptr;
        delete this;
    }
}
