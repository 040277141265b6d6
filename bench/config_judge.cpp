// The judge of a configuration file's lines, on the whole default configuration of firmware 1.2.23 as the
// program ships it (583 lines: every named value, table row, EEPROM row and page line of the firmware),
// read against the shipped description and header. Every road a file takes into the program asks it once
// before anything of the file is taken (open, upload, verify, the editors' imports). Aim: the judge of the
// lines under 2.7 ms (1.5 times the 1.8 ms of the checks it replaced), the judge with the table fitting's
// check not much more, and a whole open (read, judge, fit, write into an image) not much more than the read.
#include <benchmark/benchmark.h>

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
/// The shipped description, header and default configuration of firmware 1.2.23, found as the program
/// finds them.
struct Shipped
{
    Shipped()
    {
        Logger::setSilent(true);
        DirHelper::SetPath(DH_CONFIG, wxString(QUOR_SOURCE_DIR) + "/compiled/k7-1.2.23/");
        DirHelper::SetPath(DH_FW_DESC, wxString(QUOR_SOURCE_DIR) + "/resources/sample/fw_desc/");
        DirHelper::SetPath(DH_PROJECTS, wxString(QUOR_SOURCE_DIR) + "/resources/sample/fw_desc/");
        files.Add(QUOR_SHIPPED_CONFIG);
        if (!wxFileName::FileExists(files[0]))
        {
            std::fprintf(stderr, "no shipped configuration at %s\n", QUOR_SHIPPED_CONFIG);
            std::abort();
        }
        ecu.setFirmwareVersion("1.2.23");
        ecu.setSerialNumber("UNKNOWN");
    }
    wxInitializer init;
    DirHelper::Scope dirs;
    wxArrayString files;
    FirmwareInfo ecu;
};

Shipped& shipped()
{
    static Shipped s;
    return s;
}

/// A loader that has read the shipped configuration, nothing of it judged yet.
std::unique_ptr<FirmwareConfigLoader> readShipped(MTConfigData& description)
{
    auto loader = std::make_unique<FirmwareConfigLoader>();
    loader->setDestinationFwInfo(&shipped().ecu);
    loader->setMTConfigData(&description);
    if (!loader->parse(shipped().files))
    {
        std::fprintf(stderr, "the shipped configuration is refused:\n%s",
                     static_cast<const char*>(loader->getErrors().toString().utf8_str()));
        std::abort();
    }
    return loader;
}

/// One judge of a freshly read loader: the lines alone (linesFit), or the one call every road makes, the
/// lines and the table fitting's check (judge).
template <bool Whole> void judgeShipped(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        MTConfigData description;
        std::unique_ptr<FirmwareConfigLoader> loader = readShipped(description);
        state.ResumeTiming();
        if (Whole ? !loader->judge().empty() : !loader->linesFit())
            std::abort();
        state.PauseTiming();
        loader.reset();
        state.ResumeTiming();
    }
}

void BM_LinesOfTheShippedConfiguration(benchmark::State& state)
{
    judgeShipped<false>(state);
}
BENCHMARK(BM_LinesOfTheShippedConfiguration)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_JudgeOfTheShippedConfiguration(benchmark::State& state)
{
    judgeShipped<true>(state);
}
BENCHMARK(BM_JudgeOfTheShippedConfiguration)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenOfTheShippedConfiguration(benchmark::State& state)
{
    for (auto _ : state)
    {
        MTConfigData description;
        std::unique_ptr<FirmwareConfigLoader> loader = readShipped(description);
        STDataModelSerial image(description.getSymbolTable(), &description.getVEZADescriptor());
        if (!loader->load(&image))
            std::abort();
        benchmark::DoNotOptimize(image.getDirtyCount());
    }
}
BENCHMARK(BM_OpenOfTheShippedConfiguration)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
