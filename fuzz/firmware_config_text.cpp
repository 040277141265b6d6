// Feeds arbitrary bytes to the configuration text reader, whole and header only, then checks what the data
// object holds: lists and maps in step, tables within their bounds, and dumps and a comparison that run.
#include "common/Logger.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// Filled once before the first input, then reused, so every input is written to the same path.
wxString g_folder;

void check(const FirmwareConfigData& data)
{
    // A name listed twice, or an entry added to only one side, makes the counts differ and aborts.
    if (data.getScalarNames().size() != data.m_scalars.size() ||
        data.getTableNames().size() != data.m_tables.size())
        abort();
    for (const wxString& name : data.getTableNames())
    {
        const QuorMatrix<unsigned char>* table = data.getTable(name);
        if (!table || table->getRowCount() < 1 || table->getRowCount() > 32 || table->getColCount() < 1 ||
            table->getColCount() > 32)
            abort();
    }
    int mask = 0;
    // Each stored mask must be found again by its own key and fit a nonzero byte: 1 and 255 pass,
    // 0 and 256 abort.
    for (const auto& entry : data.m_bitMasks)
        if (!data.getBitmask(entry.first, mask) || mask < 1 || mask > 255)
            abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("cfgtext");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString path = g_folder + "/a.quorcfg";
    // The explicit size keeps zero bytes inside the input from ending the string early.
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));

    FirmwareConfigData whole("a.quorcfg");
    FirmwareConfigParser parser(&whole);
    const int result = parser.parse(path, true);
    if (result != 0 && result != FirmwareConfigParser::ERROR_BAD_LINES)
        abort();
    // Code 0 with a recorded error aborts, and so does ERROR_BAD_LINES with an empty list.
    if ((result == 0) != parser.getErrors().empty())
        abort();
    // Reached after bad lines too, so a partly read file must also leave consistent data.
    check(whole);
    whole.scalarDataToString();
    whole.tableDataToHtml();
    std::unique_ptr<FirmwareConfigDifferences> self(whole.compare(whole));
    if (!self->isEmpty())
        abort();

    // A fresh object, so nothing from the full parse can affect this check.
    FirmwareConfigData header("a.quorcfg");
    FirmwareConfigParser headerParser(&header);
    headerParser.parseHeaderOnly(path);
    check(header);
    return 0;
}
