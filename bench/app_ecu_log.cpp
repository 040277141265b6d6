// The ECU log's packet write path while a plain log runs: realtime packets as the device link delivers
// them, handed to the log in batches; the file is started again between batches so it stays small.
#include <benchmark/benchmark.h>

#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "app/ECULogControl.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"

namespace {
// Times ECULogControl::process against a host that returns null for config data, models, command
// sink and history, leaving just the firmware identity and the source name to work with. The
// folder and settings are in place before the log is created. A ring of 256 packets is then built
// once and replayed by every batch, while starting, stopping and deleting the log stay outside the
// timed part.
class BenchHost : public ECULogHost
{
public:
    const FirmwareInfo& getFirmwareInfo() override { return info; }
    MTConfigData* getConfigData() override { return nullptr; }
    STDataModelBase* getViewerModel() override { return nullptr; }
    RTDataMgrBase* getRTDataMgr() override { return nullptr; }
    CommandRequestBase* getCommandSink() override { return nullptr; }
    ECULogHistory* getLogHistory() override { return nullptr; }
    wxString getStaticSourceAsString() override { return "ECU"; }
    void storeAnalysis(const wxString&, const ECULogAnalysis&) override {}
    FirmwareInfo info;
};

void BM_EcuLogRealtimePackets(benchmark::State& state)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    const wxString folder = wxFileName::CreateTempFileName("quorbench");
    // The call above leaves an empty file to reserve the name; it must go before a directory can
    // take that name.
    wxRemoveFile(folder);
    wxFileName::Mkdir(folder);
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, folder);
    DirHelper::SetPath(DH_WORKDIR, folder);
    ConfigHelper2::Scope settings;
    ConfigHelper2::init();
    QDPreferences::Scope preferences;

    BenchHost host;
    host.info.setDevice(ECUInfo::DEVICE_K7);
    host.info.m_serialNumber = "K7_1";
    host.info.setFirmwareVersion("1.1.85");
    ECULogControl log(host, nullptr);

    // A realtime frame of the usual size, its counter bytes changing.
    std::vector<VEZAPacket> packets;
    unsigned char payload[64];
    for (int i = 0; i < 256; ++i)
    {
        // Byte b of packet i is (i + b) modulo 256, so packet 255 starts 255, 0, 1 and no two
        // packets are alike.
        for (int b = 0; b < 64; ++b)
            payload[b] = static_cast<unsigned char>(i + b);
        packets.emplace_back(0, 7, 64, payload, 0);
    }

    constexpr int kBatch = 20000;
    for (auto _ : state)
    {
        state.PauseTiming();
        log.setECULog(true, false);
        state.ResumeTiming();
        // The mask wraps the index round the ring: 20000 packets are 78 full turns and 32 more,
        // from packet 0 in each batch.
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(log.process(packets[i & 255]));
        state.PauseTiming();
        log.setECULog(false, false);
        wxRemoveFile(log.getLogFileName());
        // The timer must be running again when the loop asks for its next round.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_EcuLogRealtimePackets)->Unit(benchmark::kMillisecond);
} // namespace
