// Feeds arbitrary configuration files (configuration text or MSQ) to the loader that fits them onto a
// firmware's tables and writes them into a configuration image, as the "load configuration" command does.
// Input: byte 0 picks the variant (bit 0: an MSQ file, bit 1: the rest holds two files cut at a line
// "=====", bit 2: the ECU's serial number is the one the seeds name), the rest is the file or files.
//
// What must hold: a load that fails writes nothing; a load that succeeds writes only bytes of the
// description's symbols and the header's scalars, every map it fitted has its destination's cells, every
// scalar it wrote holds the file's value, and a table in engineering units has the fitted table's shape.
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFirmwareFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace {
// A small description of firmware 1.4.0: maps with their own axes, maps that borrow the common rpm and
// load axes ("r", "k") or the "n" map's ("n_r", "n_k"), small curves, a big one-row table, a lambda map and
// the EEPROM area.
const char* const kDescription = R"(
[MegaTune]
signature = "QK7 1.4.0"

[Params]
KPA_TEST = 1

[Constants]
page = 1
j = array, U08, 0, [16x16], "%", 1, 0, 0, 255, 0
j_r = array, U08, 256, [16], "rpm", 100, 0, 0, 25500, 0
j_k = array, U08, 272, [16], "kPa", 1, 0, 0, 255, 0
b = array, U08, 288, [16x4], "", 1, 0, 0, 255, 0
b_r = array, U08, 352, [16], "rpm", 100, 0, 0, 25500, 0
n = array, U08, 368, [8], "", 2, 1, 0, 510, 0
n_r = array, U08, 376, [8], "rpm", 100, 0, 0, 25500, 0
f = array, U08, 384, [12], "", 1, 0, 0, 255, 0
t = array, U08, 400, [4], "", 1, 0, 0, 255, 0
l = array, U08, 404, [8x8], "", 1, 0, 0, 255, 0
l_r = array, U08, 468, [8], "rpm", 100, 0, 0, 25500, 0
l_k = array, U08, 476, [8], "kPa", 1, 0, 0, 255, 0
page = 2
eeprom_area = array, U08, 0, [16], "", 1, 0, 0, 255, 0
page = 3
y = array, U08, 0, [8x8], "", 1, 0, 0, 255, 0
n_k = array, U08, 64, [8], "kPa", 1, 0, 0, 255, 0
z = array, U08, 72, [16x2], "", 1, 0, 0, 255, 0
r = array, U08, 104, [16], "rpm", 100, 0, 0, 25500, 0
k = array, U08, 120, [16], "kPa", 1, 0, 0, 255, 0
)";

const char* const kHeader = R"(// Configuration structs of firmware 1.4.0.
struct config_t {
    uint8_t rpm_limit;
    uint8_t kpa_conf;
    uint16_t ign_out;
};
)";

wxString g_folder;

unsigned cellsOf(const Symbol& symbol)
{
    return static_cast<unsigned>(symbol.m_shape[0]) * static_cast<unsigned>(symbol.m_shape[1]);
}

void addArea(std::set<std::pair<int, int>>& area, const Symbol& symbol, unsigned count)
{
    for (unsigned i = 0; i < count && i < unsigned(STDataModelSerial::PAGE_SIZE); ++i)
        area.insert({symbol.m_pageNo, symbol.m_offset + static_cast<int>(i)});
}

void check(FirmwareConfigLoader& loader, MTConfigData& description, const FirmwareInfo& destination)
{
    STDataModelSerial model(description.getSymbolTable(), nullptr);
    const bool loaded = loader.load(&model);
    if (!loaded && loader.getErrors().empty())
        abort();

    std::set<std::pair<int, int>> area;
    for (const auto& entry : description.getSymbolTable())
        if (entry.second)
            addArea(area, *entry.second, cellsOf(*entry.second));
    for (const auto& entry : loader.m_headerSymbols)
        if (entry.second)
            addArea(area, *entry.second, 1);
    for (int page = 0; page < STDataModelSerial::PAGE_COUNT; ++page)
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
        {
            const bool touched = model.getRawData(page, offset) != 0 || model.isDataDirty(page, offset);
            if (touched && (!loaded || area.count({page, offset}) == 0))
                abort();
        }
    if (!loaded)
        return;

    FirmwareConfigData& file = *loader.getConfigData();
    for (const auto& entry : description.getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol || symbol->getName().Contains("_"))
            continue;
        const QuorMatrix<unsigned char>* fitted = file.getConvertedTable(symbol->getName());
        if (!fitted)
            continue;
        if (fitted->size() != cellsOf(*symbol))
            abort();
        std::unique_ptr<QuorMatrix<double>> user(loader.getUserTable(symbol->getName()));
        if (!user || user->getRowCount() != fitted->getRowCount() ||
            user->getColCount() != fitted->getColCount())
            abort();
    }
    // The scalars go in first; a table written over the same byte later wins, and no header symbol here
    // shares a byte with a table.
    for (const auto& entry : loader.m_headerSymbols)
    {
        const Symbol* symbol = entry.second;
        int value = 0;
        if (!symbol || !symbol->m_loaded || cellsOf(*symbol) > 1 ||
            description.getSymbol(symbol->getName()) || !file.getScalar(symbol->getName(), value))
            continue;
        if (model.getRawData(symbol->m_pageNo, symbol->m_offset) != value)
            abort();
    }
    // Only a file that names the destination ECU's unit number is taken for the ECU's own.
    if (!loader.isAlienConfig() &&
        (file.m_header.empty() || loader.m_cfgFwInfo.getSerialNumberAsLong() < 0 ||
         loader.m_cfgFwInfo.getSerialNumberAsLong() != destination.getSerialNumberAsLong()))
        abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::firmwareFolder("cfgfit", kDescription, kHeader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t variant = data[0];
    const std::vector<std::string> parts = fuzzfiles::split(data + 1, size - 1, (variant & 2) ? 2 : 1);
    const wxString ext = (variant & 1) ? "msq" : "quorcfg";
    wxArrayString files;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        const wxString path = g_folder + wxString::Format("/files/%zu.", i) + ext;
        fuzzfiles::put(path, parts[i]);
        files.Add(path);
    }

    FirmwareInfo destination;
    destination.setSerialNumber((variant & 4) ? "v1_77" : "v2_01");
    destination.setFirmwareVersion("1.4.0");
    MTConfigLoadOptions options;
    options.firmwareSourceRoot = g_folder + "/sources";
    MTConfigData description;
    FirmwareConfigLoader loader;
    loader.setLoadOptions(options);
    loader.setDestinationFwInfo(&destination);
    loader.setMTConfigData(&description);
    if (!loader.parse(files))
    {
        if (loader.getErrors().empty())
            abort();
        return 0;
    }
    check(loader, description, destination);
    return 0;
}
