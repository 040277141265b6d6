#include "app/LogFrameView.h"

#include "app/DefaultGaugeDescManager.h"
#include "app/ProgramModules.h"
#include "app/QuorDeskCore.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorException.h"
#include "common/ui/WorkAside.h"
#include "config/DeviceConfigHelper.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "descriptors/MultiGraphDesc.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "parsers/MTConfigData.h"
#include "widgets/WidgetFactory.h"
#include "widgets/groups/GaugeCarrierFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/wxsqlite3.h>

#include <memory>

namespace {

/// The names the view puts into the frame's registry; they go again with the view.
const char* const kRegistered[] = {"LogHistoryBase", "LogHistoryMultigraph", "GaugeDescManager",
                                   "GaugeGroupManager", "WidgetFactoryManager"};

/// Everything the frame's gauge finds through the frame's registry, for the life of the frame's context.
/// The gauge itself is a window of the frame and goes with it, before this.
struct LogFrameView
{
    explicit LogFrameView(QuorDeskCore& core) : context(core.getContext()), gauges(context), editors(context)
    {
        MTConfigData* description = core.getConfigData();
        history = std::make_unique<LogHistoryMgr>(core.getRTDataMgr(), core.getSTDataMgr(),
                                                  &description->getSymbolMgr());
        context->setObject("LogHistoryBase", history.get());
        multigraph = std::make_unique<LogHistoryMultigraph>(history.get());
        context->setObject("LogHistoryMultigraph", multigraph.get());
        // The descriptors only colour and label the gauge: without their store it still shows the log.
        try
        {
            descs = createDefaultGaugeDescManager(description);
        }
        catch (QuorExceptionBase& e)
        {
            Logger::log(LOG_MESSAGE, "LogFrameView: no gauge descriptors: " + e.toString());
        }
        catch (wxSQLite3Exception& e)
        {
            Logger::log(LOG_MESSAGE, "LogFrameView: no gauge descriptors: " + e.GetMessage());
        }
        groups = std::make_unique<GaugeGroupManagerSQL>(nullptr, nullptr, description, history.get());
        groups->SetQuorContext(context);
        groups->m_gaugeDescManager = descs.get();
        if (descs)
        {
            descs->m_groupManager = groups.get();
            context->setObject("GaugeDescManager", descs.get());
        }
        context->setObject("GaugeGroupManager", groups.get());

        // A log of some megabytes takes seconds to read: it is read on a worker while the windows keep
        // painting, as the frame's own history that nothing shows yet.
        bool loaded = false;
        const wxString& path = core.getLogFile();
        WorkAside::Run(core.getFrame() ? core.getFrame()->GetParent() : nullptr, "Opening a log",
                       "Reading " + path, [&] { loaded = history->loadHistoryFromLog(path); });
        if (!loaded)
            Logger::log(LOG_MESSAGE, "LogFrameView: the log's records could not be read: " + path);
        history->initST(description->getVEZADescriptor());
        const int device = core.getFirmwareInfo().getDevice();
        if (descs)
            descs->LoadDescriptors(device);

        editors.m_config = description;
        factories.SetFactory(&gauges);
        factories.SetFactory(&editors);
        context->setObject("WidgetFactoryManager", &factories);
    }

    ~LogFrameView()
    {
        for (const char* name : kRegistered)
            context->removeObject(name);
    }

    QuorContext* context;
    std::unique_ptr<LogHistoryMgr> history;
    std::unique_ptr<LogHistoryMultigraph> multigraph;
    std::unique_ptr<GaugeDescManager> descs;
    std::unique_ptr<GaugeGroupManagerSQL> groups;
    WidgetFactoryManager factories;
    QuorWidgetBaseFactory gauges;
    UserConfigGaugeFactory editors;
};

void buildLogFrame(QuorDeskCore& core, wxFrame& frame, long gaugeType)
{
    auto view = std::make_shared<LogFrameView>(core);
    core.setView(view);

    auto* carrier = new GaugeCarrierPanel(&frame, core.getContext());
    carrier->OnlyOneGauge(true);
    carrier->SetShaped(false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(carrier, 1, wxEXPAND);
    frame.SetSizer(sizer);
    frame.SetClientSize(800, 600);
    frame.Layout();

    GaugeProperties record;
    record.m_x = 0;
    record.m_y = 0;
    record.m_width = 800;
    record.m_height = 600;
    record.m_type = static_cast<int>(gaugeType);
    record.m_descName = "1";
    record.m_themeName = "1";
    if (!carrier->AddGauge(record))
        Logger::logf(LOG_MESSAGE, "LogFrameView: no gauge of type %ld for %s", gaugeType, core.getLogFile());
    view->history->refreshLastPosition();
}

} // namespace

void InstallLogFrameView()
{
    QuorDeskCore::SetLogViewBuilder(buildLogFrame);
}
