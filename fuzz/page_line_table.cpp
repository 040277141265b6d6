// Feeds arbitrary configuration text to the loader and takes every table of the description from the
// file's page lines, as the table editor's import of a saved configuration does
// (FirmwareConfigLoader::getPageLineTable).
//
// The import first asks the judge of every line (linesFit) and fits the file's tables; a file it refuses
// offers no table.
//
// What must hold: a table comes only for a table whose every byte the page lines give, from a file
// written for the destination's firmware; it has the table's rows and columns and holds numbers only; a
// table refused for its firmware says why; a table the page lines give whole from a file of the
// destination's firmware comes, or its reason is said.
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFirmwareFolder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// Tables of every element width and sign, a conversion by expression, and the EEPROM area's page.
const char* const kDescription = R"(
[MegaTune]
signature = "QK7 1.4.0"

[Constants]
page = 1
bytes = array, U08, 0, [4x2], "", 1, 0, 0, 255, 0
signed = array, S08, 8, [4], "", 0.5, 0, -64, 63.5, 1
words = array, S16, 12, [3x2], "", 0.1, 0, -3276.8, 3276.7, 1
curve = array, U16, 24, [4], "", {x / 10}, {x * 10}, 0, 6553.5, 1
longs = array, U32, 32, [2], "", 1, 0, 0, 4294967295, 0
ratio = scalar, U08, 40, "", 1, 0, 0, 255, 0
page = 30
eeprom_area = array, U08, 0, [16], "", 1, 0, 0, 255, 0
)";

const char* const kHeader = R"(// Configuration structs of firmware 1.4.0.
struct config_t {
    uint8_t rpm_limit;
};
)";

wxString g_folder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::firmwareFolder("pagelines", kDescription, kHeader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString path = g_folder + "/files/tables.quorcfg";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    wxArrayString files;
    files.Add(path);

    FirmwareInfo destination;
    destination.setSerialNumber("v1_77");
    destination.setFirmwareVersion("1.4.0");
    MTConfigLoadOptions options;
    options.firmwareSourceRoot = g_folder + "/sources";
    MTConfigData description;
    FirmwareConfigLoader loader;
    loader.setLoadOptions(options);
    loader.setDestinationFwInfo(&destination);
    loader.setMTConfigData(&description);
    // The editor imports from a file the loader read and its judge took; one they refused is never offered.
    if (!loader.parse(files))
        return 0;
    if (loader.linesFit())
        loader.calculateTables();
    if (!loader.getErrors().empty())
        return 0;
    const FirmwareConfigData& file = *loader.getConfigData();
    const bool ownFirmware = !file.m_header.empty() && loader.m_cfgFwInfo.getFirmwareVersionText() ==
                                                           destination.getFirmwareVersionText();
    for (const auto& entry : description.getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol)
            continue;
        wxString why;
        const std::unique_ptr<QuorMatrix<double>> table(loader.getPageLineTable(*symbol, &why));
        if (!table)
        {
            if (ownFirmware && symbol->m_order != 0 && symbol->m_offset >= 0 &&
                file.heldByPageLines(*symbol) && why.empty())
                abort();
            continue;
        }
        if (symbol->m_order == 0 || !file.heldByPageLines(*symbol) || !why.empty())
            abort();
        const unsigned rows = static_cast<unsigned>(std::max(symbol->m_shape[1], 1));
        const unsigned cols = static_cast<unsigned>(std::max(symbol->m_shape[0], 1));
        if (table->getRowCount() != rows || table->getColCount() != cols)
            abort();
        for (unsigned i = 0; i < table->size(); ++i)
            if (!std::isfinite(table->get(i)))
                abort();
    }
    return 0;
}
