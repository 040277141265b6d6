// Feeds arbitrary bytes to the ECU description parser as a file that may include itself, then checks the
// registry answers for what it read.
#include "common/Logger.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The description is read from memory; the same bytes also stand as the include file, so includes
    // and cycles are exercised. Only an input with the directive can open it (spelt in UTF-8, or in a
    // wide encoding after its byte order mark), so the others leave the file as it was.
    const char* text = reinterpret_cast<const char*>(data);
    const bool wide = size >= 2 && (data[0] == 0xFF || data[0] == 0xFE || data[0] == 0);
    if (wide || std::string_view(text, size).find("include") != std::string_view::npos)
        fuzzfiles::put(g_folder + "/inc.ini", std::string(text, size));

    MTConfigData description;
    BoolHash flags;
    flags["ON"] = true;
    K7iniParser parser(&description, &flags);
    parser.setIncludeDir(g_folder);
    parser.parseText(g_folder + "/main.ini", text, size, true);
    for (auto& entry : description.getSymbolTable())
    {
        description.getSymbolMgr().getSymbolType(entry.first);
        entry.second->toString();
        entry.second->getBitMask();
        unsigned char page[64] = {0};
        double value = 0;
        entry.second->readValue(page, sizeof page, value, 0);
    }
    description.getSymbolMgr().getTheSymbolOrder();
    return 0;
}
