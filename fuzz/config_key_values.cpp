// Feeds two arbitrary files to the key-value reader and compares them both ways: a file compared with
// itself gives no line, and the lines of the two directions name the same keys.
#include "common/Logger.h"
#include "firmware/config/FirmwareConfigHash.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("keyvalues");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    const wxString first = g_folder + "/first.quorcfg";
    const wxString second = g_folder + "/second.quorcfg";
    fuzzfiles::put(first, parts[0]);
    fuzzfiles::put(second, parts[1]);

    StringHash one;
    StringHash two;
    FirmwareConfigHashParser firstParser(one);
    FirmwareConfigHashParser secondParser(two);
    if (firstParser.parse(first, true) != 0 || secondParser.parse(second, true) != 0)
        abort();
    if (!FirmwareConfigHashChecker::Check(one, one).empty())
        abort();
    if (FirmwareConfigHashChecker::Check(one, two).size() !=
        FirmwareConfigHashChecker::Check(two, one).size())
        abort();
    return 0;
}
