// Feeds a description field (its line after "f = ": type, shape, scale, translate, limits, digits, or the
// bits of a byte) and the ECU's bytes of its page (the rest of the input, after the first line) to the cell
// rules every table grid's tools run (data/CellRules: the typed value, Increase and Decrease, Multiply and
// Divide, Interpolate, move-and-copy) and to the show-then-update road every table and curve viewer takes.
//
// What must hold: the ECU's own value is on the field's step; each tool's result is the raw number computed
// here from the ECU's raw numbers (never from the digits a grid shows), and the edited copy takes that
// byte; with nothing edited the edited copy keeps every byte of the ECU's, nothing waits to be written and
// nothing but the ECU's own bytes is sent; an element the user changes is the only one whose bytes change.
#include "data/CellRules.h"
#include "data/HeldElements.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "tests/support/RecordingSink.h"

#include <wx/string.h>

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

/// The cell rules a grid of `symbol` is given: its step and its limits (widened to hold the ECU's values,
/// as a viewer shows a value outside them).
CellRules rulesOf(const Symbol& symbol)
{
    CellRules rules;
    rules.setStep(CellRules::stepOf(symbol));
    rules.setLimits(symbol.m_lo, symbol.m_hi);
    return rules;
}

/// One pass over every element: shown as a grid keeps it, held, then taken back untouched but for
/// `edited` (an index, or none), which takes its value plus one step of the field.
void showThenUpdate(STDataMgrFacade& mgr, const Symbol& symbol, const CellRules& rules, unsigned rows,
                    unsigned cols, size_t edited)
{
    HeldElements held;
    held.reset(size_t(rows) * cols);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c)
        {
            const double value = mgr.getDataFromViewerModel(symbol, r, c);
            held.hold(mgr, symbol, size_t(r) * cols + c, r, c, rules.kept(value));
        }
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < cols; ++c)
        {
            const size_t at = size_t(r) * cols + c;
            double shown = rules.kept(mgr.getDataFromViewerModel(symbol, r, c));
            if (at == edited)
                shown += std::max(std::fabs(symbol.m_scale), 1.0);
            if (held.untouched(at, shown))
                held.keep(mgr, symbol, at, r, c);
            else
                mgr.setModelData(symbol, r, c, shown);
            mgr.requestWrite(symbol, r, c);
        }
}

/// A field whose values are its raw numbers through scale and translate, which a test can count in.
bool linearInteger(const Symbol& symbol)
{
    return !symbol.m_float && symbol.m_bitLo == -1 && symbol.m_expr.empty() && !symbol.hasTransformation() &&
           std::isfinite(symbol.m_scale) && std::fabs(symbol.m_scale) > 1e-6 &&
           std::fabs(symbol.m_scale) < 1e6 && std::fabs(symbol.m_trans) < 1e6;
}

/// The raw number a tool's exact result `wanted` (in raw units) stands for; false where rounding could go
/// either way (a half step apart from two raw numbers, to the bits a double holds) or where it is none.
bool expectedRaw(const Symbol& symbol, double wanted, double* raw)
{
    double lo = 0.0, hi = 0.0;
    if (!std::isfinite(wanted) || !symbol.rawRange(lo, hi) || std::fabs(wanted) > 1e9)
        return false;
    if (std::fabs(wanted - std::floor(wanted) - 0.5) < 1e-6)
        return false;
    *raw = std::clamp(std::round(wanted), lo, hi);
    return true;
}

/// Writes a tool's result into element 0 and checks that the edited copy took `raw` for it.
void takes(STDataMgrFacade& mgr, const Symbol& symbol, double result, double raw, const char* tool)
{
    mgr.setModelData(symbol, 0, 0, result);
    if (double(mgr.getRawModelData(symbol, 0, 0)) != raw)
    {
        std::fprintf(stderr, "held_elements: %s gave %.17g, raw %lld, not %.17g\n", tool, result,
                     static_cast<long long>(mgr.getRawModelData(symbol, 0, 0)), raw);
        broken("a tool did not compute from the ECU's value", symbol.m_offset);
    }
}

/// Every tool on element 0 (and its neighbours), each from the ECU's values; the element is given back its
/// byte after each.
void everyTool(STDataMgrFacade& mgr, const Symbol& symbol, unsigned rows, unsigned cols)
{
    const CellRules rules = rulesOf(symbol);
    const double t = symbol.m_trans;
    const double s = symbol.m_scale;
    const int64_t was = mgr.getRawModelData(symbol, 0, 0);
    const double raw0 = double(was);
    const double value0 = mgr.getDataFromViewerModel(symbol, 0, 0);
    const auto giveBack = [&] { mgr.setRawModelData(symbol, 0, 0, was); };
    double lo = 0.0, hi = 0.0;
    symbol.rawRange(lo, hi);
    const auto inLimits = [&](double raw) {
        const double value = symbol.rawToValue(raw);
        return value >= symbol.m_lo && value <= symbol.m_hi;
    };

    // The ECU's own value is on the step: kept as it is.
    if (symbol.rawToValue(raw0) != rules.kept(value0))
        broken("the ECU's value is not on the field's step", symbol.m_offset);

    // The next raw number typed, written whole: its own raw number, whatever the digits shown.
    double raw = 0.0;
    if (raw0 + 1 <= hi && inLimits(raw0 + 1))
    {
        double result = 0.0;
        const wxString text =
            CellRules::wholeText(symbol.rawToValue(raw0 + 1), std::clamp(symbol.m_digits, 0, 9));
        if (!rules.typed(text, &result))
            broken("a typed value on the step and inside the limits was refused", symbol.m_offset);
        takes(mgr, symbol, result, raw0 + 1, "typing");
        giveBack();
    }

    // Multiply by two, divide by three.
    for (const bool divide : {false, true})
    {
        const double factor = divide ? 3.0 : 2.0;
        const double wanted = divide ? (raw0 + t) / factor - t : (raw0 + t) * factor - t;
        double result = 0.0;
        if (expectedRaw(symbol, wanted, &raw) && inLimits(raw))
        {
            if (!rules.scaled(value0, factor, divide, &result))
                broken("a product inside the limits was refused", symbol.m_offset);
            takes(mgr, symbol, result, raw, divide ? "Divide" : "Multiply");
            giveBack();
        }
    }

    // Increase and decrease by one raw step and by a step of 2.5 raw numbers.
    for (const double delta : {std::fabs(s), -std::fabs(s), 2.5 * std::fabs(s), -2.5 * std::fabs(s)})
    {
        const double wanted = (value0 + delta) / s - t;
        double result = 0.0;
        const double next = value0 + delta;
        if (next >= symbol.m_lo && next <= symbol.m_hi && expectedRaw(symbol, wanted, &raw) && inLimits(raw))
        {
            if (!rules.stepped(value0, delta, &result))
                broken("a step inside the limits was refused", symbol.m_offset);
            takes(mgr, symbol, result, raw, "Increase or Decrease");
            giveBack();
        }
    }

    if (rows * cols < 2)
        return;
    // Move-and-copy: the neighbour's raw number.
    const unsigned nr = cols > 1 ? 0 : 1;
    const unsigned nc = cols > 1 ? 1 : 0;
    const double neighbour = double(mgr.getRawModelData(symbol, nr, nc));
    takes(mgr, symbol, rules.kept(mgr.getDataFromViewerModel(symbol, nr, nc)), neighbour, "move-and-copy");
    giveBack();

    // Interpolate: the middle of four neighbours' values (element 0 twice, its neighbour twice).
    const double wanted = (raw0 + neighbour) / 2;
    if (expectedRaw(symbol, wanted, &raw))
    {
        const double middle = rules.between(value0, mgr.getDataFromViewerModel(symbol, nr, nc), value0,
                                            mgr.getDataFromViewerModel(symbol, nr, nc));
        const double clampedRaw = std::clamp(raw, lo, hi);
        if (inLimits(clampedRaw))
        {
            takes(mgr, symbol, middle, clampedRaw, "Interpolate");
            giveBack();
        }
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
    const CellRules rules = rulesOf(symbol);

    for (int pass = 0; pass < 2; ++pass)
    {
        RecordingSink sink;
        STDataIOSIPR io(&sink, nullptr);
        STDataMgrFacade mgr;
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        // A grid shows no table of a shape with no rows or no columns.
        if (pass == 0 && array && linearInteger(symbol) && symbol.m_shape[0] >= 1 && symbol.m_shape[1] >= 1)
        {
            everyTool(mgr, symbol, rows, cols);
            for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
                if (edited.getRawData(symbol.m_pageNo, offset) != ecu.getRawData(symbol.m_pageNo, offset))
                    broken("a tool's element was not given back its byte", offset);
            mgr.clearWritingQueue();
        }
        showThenUpdate(mgr, symbol, rules, rows, cols, size_t(-1));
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
        showThenUpdate(mgr, symbol, rules, rows, cols, 0);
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
