// Fuzzes what the data model reads of ECU packets: the configuration image applying page packets and
// the realtime decoder decoding records, memory replies, AIM data and SRAM walks.
#include "comm/packets/VEZAPacket.h"
#include "data/PageLayout.h"
#include "data/RT2ViewerConverter.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
/// Tables and blocks that reach the ends of pages and past the last page.
class EdgeLayout : public PageLayoutIF
{
public:
    wxArrayInt getPages(int type, int id) const override
    {
        wxArrayInt pages;
        pages.Add(id % 40);
        pages.Add(31);
        return pages;
    }
    int getOffset(int type, int id) const override { return id % 3 == 0 ? -1 : (id * 7) % 600; }
    int getPageNumber(int index) const override { return index; }
    int getPageCount(int kind) const override { return 32; }
};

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SymbolMgr* registry = makeRegistry();
    static EdgeLayout layout;
    static STDataModelSerial* model = new STDataModelSerial(registry->m_allSymbols, &layout);
    static RT2ViewerConverter* converter = new RT2ViewerConverter(registry, nullptr);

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
        const VEZAPacket packet(0, type, static_cast<unsigned char>(length), length ? data + at + 2 : nullptr, 0);
        at += 2 + length;
        model->process(packet, (type & 1) ? &filter : nullptr);
        converter->convert(packet, table);
    }
    return 0;
}
