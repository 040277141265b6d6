// Feeds arbitrary bytes to the whole description load of a firmware: the ini file and its include, the
// firmware's "global.h", and the linker map and header of its sources (for the SRAM section), then the
// check of the loaded description. The input holds the six files one after another, each ended by a
// line "=====" (missing parts are empty files).
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "firmware/id/FirmwareInfo.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/MTConfigChecker.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>

namespace {
wxString g_root;

// Where each part of the input goes, below the folder made once per process.
const char* const kFiles[] = {
    "config/quorDesk-k7-1.2.3.ini", "config/k7-include.ini", "projects/firmware_1.2.3/global.h",
    "teszt/1.2.3/quor.map",         "teszt/1.2.3/status.h",  "teszt/1.2.3/my_make"};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_root = fuzzfiles::folder("desc");
    for (const char* sub : {"/config", "/projects/firmware_1.2.3", "/teszt/1.2.3", "/logs"})
        wxFileName::Mkdir(g_root + sub, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    DirHelper::SetPath(DH_CONFIG, g_root + "/config");
    DirHelper::SetPath(DH_PROJECTS, g_root + "/projects");
    DirHelper::SetPath(DH_FW_DESC, g_root + "/none");
    DirHelper::SetPath(DH_LOGS, g_root + "/logs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, std::size(kFiles));
    for (size_t i = 0; i < parts.size(); ++i)
        fuzzfiles::put(g_root + "/" + kFiles[i], parts[i]);

    FirmwareInfo info;
    info.setDevice(1);
    info.setFirmwareVersion("1.2.3");
    MTConfigLoadOptions options;
    options.sessionParams["CELSIUS"] = true;
    options.firmwareSourceRoot = g_root + "/teszt";
    MTConfigData description;
    if (MTConfigHelper::parseMTConfigData(info, &description, false, options))
    {
        MTConfigChecker checker(&description, g_root + "/logs");
        checker.check();
    }
    return 0;
}
