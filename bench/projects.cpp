// Configuration files kept around the ECU: a backup taken inside the burn request (the firmware header
// read, the copy written, the backup folder of 200 copies pruned), and a 2,000-line ".quorcfg2" loaded
// with its firmware files. Both run on the GUI thread: each should stay well under 100 ms.
#include <benchmark/benchmark.h>

#include "common/DirHelper.h"
#include "config/QDPreferences.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigHelper.h"
#include "projects/ConfigBackup.h"
#include "projects/EepromConfigFiles.h"
#include "projects/QuorCfg2Loader.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <cstdlib>
#include <string>

namespace {
// mkdtemp() replaces the six X in place with a unique ending and creates the folder, so the name
// needs a writable buffer; without a folder the program aborts.
wxString makeFolder(const char* name)
{
    std::string pattern = std::string("/tmp/quorbench-") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    return wxString::FromUTF8(pattern);
}

void put(const wxString& path, const std::string& text)
{
    wxFFile file(path, "wb");
    file.Write(text.data(), text.size());
}

/// A configuration struct of `members` members of 1 and 2 bytes, as "global.h" declares one.
std::string header(int members, const char* variable)
{
    std::string text = "struct config_t {\n";
    // Even members take 1 byte and odd ones 2, so 2,000 members hold 3,000 bytes, below the 4,096
    // bytes that the load benchmark formats.
    for (int i = 0; i < members; ++i)
        text += (i % 2 ? "    uint16_t m" : "    uint8_t m") + std::to_string(i) + ";\n";
    return text + "};\nextern struct config_t " + variable + ";\n";
}

void BM_BackupInsideTheBurnRequest(benchmark::State& state)
{
    wxInitializer init;
    const wxString root = makeFolder("backup");
    DirHelper::Scope dirs;
    QDPreferences::Scope preferences;
    wxFileName::Mkdir(root + "/work/backup", 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(root + "/projects/firmware_1.2.3", 0700, wxPATH_MKDIR_FULL);
    DirHelper::SetPath(DH_WORKDIR, root + "/work");
    DirHelper::SetPath(DH_PROJECTS, root + "/projects");
    put(root + "/projects/firmware_1.2.3/global.h", header(400, "config"));
    // 200 copies of the set stay after each pruning: every new copy removes the oldest one.
    QDPreferences::SetValue("/general/maxbackuped", 200L);
    // The names count up in seconds, from 00.00 for i = 0 to 03.19 for i = 199, so their
    // alphabetical order is their order in time. They carry the same serial number and "-A" ending
    // that the backup is given below.
    for (int i = 0; i < 200; ++i)
        put(root +
                wxString::Format("/work/backup/v1.1_u4711-A-2020.01.01-00.%02d.%02d.quorcfg", i / 60, i % 60),
            "x");
    MTConfigHelper::createMTConfigData();
    SymbolMgr registry;
    STDataModelSerial model(registry.m_allSymbols, nullptr);
    STDataMgrFacade stData;
    stData.setModel(&model);
    FirmwareInfo info;
    info.setDevice(ECUInfo::DEVICE_K7);
    info.setFirmwareVersion("1.2.3");
    info.setSerialNumber("v1.1_u4711");
    ConfigBackup backup([&info] { return &info; }, &stData, [] { return wxString("-A"); });
    for (auto _ : state)
        backup.onBurn();
    // Counted after the timed loop: 200 means that pruning kept pace with the new copies, a higher
    // figure that copies piled up.
    wxArrayString left;
    wxDir::GetAllFiles(root + "/work/backup", &left, "*.quorcfg");
    state.counters["copies"] = double(left.size());
    stData.setModel(nullptr);
    MTConfigHelper::cleanup();
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_BackupInsideTheBurnRequest)->Unit(benchmark::kMillisecond);

// Writes the header, make file and linker map, formats one configuration file from the layout read
// out of them, and times loading it.
void BM_LoadQuorCfg2WithItsFirmwareFiles(benchmark::State& state)
{
    wxInitializer init;
    const wxString root = makeFolder("quorcfg2");
    const int members = 2000;
    put(root + "/global.h", header(members, "config"));
    put(root + "/my_make", "MY_CONF += -D USE_EXTRA\n");
    // The map puts config at the start of the .eeprom section, whose length 0x1000 is the 4,096
    // given to Format() below.
    put(root + "/quor.map",
        " .eeprom 0x00810000 0x1000 c.o\n                0x00810000                config\n");
    EepromLayout layout;
    layout.read(root, false);
    EepromImage::Buffer image{};
    // The cast keeps the low 8 bits, so the bytes vary over the image: i = 37 gives 259, stored as
    // 3.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7);
    const std::string text =
        QuorCfg2::Format(QuorCfg2::Header(wxDateTime::Now(), nullptr), layout.fields(), image.data(), 4096);
    put(root + "/a.quorcfg2", text);
    int read = 0;
    for (auto _ : state)
    {
        // A new loader for each pass keeps one load from building on what another has read.
        QuorCfg2Loader loader(root + "/a.quorcfg2", root, false);
        loader.load();
        read = loader.variablesRead();
    }
    // The figure is the number of variables the last load read, not a count of text lines.
    state.counters["lines"] = double(read);
    wxFileName::Rmdir(root, wxPATH_RMDIR_RECURSIVE);
}
BENCHMARK(BM_LoadQuorCfg2WithItsFirmwareFiles)->Unit(benchmark::kMillisecond);
} // namespace
