// Feeds arbitrary bytes to the C header reader (with the same bytes as its build options), the
// configuration-struct reader and the linker map readers. The readers take the text from memory: writing
// and reading back a file per reader would cost more than the reading itself.
#include "fuzz/FuzzFiles.h"
#include "parsers/HeaderParser.h"
#include "parsers/MapFileParser.h"
#include "parsers/ParseHeader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);

    MyMakeParser options;
    options.parseText("my_make", text, size, true);
    HeaderParser headers(wxEmptyString);
    headers.addBuildOptions(options);
    headers.parseText("x.h", text, size, true);
    for (const auto& s : headers.m_structs)
        s->toString();

    SymbolTable table;
    ParseHeader(table).parseText("x.h", text, size, true);
    for (auto& entry : table)
        delete entry.second;

    InsertionOrderHash<wxString, int> sram, eeprom;
    wxArrayString wanted;
    wanted.Add("status");
    SramMapParser(sram, wanted).parseText("quor.map", text, size, true);
    EepromMapParser(eeprom).parseText("quor.map", text, size, true);
    return 0;
}
