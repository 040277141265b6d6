// Fuzzes what the data model reads of ECU packets: the configuration image applying page packets and
// the realtime decoder decoding records, memory replies, AIM data and SRAM walks, packet by packet and
// in the bulk conversion of a log replay.
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "data/RT2ViewerConverter.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
/// Tables and blocks that reach the ends of pages and pages beyond the image.
VEZADescriptor* makeLayout()
{
    auto* layout = new VEZADescriptor;
    layout->addVEZATable("VEZA_TABLE_RPM", 500, 20, "rpm");
    layout->addVEZATable("VEZA_TABLE_KPA", 0, 20, "kpa");
    for (int page : {0, 31, 40})
    {
        layout->addPage(page, "r", "w", "VEZA_GET_TABLEDATA", 0);
        layout->addVEZATableToPage(page, "VEZA_TABLE_RPM");
        layout->addVEZATableToPage(page, "VEZA_TABLE_KPA");
    }
    layout->addPage(3, "r", "w", "VEZA_GET_CONFIG_1", 0);
    layout->addPage(35, "r", "w", "VEZA_GET_CONFIG_2", 0);
    return layout;
}

SymbolMgr* makeRegistry()
{
    auto* registry = new SymbolMgr;
    const int offsets[] = {0, 1, 3, 30, 200, 250, 254, 516, 530};
    int n = 0;
    for (int offset : offsets)
        for (int size = 1; size <= 4; ++size)
            for (int source : {1, 32, 65, 145})
            {
                auto* s = new Symbol;
                s->setBasic(wxString::Format("s%d", n++), "", false, 0, offset);
                s->setType(size % 2 == 0, size, false);
                s->m_source = source;
                registry->addSymbol(s);
            }
    registry->addSramSymbol(Symbol::createScalar("sram0", 63, 0x10, 1));
    Symbol* empty = Symbol::createArray("sramEmpty", 0, 0, 63, 0x11);
    registry->addSramSymbol(empty);
    Symbol* wide = Symbol::createScalar("sramWide", 63, 0x12, 1);
    wide->setType(false, 4, false);
    registry->addSramSymbol(wide);
    auto* expr = new Symbol;
    expr->setExpr("sum", "s0 + s1");
    registry->addSymbol(expr);
    return registry;
}
} // namespace

// The program log stays silent: a line written per input would cost more than the reading.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SymbolMgr* registry = makeRegistry();
    static VEZADescriptor* layout = makeLayout();
    static STDataModelSerial* model = new STDataModelSerial(registry->m_allSymbols, layout);
    static RT2ViewerConverter* converter = new RT2ViewerConverter(registry, nullptr);
    // The log replay's path: the same packets through the prepared bulk conversion.
    static DoubleHash* bulkTable = [] {
        auto* t = new DoubleHash;
        for (const char* name : {"s0", "s5", "s40", "s77", "sum", "sram0", "sramWide"})
            (*t)[name] = 0;
        return t;
    }();
    static RT2ViewerConverter* bulk = [] {
        auto* c = new RT2ViewerConverter(registry, nullptr);
        c->initBulkOperation(*bulkTable);
        return c;
    }();

    ModelFilter filter;
    filter.add(3, 10);
    DoubleHash table;
    table["s0"] = table["s5"] = table["sum"] = table["sram0"] = table["sramWide"] = 0;
    converter->refreshDependency(table);
    // Each packet: type byte, length byte, then up to that many payload bytes.
    size_t at = 0;
    while (at + 2 <= size)
    {
        const unsigned char type = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const VEZAPacket packet(0, type, static_cast<unsigned char>(length), length ? data + at + 2 : nullptr,
                                0);
        at += 2 + length;
        model->process(packet, (type & 1) ? &filter : nullptr);
        converter->convert(packet, table);
        bulk->convertInBulkOperation(packet, *bulkTable);
    }
    return 0;
}
