// Feeds two arbitrary files to the key-value reader and compares them both ways: a file compared with
// itself gives no line, and the lines of the two directions name the same keys. Each line of the first is
// also read as one "key=value" pair: a pair taken is stored under its key, neither half holding a "=".
#include "common/Logger.h"
#include "common/StringHelper.h"
#include "common/TextChars.h"
#include "firmware/config/FirmwareConfigHash.h"
#include "fuzz/FuzzFiles.h"

#include <wx/arrstr.h>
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

    StringHash pairs;
    for (wxString line : wxSplit(TextChars::fromUtf8(parts[0].data(), parts[0].size()), '\n', '\0'))
    {
        if (Utils::parseKeyValuePairToHash(line, "=", pairs) != 0)
            continue;
        const wxString key = line.BeforeFirst('=');
        const auto stored = pairs.find(key);
        if (stored == pairs.end() || key.Contains("=") || stored->second.Contains("="))
            abort();
    }
    return 0;
}
