// Feeds arbitrary bytes to the reader of "k7update.ini", the file naming the update servers of the
// bootloader and the firmware: it must never crash, and a server it names is one line of text.
#include "common/DirHelper.h"
#include "fuzz/FailOnAssert.h"
#include "fuzz/FuzzFiles.h"
#include "web/WebHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    // The configuration reader asserts on names it then refuses anyway (an empty key); any other
    // assertion still fails the run.
    fuzzasserts::tolerate("fileconf.cpp", "!strName.empty()");
    g_folder = fuzzfiles::folder("update-ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, g_folder);
    fuzzfiles::put(g_folder + "/k7update.ini", std::string(reinterpret_cast<const char*>(data), size));
    for (int type : {0, 1, 2})
    {
        const wxString server = k7UpdateHelper::GetServer(type);
        if (server.find_first_of("\r\n") != wxString::npos || (type == 2 && !server.empty()))
            abort();
    }
    return 0;
}
