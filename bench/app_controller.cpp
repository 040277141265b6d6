// The central controller's packet road while an ECU log runs: every realtime packet as the device link
// delivers it, down the record road the controller lays (comm/packets/RecordRoad) to the log file, the
// main log history and the main window's queue. The log starts again between batches so its file stays
// small.
#include <benchmark/benchmark.h>

#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/QuorDeskController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "loghistory/LogHistoryMgr.h"
#include "widgets/WidgetFactory.h"

namespace {
void BM_ControllerPacketRoadWithEcuLog(benchmark::State& state)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    const wxString folder = wxFileName::CreateTempFileName("quorbench");
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, folder);
    DirHelper::SetPath(DH_WORKDIR, folder);
    ConfigHelper2::Scope settings;
    ConfigHelper2::init();
    QDPreferences::Scope preferences;
    QuorContextHelper::Scope registry;

    QuorDeskControllerHooks hooks;
    // The program's own history: every packet of the run is kept, as in a drive.
    hooks.logHistory = [](RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols) {
        return std::unique_ptr<LogHistoryBase>(new LogHistoryMgr(rt, st, symbols));
    };
    hooks.gaugeDescManager = [](MTConfigData*) { return std::unique_ptr<GaugeDescManager>(); };
    QuorDeskController::setHooks(hooks);

    wxEvtHandler mainWindow;
    {
        QuorDeskController controller(&mainWindow);
        controller.init();
        controller.getFirmwareInfo()->setSerialNumber("v1.1_u4711");
        controller.getFirmwareInfo()->setFirmwareVersion("1.1.85");

        // A realtime frame of the usual size, its counter bytes changing.
        std::vector<InputEvent> events(256);
        unsigned char payload[64];
        for (int i = 0; i < 256; ++i)
        {
            for (int b = 0; b < 64; ++b)
                payload[b] = static_cast<unsigned char>(i + b);
            events[i].SetPacket(VEZAPacket(0, 7, 64, payload, 0));
        }

        constexpr int kBatch = 20000;
        for (auto _ : state)
        {
            state.PauseTiming();
            controller.setECULog(true, false);
            state.ResumeTiming();
            for (int i = 0; i < kBatch; ++i)
                controller.ProcessEvent(events[i & 255]);
            state.PauseTiming();
            controller.setECULog(false, false);
            wxRemoveFile(controller.getLogFileName());
            // The main window takes its copies on its own turn of the event loop.
            mainWindow.DeletePendingEvents();
            controller.DeletePendingEvents();
            state.ResumeTiming();
        }
        state.SetItemsProcessed(state.iterations() * kBatch);
    }
    QuorDeskController::releaseRetainedModules();
    QuorDeskController::setHooks(QuorDeskControllerHooks());
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_ControllerPacketRoadWithEcuLog)->Unit(benchmark::kMillisecond);
} // namespace
