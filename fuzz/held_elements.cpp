// Feeds a description field (its line after "f = ": type, shape, scale, translate, limits, digits, or the
// bits of a byte) and the ECU's bytes of its page (the rest of the input, after the first line) to the
// show-then-update road every table and curve viewer takes: each element shown to the field's digits as
// the grid keeps it (and to the digits the grid may be given instead), then taken back with no edit.
//
// What must hold: with nothing edited the edited copy keeps every byte of the ECU's, nothing waits to be
// written and nothing but the ECU's own bytes is sent; an element the user changes is the only one whose
// bytes change.
#include "data/HeldElements.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/RecordingSink.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

/// Stops the run, naming what broke.
[[noreturn]] void broken(const char* what, int offset)
{
    std::fprintf(stderr, "held_elements: %s (page byte %d)\n", what, offset);
    std::abort();
}

/// One pass over every element: shown at `decimals`, held, then taken back untouched but for `edited`
/// (an index, or none), which takes its shown value plus one step of the field.
void showThenUpdate(STDataMgrFacade& mgr, const Symbol& symbol, unsigned rows, unsigned cols, int decimals,
                    size_t edited)
{
    HeldElements held;
    held.reset(size_t(rows) * cols);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c)
        {
            const double value = mgr.getDataFromViewerModel(symbol, r, c);
            held.hold(mgr, symbol, size_t(r) * cols + c, r, c, HeldElements::shownAs(value, 8, decimals));
        }
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c)
        {
            const size_t at = size_t(r) * cols + c;
            const double value = mgr.getDataFromViewerModel(symbol, r, c);
            double shown = HeldElements::shownAs(value, 8, decimals);
            if (at == edited)
                shown += std::max(std::fabs(symbol.m_scale), 1.0);
            if (held.untouched(at, shown))
                held.keep(mgr, symbol, at, r, c);
            else
                mgr.setModelData(symbol, r, c, shown);
            mgr.requestWrite(symbol, r, c);
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* end = std::find(data, data + size, uint8_t('\n'));
    const std::string field(reinterpret_cast<const char*>(data), size_t(end - data));
    if (field.size() > 200)
        return 0;
    const std::string text =
        "[MegaTune]\nsignature = \"QK7 1.4.0\"\n\n[Constants]\npage = 1\nf = " + field + "\n";
    MTConfigData description;
    BoolHash flags;
    K7iniParser parser(&description, &flags);
    parser.parseText("held", text.data(), text.size(), true);
    const Symbol* found = description.getSymbol("f");
    if (!found || found->m_pageNo < 0 || found->m_pageNo >= STDataModelSerial::PAGE_COUNT)
        return 0;
    const Symbol symbol = *found;
    const bool array = symbol.m_order > 0;
    const unsigned cols = array ? unsigned(std::max(symbol.m_shape[0], 1)) : 1;
    const unsigned rows = array ? unsigned(std::max(symbol.m_shape[1], 1)) : 1;
    const long span = array ? long(rows) * cols * std::max(symbol.elementSize(), 1) : 4;
    if (rows * cols > 1024 || symbol.m_offset < 0 || symbol.m_offset + span > STDataModelSerial::PAGE_SIZE)
        return 0;

    const uint8_t* bytes = end == data + size ? end : end + 1;
    const size_t given = size_t(data + size - bytes);
    VEZADescriptor layout;
    layout.addPage(symbol.m_pageNo, "r", "w", "VEZA_GET_CONFIG_1", 0);
    STDataModelSerial device(description.getSymbolTable(), &layout);
    STDataModelSerial edited(description.getSymbolTable(), &layout);
    for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
    {
        const unsigned char byte = given ? bytes[size_t(offset) % given] : 0;
        device.setRawData(byte, symbol.m_pageNo, offset, ECU);
        edited.setRawData(byte, symbol.m_pageNo, offset, ECU);
    }
    const STDataModelSerial ecu(device);

    for (int pass = 0; pass < 2; ++pass)
    {
        RecordingSink sink;
        STDataIOSIPR io(&sink, nullptr);
        STDataMgrFacade mgr;
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        // The field's own digits (the grid and the curve), then the grid's default of none.
        for (int decimals : {std::clamp(symbol.m_digits, 0, 9), 0})
            showThenUpdate(mgr, symbol, rows, cols, decimals, size_t(-1));
        fuzzfiles::deliverEvents();
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
            if (edited.getRawData(symbol.m_pageNo, offset) != ecu.getRawData(symbol.m_pageNo, offset))
                broken("an untouched element's byte changed", offset);
        if (!mgr.m_writingQueue.empty())
            broken("an untouched element waits to be written", -1);
        // A write of a byte the ECU holds already changes nothing (a float that is no number never
        // compares equal to itself); any other is a change nobody made.
        for (const WritePageCommand* write : sink.all<WritePageCommand>())
            if (write->value != ecu.getRawData(symbol.m_pageNo, int(write->offset)))
                broken("an untouched element was sent with another byte", int(write->offset));
        if (pass == 1 || rows * cols < 2)
            break;
        // One element changed by the user: the bytes of no other element change.
        showThenUpdate(mgr, symbol, rows, cols, std::clamp(symbol.m_digits, 0, 9), 0);
        const int first = symbol.m_offset;
        const int past = first + std::max(symbol.elementSize(), 1);
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
            if ((offset < first || offset >= past) &&
                edited.getRawData(symbol.m_pageNo, offset) != ecu.getRawData(symbol.m_pageNo, offset))
                broken("an edit changed a byte outside its element", offset);
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
        {
            edited.setRawData(ecu.getRawData(symbol.m_pageNo, offset), symbol.m_pageNo, offset, ECU);
            device.setRawData(ecu.getRawData(symbol.m_pageNo, offset), symbol.m_pageNo, offset, ECU);
        }
    }
    return 0;
}
