// Feeds arbitrary bytes to the C header reader, the configuration-struct reader and the linker map readers.
#include "common/Logger.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/HeaderParser.h"
#include "parsers/MapFileParser.h"
#include "parsers/ParseHeader.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("h");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString path = g_folder + "/x.h";
    FILE* file = fopen(path.utf8_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    HeaderParser headers(path);
    headers.parse(path, true);
    for (const auto& s : headers.m_structs)
        s->toString();

    SymbolTable table;
    ParseHeader(table).parse(path, true);
    for (auto& entry : table)
        delete entry.second;

    InsertionOrderHash<wxString, int> sram, eeprom;
    wxArrayString wanted;
    wanted.Add("status");
    SramMapParser(sram, wanted).parse(path, true);
    EepromMapParser(eeprom).parse(path, true);
    return 0;
}
