// Feeds arbitrary bytes as an opened MSQ file applied to a firmware's description, as File > Open of an
// MSQ does: the tune reader's judgement of what it would apply, its application to a configuration image,
// the values it gives each of the description's constants, and its application over the first start's
// description to the configuration-data manager on line, whose write queue then sends the changes. Only
// the reader's public calls are used.
//
// What must hold: the judgement names what the application then applies and leaves out, in the same
// order; the application writes only bytes of the file's constants, and every byte of those it applied is
// marked set by the file; the values of a constant have its rows and columns, or the reason there are
// none; the manager's writes carry the bytes of its edited copy, and its copy of the ECU is not touched. A
// constant the file gives more than once is taken under none of them: on no road is it applied, no values
// are handed back for it, and no byte of it is set but by another constant applied over it.
#include "common/DirHelper.h"
#include "data/QuorCommand.h"
#include "data/STDataIO.h"
#include "data/STDataIOMSQReader.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "firmware/id/FirmwareInfo.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/support/RecordingSink.h"

#include <wx/filename.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {
// A small description of firmware 1.4.0 with every kind of constant an MSQ file names: byte, signed and
// two-byte scalars, a conversion by expression, bit fields, a curve, a map with its axes and a wide table.
const char* const kDescription = R"(
[MegaTune]
signature = "QK7 1.4.0"

[Constants]
page = 1
rpmLimit = scalar, U08, 0, "rpm", 100, 0, 0, 25500, 0
advance = scalar, S08, 1, "deg", 0.5, 0, -64, 63.5, 1
lambdaT = scalar, U16, 2, "", {x / 100}, {x * 100}, 0, 2, 2
primePulse = scalar, U08, 4, "", {x < 200 ? 0.1 * x : (x - 200) * 0.5 + 20}, {x < 20 ? x / 0.1 : (x - 20) / 0.5 + 200}, 0, 255, 1
injMode = bits, U08, 5, [0:1], "off", "seq", "batch", "group"
fanOn = bits, U08, 5, [2:2], "no", "yes"
curve = array, U08, 8, [8], "", 2, 1, 0, 510, 0
j = array, U08, 16, [8x8], "%", 1, 0, 0, 255, 0
j_r = array, U08, 80, [8], "rpm", 100, 0, 0, 25500, 0
j_k = array, U08, 88, [8], "kPa", 1, 0, 0, 255, 0
page = 2
wide = array, S16, 0, [4x4], "", 0.1, 0, -3276.8, 3276.7, 1
offsets = array, U16, 32, [6], "us", 1, 0, 0, 65535, 0
)";

wxString g_folder;
std::unique_ptr<MTConfigData> g_description;
/// The description the first start loads, every flag off.
std::unique_ptr<MTConfigData> g_shipped;

/// The bytes of each of the file's constants that name one of the description's.
std::set<std::pair<int, int>> fileArea(const STDataIOMSQReader& tune, SymbolMgr& symbols)
{
    std::set<std::pair<int, int>> area;
    for (const MsqConstant& constant : tune.constants())
        if (const Symbol* symbol = symbols.getSymbol(constant.name))
            for (long i = 0; i < std::max<long>(symbol->pageBytes(), symbol->m_sizeOf); ++i)
                area.insert({symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)});
    return area;
}

/// The names the file gives more than one constant of.
std::set<wxString> givenTwice(const STDataIOMSQReader& tune)
{
    std::map<wxString, size_t> times;
    for (const MsqConstant& constant : tune.constants())
        ++times[constant.name];
    std::set<wxString> twice;
    for (const auto& entry : times)
        if (entry.second > 1)
            twice.insert(entry.first);
    return twice;
}

/// Stops the run on a constant given twice that a road took.
void takenUnderNeither(const STDataIOMSQReader::Applied& applied, const std::set<wxString>& twice,
                       const char* road)
{
    for (const Symbol* symbol : applied.symbols)
        if (symbol && twice.count(symbol->getName()))
        {
            fprintf(stderr, "msq_apply: %s applied constant %s, which the file gives more than once\n", road,
                    static_cast<const char*>(symbol->getName().utf8_str()));
            abort();
        }
}

/// The file applied on line over the shipped description, as File > Open of an MSQ does, then sent.
void applyOnLine(const STDataIOMSQReader& tune)
{
    SymbolMgr& symbols = g_shipped->getSymbolMgr();
    STDataModelSerial edited(g_shipped->getSymbolTable(), &g_shipped->getVEZADescriptor());
    STDataModelSerial device(g_shipped->getSymbolTable(), &g_shipped->getVEZADescriptor());
    for (int page = 0; page < STDataModelSerial::PAGE_COUNT; ++page)
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
        {
            const auto byte = static_cast<unsigned char>((page * 31 + offset * 7) & 0xFF);
            edited.setRawData(byte, page, offset, ECU);
            device.setRawData(byte, page, offset, ECU);
        }
    const STDataModelSerial before(edited);
    RecordingSink sink;
    STDataIOSIPR io(&sink, nullptr);
    {
        STDataMgrFacade mgr;
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        takenUnderNeither(tune.applyTo(symbols, mgr), givenTwice(tune), "the application on line");
        mgr.requestWriteAllDirty();
        fuzzfiles::deliverEvents();
    }
    const std::set<std::pair<int, int>> area = fileArea(tune, symbols);
    for (int page = 0; page < STDataModelSerial::PAGE_COUNT; ++page)
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
        {
            if (device.getRawData(page, offset) != before.getRawData(page, offset))
                abort();
            if (edited.getRawData(page, offset) != before.getRawData(page, offset) &&
                !area.count({page, offset}))
                abort();
        }
    for (const WritePageCommand* write : sink.all<WritePageCommand>())
        if (write->value != edited.getRawData(int(write->page), int(write->offset)))
            abort();
}

bool sameApplied(const STDataIOMSQReader::Applied& a, const STDataIOMSQReader::Applied& b)
{
    return a.symbols == b.symbols && a.leftOut == b.leftOut && a.notApplied == b.notApplied;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("msqapply");
    for (const char* sub : {"/config", "/projects", "/projects/firmware_1.4.0", "/sources", "/files"})
        wxFileName::Mkdir(g_folder + sub);
    fuzzfiles::put(g_folder + "/config/quorDesk-k7-1.4.0.ini", kDescription);
    DirHelper::SetPath(DH_CONFIG, g_folder + "/config");
    DirHelper::SetPath(DH_PROJECTS, g_folder + "/projects");
    DirHelper::SetPath(DH_FW_DESC, g_folder + "/projects");
    FirmwareInfo info;
    info.setSerialNumber("v1_77");
    info.setFirmwareVersion("1.4.0");
    MTConfigLoadOptions options;
    options.firmwareSourceRoot = g_folder + "/sources";
    g_description = std::make_unique<MTConfigData>();
    if (!MTConfigHelper::parseMTConfigData(info, g_description.get(), false, options) ||
        !g_description->getSymbol("primePulse") || !g_description->getSymbol("wide"))
        abort();
    g_shipped = std::make_unique<MTConfigData>();
    // Every flag the description asks is given, and off, as a first start without settings has them.
    BoolHash flags;
    std::ifstream shipped(QUOR_FUZZ_SHIPPED_DESCRIPTION);
    for (std::string line; std::getline(shipped, line);)
        if (line.compare(0, 4, "#if ") == 0)
            flags[wxString::FromUTF8(line.substr(4)).Trim()] = false;
    K7iniParser parser(g_shipped.get(), &flags);
    parser.parse(QUOR_FUZZ_SHIPPED_DESCRIPTION, true);
    if (!parser.getProblems().empty() || !g_shipped->getSymbol("inj_stepper_high_thres"))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString path = g_folder + "/files/tune.msq";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    STDataIOMSQReader tune;
    if (!tune.read(path))
        return 0;
    SymbolMgr& symbols = g_description->getSymbolMgr();
    const STDataIOMSQReader::Applied judged = tune.judge(symbols);
    if (judged.symbols.size() > tune.countKnown(symbols) + tune.constants().size())
        abort();

    STDataModelSerial model(g_description->getSymbolTable(), &g_description->getVEZADescriptor());
    const STDataIOMSQReader::Applied applied = tune.applyTo(symbols, model);
    if (!sameApplied(judged, applied))
        abort();
    const std::set<wxString> twice = givenTwice(tune);
    takenUnderNeither(applied, twice, "the application to an image");
    std::set<std::pair<int, int>> whole;
    for (const Symbol* symbol : applied.symbols)
    {
        if (!symbol)
            abort();
        for (long i = 0; i < symbol->pageBytes(); ++i)
            whole.insert({symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)});
    }
    const std::set<std::pair<int, int>> area = fileArea(tune, symbols);
    for (int page = 0; page < STDataModelSerial::PAGE_COUNT; ++page)
        for (int offset = 0; offset < STDataModelSerial::PAGE_SIZE; ++offset)
        {
            const bool touched = model.getRawData(page, offset) != 0 || model.isDataDirty(page, offset);
            if (touched && !area.count({page, offset}))
                abort();
            if (whole.count({page, offset}) && !model.isDataDirty(page, offset))
                abort();
        }
    for (const wxString& name : twice)
        if (const Symbol* symbol = symbols.getSymbol(name))
            for (long i = 0; i < symbol->pageBytes(); ++i)
                if (model.isDataDirty(symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)) &&
                    !whole.count({symbol->m_pageNo, symbol->m_offset + static_cast<int>(i)}))
                {
                    fprintf(stderr,
                            "msq_apply: a byte of constant %s, which the file gives more than once, is set\n",
                            static_cast<const char*>(name.utf8_str()));
                    abort();
                }
    applyOnLine(tune);

    for (const auto& entry : g_description->getSymbolTable())
    {
        const Symbol* symbol = entry.second;
        if (!symbol)
            continue;
        wxString why;
        const std::unique_ptr<QuorMatrix<double>> values = tune.valuesFor(*symbol, &why);
        if (values && twice.count(symbol->getName()))
        {
            fprintf(stderr,
                    "msq_apply: values handed back for constant %s, which the file gives more than once\n",
                    static_cast<const char*>(symbol->getName().utf8_str()));
            abort();
        }
        if (!values)
            continue;
        const unsigned rows = static_cast<unsigned>(std::max(symbol->m_shape[1], 1));
        const unsigned cols = static_cast<unsigned>(std::max(symbol->m_shape[0], 1));
        if (values->getRowCount() != rows || values->getColCount() != cols)
            abort();
        for (unsigned i = 0; i < values->size(); ++i)
            if (!std::isfinite(values->get(i)))
                abort();
    }
    return 0;
}
