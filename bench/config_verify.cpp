// The verify's compare of a configuration file with the pages read back from the ECU, on the whole default
// configuration of firmware 1.2.23 as the program ships it, read against the shipped description and header:
// every byte the file gives compared by place, each value that differs told by its own bits (a value of
// several bytes once, a bit field by its field), then the named values compared by name. The ECU holds
// another number in every byte the file gives, or in a share of them spread over the pages (about 2,070
// and about 564 differing values). Aim: the compare grows with the bytes that differ, not with those times
// the description's symbols; the compare by name alone is measured beside it, so that what the compare by
// place adds is the difference.
#include <benchmark/benchmark.h>

#include "comm/device/QuorDeviceControllerBase.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/QuorCommand.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
/// A connected k7 ECU of firmware 1.2.23 that takes every request and answers none: the compare runs on the
/// pages the bench gives it.
class SilentEcu : public QuorDeviceControllerBase
{
public:
    SilentEcu()
    {
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.2.23");
        m_deviceInfo.m_firmwareInfo.setSerialNumber("UNKNOWN");
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned) override {}
    void request(std::unique_ptr<QuorCommand>) override {}
};

/// The shipped description and default configuration of firmware 1.2.23, found as the program finds them,
/// and the ECU's pages as the program holds them.
struct Shipped
{
    /// The manager's watch is a timer: the console application's traits give one.
    static bool consoleApplication()
    {
        wxApp::SetInstance(new wxAppConsole);
        return true;
    }
    Shipped()
    {
        Logger::setSilent(true);
        DirHelper::SetPath(DH_CONFIG, wxString(QUOR_SOURCE_DIR) + "/compiled/k7-1.2.23/");
        DirHelper::SetPath(DH_FW_DESC, wxString(QUOR_SOURCE_DIR) + "/resources/sample/fw_desc/");
        DirHelper::SetPath(DH_PROJECTS, wxString(QUOR_SOURCE_DIR) + "/resources/sample/fw_desc/");
        if (!wxFileName::FileExists(QUOR_SHIPPED_CONFIG))
        {
            std::fprintf(stderr, "no shipped configuration at %s\n", QUOR_SHIPPED_CONFIG);
            std::abort();
        }
        FirmwareInfo ecu;
        ecu.setFirmwareVersion("1.2.23");
        ecu.setSerialNumber("UNKNOWN");
        FirmwareConfigLoader loader;
        loader.setDestinationFwInfo(&ecu);
        loader.setMTConfigData(&description);
        if (!loader.parse(wxArrayString(1, &file)))
        {
            std::fprintf(stderr, "the shipped description does not load\n");
            std::abort();
        }
    }
    const bool application = consoleApplication();
    wxInitializer init;
    DirHelper::Scope dirs;
    const wxString file = QUOR_SHIPPED_CONFIG;
    MTConfigData description;
};

Shipped& shipped()
{
    static Shipped s;
    return s;
}

/// A verify of the shipped configuration set up against an ECU that holds its bytes but `count` of them
/// (spread evenly over the bytes the file gives; 0: every one) otherwise, each of those with its bits
/// inverted, so that every bit field over it and every wide value it is a byte of differs too.
struct Verify
{
    explicit Verify(size_t count)
        : device(shipped().description.getSymbolTable(), &shipped().description.getVEZADescriptor()),
          manager(&ecu, &device)
    {
        if (manager.init(-1, FirmwareConfigManager::CONFIG_BOTH) != FirmwareConfigManager::INIT_READY)
        {
            std::fprintf(stderr, "the verify does not start\n");
            std::abort();
        }
        manager.createUploadConfig(shipped().file);
        if (manager.isConfigRefused())
        {
            std::fprintf(stderr, "the shipped configuration is refused: %s\n",
                         static_cast<const char*>(manager.getRefusalReason().utf8_str()));
            std::abort();
        }
        // The first compare builds the file's image and the bytes it gives.
        manager.compareConfigs();
        const ConfigDataPosArray& defined = manager.getDefinedData();
        const STDataModelBase& file = manager.getCreator()->m_model;
        const size_t n = defined.size();
        const size_t otherwise = count == 0 || count > n ? n : count;
        for (size_t i = 0; i < n; ++i)
        {
            const unsigned char byte = file.getRawData(defined[i].pageNo, defined[i].pageOffset);
            const bool differs = i * otherwise / n != (i + 1) * otherwise / n;
            device.setRawData(differs ? static_cast<unsigned char>(~byte) : byte, defined[i].pageNo,
                              defined[i].pageOffset, 0);
        }
        manager.compareConfigs();
        if (manager.getConfigVerifyResult() || manager.getDifferingValues().size() < otherwise / 2)
        {
            std::fprintf(stderr, "the compare did not find what the bench made the ECU hold\n");
            std::abort();
        }
    }
    SilentEcu ecu;
    STDataModelSerial device;
    FirmwareConfigManager manager;
};

/// The verify's compare (by place and by name), the ECU holding `range(0)` of the file's bytes otherwise.
void BM_VerifyCompareOfTheShippedConfiguration(benchmark::State& state)
{
    Verify verify(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        verify.manager.compareConfigs();
        benchmark::DoNotOptimize(verify.manager.getConfigVerifyResult());
    }
    state.counters["bytes"] = static_cast<double>(verify.manager.getDefinedData().size());
    state.counters["values"] = static_cast<double>(verify.manager.getDifferingValues().size());
}
// 0: every byte the file gives differs (2,093 bytes, 2,108 values); then about 2,070 and 564 values.
BENCHMARK(BM_VerifyCompareOfTheShippedConfiguration)
    ->Arg(0)
    ->Arg(2060)
    ->Arg(560)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

/// The compare by name alone, which the verify's compare makes after the one by place.
void BM_CompareByNameOfTheShippedConfiguration(benchmark::State& state)
{
    Verify verify(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        std::unique_ptr<FirmwareConfigDifferences> differences(
            verify.manager.getCreator()->compareConfig(&verify.device));
        benchmark::DoNotOptimize(differences.get());
    }
}
BENCHMARK(BM_CompareByNameOfTheShippedConfiguration)
    ->Arg(0)
    ->Arg(2060)
    ->Arg(560)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
} // namespace
