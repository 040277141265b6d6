// Realtime packet decoder.
#include "data/RT2ViewerConverter.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "data/symbols/SymbolMgr.h"

#include <atomic>
#include <map>

namespace {
// Symbols on this page are skipped by the stream reading and the bulk steps; their values come
// from fillSramScalarValues, which walks the bytes of a memory answer by address.
constexpr int SRAM_PAGE = 63;
// The stream number that locate gives a 32-bit memory read. For this stream a symbol's m_offset is
// an absolute address, so readPlain takes m_memoryAddress off before it indexes the payload.
constexpr int MEMORY_STREAM = 65;
// A symbol counts as part of a 32-bit memory answer when it starts 0 to 31 bytes after the
// answer's address; with address 4096 that is 4096 to 4127. Others keep their earlier value and
// raise no bounds message.
constexpr int MEMORY_WINDOW = 32;
// The data stream of the GPS fixes, as the symbols' source names it.
constexpr int GPS_SOURCE = 32;
// A wxString, not a char pointer: comparing against a narrow literal converts it for every entry of
// every record.
const wxString TIME = "time";
const char* const EGO = "isEGO";

/// The first out-of-bounds symbol of the program's run is logged; the rest would flood the log.
std::atomic<bool> s_boundsReported{false};

bool isPlain(const Symbol& s)
{
    return s.m_expr.empty() && s.m_bitLo == -1 && s.m_order == 0;
}

bool isArray(const Symbol& s)
{
    return s.m_order != 0;
}

// The bytes an array takes in memory, used to step over it in the SRAM walk: a 16 by 8 table of
// two-byte elements gives 256. A zero dimension gives 0, which ends that walk.
long byteLength(const Symbol& s)
{
    return static_cast<long>(s.m_shape[0]) * s.m_shape[1] * s.m_sizeOf;
}

// Takes the pointer by reference and nulls it, so a second call, as from cleanupBulkOperation
// followed by the destructor, finds nothing left to delete.
void deleteLevels(GraphNodeSetArray*& levels)
{
    if (levels)
        Graph::deleteLevels(levels);
    levels = nullptr;
}

/// The variable of `name`, made when missing. The table's operator[] builds a key (a string copy on the
/// heap) on every call, found or not; a record reaches every variable, so the existing ones are found
/// without one.
double& slotOf(DoubleHash& variables, const wxString& name)
{
    const DoubleHash::iterator it = variables.find(name);
    return it != variables.end() ? it->second : variables[name];
}
} // namespace

// With a null `variables` the converter makes and owns its table; otherwise it writes into the
// caller's, which must outlive it. The parser reads its variables through m_source, which wraps
// the same table, so a value stored by one step is at once visible to the next formula.
RT2ViewerConverter::RT2ViewerConverter(SymbolMgr* registry, DoubleHash* variables)
    : m_symbols(registry), m_variables(variables ? variables : new DoubleHash), m_ownsVariables(!variables),
      m_source(m_variables)
{
    m_parser.setVariableData(&m_source);
}

RT2ViewerConverter::~RT2ViewerConverter()
{
    deleteLevels(m_levels);
    cleanupBulkOperation();
    if (m_ownsVariables)
        delete m_variables;
}

const StringSet& RT2ViewerConverter::getVirtualSymbolNames()
{
    // Built once, at the first call; the language makes that initialisation safe across threads,
    // and later calls share the finished set.
    static const StringSet names = [] {
        StringSet set;
        for (const char* name : {"dt", "drpm", "dtps", "dmap", "calc_drpmdt", "calc_dtpsdt", "calc_dmapdt"})
            set.insert(name);
        return set;
    }();
    return names;
}

bool RT2ViewerConverter::isVirtualVariable(const wxString& name)
{
    const StringSet& names = getVirtualSymbolNames();
    return names.find(name) != names.end();
}

// Keeps the pointer without copying the bytes, so the packet must stay alive until the conversion
// that follows is done. Null data forces the length to 0, which makes the bounds checks of the
// readers fail instead of dereferencing it.
void RT2ViewerConverter::setCurrentData(const unsigned char* data, int length)
{
    m_data = data;
    m_length = data ? length : 0;
}

// Finds the data bytes of a packet and tells how they are to be read: by stream, by the SRAM walk
// or as an AIM channel. For the memory reads it also moves m_memoryAddress, which the later steps
// use, so a caller that merely wants to ask about a packet has to restore it, as convertsInBulk
// does. An unknown type leaves the block as it was constructed.
RT2ViewerConverter::Block RT2ViewerConverter::locate(const VEZAPacket& packet)
{
    Block block;
    const unsigned char* payload = packet.data();
    const int n = packet.size();
    // A payload shorter than its header leaves no data bytes.
    auto after = [&](int header) {
        block.data = n > header ? payload + header : nullptr;
        block.length = n > header ? n - header : 0;
    };
    switch (packet.getType())
    {
    case VezaTypesHelper::VEZA_READ_SENSORS: {
        const int subtype = packet.getSubType();
        block.stream = subtype;
        // Subtypes 1 to 3 carry three bytes ahead of their data: a 10-byte payload of subtype 2
        // gives 7 data bytes starting at index 3. Other subtypes are data from the first byte.
        if (subtype >= 1 && subtype <= 3)
            after(3);
        else
            after(0);
        block.valid = true;
        break;
    }
    case VezaTypesHelper::VEZA_READ_MEMORY:
        // The address leads the payload, high byte first: 0x12 0x34 gives 0x1234. A payload too
        // short to hold it keeps the address of the previous read, and has no data bytes either.
        if (n >= 2)
            m_memoryAddress = (payload[0] << 8) | payload[1];
        after(2);
        block.sram = true;
        block.valid = true;
        break;
    case VezaTypesHelper::VEZA_READ_MEMORY_32:
        if (n >= 4)
            m_memoryAddress = Math::getNumber(payload, 4);
        after(4);
        block.stream = MEMORY_STREAM;
        block.valid = true;
        break;
    case VezaTypesHelper::VEZA_MODBUS_READ:
        if (n >= 2)
            m_memoryAddress = (payload[0] << 8) | payload[1];
        after(2);
        block.stream = 1;
        block.valid = true;
        break;
    case VezaTypesHelper::VEZA_AIM:
        // The three bytes are the channel and a two-byte value, and convertAIM reads them without
        // a length check of its own, so a shorter payload must stay invalid here.
        if (n >= 3)
        {
            block.data = payload;
            block.length = 3;
            block.aim = true;
            block.valid = true;
        }
        break;
    default:
        break;
    }
    return block;
}

void RT2ViewerConverter::convert(const VEZAPacket& packet, DoubleHash& table)
{
    const Block block = locate(packet);
    if (!block.valid)
        return;
    if (block.aim)
        convertAIM(block.data, table);
    else if (block.sram)
    {
        setCurrentData(block.data, block.length);
        convertVezaReadMemory(table);
    }
    else
        convert(block.data, block.length, table, block.stream);
}

// Works out once what the conversion of each record needs to know about a name. The slot keeps the
// address of `name`, not a copy, so the string must live as long as the slot: it is a key of the
// table or the name of a graph node.
RT2ViewerConverter::LiveSlot RT2ViewerConverter::makeSlot(const wxString& name)
{
    LiveSlot slot{
        &name, m_symbols ? m_symbols->getSymbol(name) : nullptr, LiveSlot::UNKNOWN, name == TIME, name == EGO,
        {}};
    if (!slot.symbol)
        return slot;
    // A bit field falls through to VARIABLE even when it has an expression, and so gives what the
    // variables hold. A formula is parsed here, so the records evaluate the prepared form and not
    // the text.
    if (!slot.symbol->m_expr.empty() && slot.symbol->m_bitLo == -1)
    {
        slot.kind = LiveSlot::FORMULA;
        slot.formula = RPNFormula(slot.symbol->m_expr);
    }
    else if (isArray(*slot.symbol) && slot.symbol->m_expr.empty())
        slot.kind = LiveSlot::ARRAY;
    else
        slot.kind = LiveSlot::VARIABLE;
    return slot;
}

// Brings the cached slots up to date before a record, in three stages that cost less the less has
// changed: a new registry or new levels rebuild everything, a changed table rebuilds the table's
// slots, and a changed variable table merely drops the cached addresses. With nothing changed it
// does a few comparisons and returns.
void RT2ViewerConverter::preparePlan(DoubleHash& table)
{
    const uint64_t symbols = m_symbols ? m_symbols->generation() : 0;
    const bool description = m_plan.symbols != symbols || m_plan.levels != m_levelsNumber;
    if (description)
    {
        m_plan.dependent.clear();
        m_plan.scalars.clear();
        // The nodes are laid out level by level into one flat list, which fillDependentValues
        // sweeps once from front to back. That order is what lets a formula find the values it
        // depends on already computed.
        if (m_levels)
            for (size_t level = 0; level < m_levels->GetCount(); ++level)
                if (const GraphNodeSet* set = (*m_levels)[level])
                    for (GraphNode* node : *set)
                        if (node)
                            m_plan.dependent.push_back(makeSlot(node->getName()));
        m_plan.symbols = symbols;
        m_plan.levels = m_levelsNumber;
    }
    // The size is compared beside the generation so that a name added to the same table is
    // noticed; without it the new entry would have no slot and would not be filled.
    const bool names = description || m_plan.table != &table ||
                       m_plan.tableGeneration != table.generation() || m_plan.tableSize != table.size();
    if (names)
    {
        m_plan.inputs.clear();
        m_plan.entries.clear();
        for (auto& entry : table)
        {
            LiveSlot slot = makeSlot(entry.first);
            slot.tableEntry = &entry.second;
            // These entries flow from the table into the variables, against the usual direction:
            // the time, and values of other records such as "rpm[-1]", which formulas read but no
            // packet carries. They are listed as entries too, so the two loops can be run
            // independently.
            if (slot.time || entry.first.Find('[') != wxNOT_FOUND)
                m_plan.inputs.push_back(slot);
            m_plan.entries.push_back(std::move(slot));
        }
        m_plan.table = &table;
        m_plan.tableGeneration = table.generation();
        m_plan.tableSize = table.size();
    }
    // Variables are made by the records' conversion, as before; their addresses hold until the table of
    // variables frees entries.
    if (!description && !names && m_plan.variables == m_variables->generation())
        return;
    // A null address makes variableOf look the name up again at its next use. All three lists and
    // the slots of each stream must be covered, as a single address left from before would point
    // at a freed entry.
    for (std::vector<LiveSlot>* slots : {&m_plan.inputs, &m_plan.dependent, &m_plan.entries})
        for (LiveSlot& slot : *slots)
            slot.variable = nullptr;
    for (auto& stream : m_plan.scalars)
        for (LiveSlot& slot : stream.second)
            slot.variable = nullptr;
    m_plan.variables = m_variables->generation();
}

double& RT2ViewerConverter::variableOf(LiveSlot& slot)
{
    if (!slot.variable)
        slot.variable = &slotOf(*m_variables, *slot.name);
    return *slot.variable;
}

// Gives the current value of a slot, or false when the name is unknown or an array, in which case
// the caller leaves its target as it is. The formula result depends on the variables as they stand
// now, so the order of the calls matters.
bool RT2ViewerConverter::slotValue(LiveSlot& slot, double& value)
{
    switch (slot.kind)
    {
    case LiveSlot::UNKNOWN:
    case LiveSlot::ARRAY:
        return false;
    case LiveSlot::FORMULA:
        value = m_parser.calculate(slot.formula);
        break;
    case LiveSlot::VARIABLE:
        value = variableOf(slot);
        break;
    }
    if (slot.ego)
        value = smoothEgo(value);
    return true;
}

void RT2ViewerConverter::copyTableInputs(const DoubleHash&)
{
    for (LiveSlot& slot : m_plan.inputs)
        variableOf(slot) = *slot.tableEntry;
}

void RT2ViewerConverter::copyBulkInputs(const DoubleHash& table)
{
    // Which names of the table are inputs is worked out once; a name added to the table (another
    // record's value) or a reset of the variables makes the list again.
    if (m_bulkInputTable != &table || m_bulkInputSize != table.size())
    {
        m_bulkInputs.clear();
        for (const auto& entry : table)
            if (entry.first == TIME || entry.first.Find('[') != wxNOT_FOUND)
                m_bulkInputs.push_back({&entry.second, &(*m_variables)[entry.first]});
        m_bulkInputTable = &table;
        m_bulkInputSize = table.size();
    }
    for (const InputEntry& entry : m_bulkInputs)
        *entry.variable = *entry.tableEntry;
}

// Runs one record through the plan in a fixed order: inputs from the table, raw values of the
// packet, dependent formulas, then the table. Each stage reads what the one before it put into the
// variables; moving a stage forward would mix in values of the previous record.
void RT2ViewerConverter::convert(const unsigned char* data, int length, DoubleHash& table, int stream)
{
    setCurrentData(data, length);
    preparePlan(table);
    copyTableInputs(table);
    fillScalarValues(stream);
    fillDependentValues();
    fillTableValues(table);
}

bool RT2ViewerConverter::readPlain(const Symbol& symbol, int stream, double& value) const
{
    // Computed and checked in 64 bits before the cast to int, since addresses of a 32-bit read may
    // be large. A symbol at 4112 with the answer starting at 4096 is read at index 16; one below
    // the address goes negative and is refused.
    long long offset = symbol.m_offset;
    if (stream == MEMORY_STREAM)
        offset -= m_memoryAddress;
    if (offset < 0 || offset > m_length)
        return false;
    return getValue(symbol.m_sizeOf, symbol.m_signed, static_cast<int>(offset), symbol.m_scale,
                    symbol.m_trans, value);
}

void RT2ViewerConverter::fillScalarValues(int stream)
{
    if (!m_symbols)
        return;
    const SymbolTable* scalars = m_symbols->getScalarTable(stream);
    if (!scalars)
        return;
    // The slots are made at the first packet of each stream and kept under the address of its
    // symbol table. preparePlan empties the map when the registry changes, so the key and the
    // symbol pointers stay matched.
    std::vector<LiveSlot>& slots = m_plan.scalars[scalars];
    if (slots.empty())
        for (const auto& entry : *scalars)
            slots.push_back({&entry.first, entry.second, LiveSlot::VARIABLE, entry.first == TIME, false, {}});
    for (LiveSlot& slot : slots)
    {
        const Symbol* symbol = slot.symbol;
        // The time is supplied by the caller's table, and SRAM symbols have no place in a stream's
        // bytes: reading them here would overwrite good values with unrelated ones.
        if (!symbol || slot.time || symbol->m_pageNo == SRAM_PAGE)
            continue;
        if (stream == MEMORY_STREAM)
        {
            const long long relative = symbol->m_offset - m_memoryAddress;
            if (relative < 0 || relative >= MEMORY_WINDOW)
                continue;
        }
        double value = 0;
        if (readPlain(*symbol, stream, value))
            variableOf(slot) = value;
        else if (!s_boundsReported.exchange(true))
            Logger::log(LOG_MESSAGE,
                        wxString::Format("RTDataRawInputBase::fillScalarValues() (OFFSET out of bounds) "
                                         "o:%i (%i) name:",
                                         symbol->m_offset, m_length) +
                            *slot.name);
    }
}

void RT2ViewerConverter::fillDependentValues()
{
    // Formulas write their result back to the variables so that those of later levels can read it.
    // While there is no GPS fix, a name that reads GPS is passed over and keeps its last value.
    for (LiveSlot& slot : m_plan.dependent)
    {
        if (slot.time || (!m_gpsFix && readsGps(*slot.name)))
            continue;
        double& variable = variableOf(slot);
        double value = variable;
        if (slotValue(slot, value))
            variable = value;
    }
}

void RT2ViewerConverter::fillTableValues(DoubleHash&)
{
    // Copies the results out to the caller's table. A formula is evaluated here straight from the
    // variables, which is why the dependent values must be done first; unknown names and arrays
    // keep whatever the table held.
    for (LiveSlot& slot : m_plan.entries)
    {
        if (slot.time || (!m_gpsFix && readsGps(*slot.name)))
            continue;
        double value = 0;
        if (slotValue(slot, value))
            *slot.tableEntry = value;
    }
}

double RT2ViewerConverter::smoothEgo(double value)
{
    if (!m_egoSmoothing)
        return value;
    // Halves the distance to the new value at each call, with hysteresis between 0.1 and 0.9.
    // Starting from 0, a run of ones gives 0.5, 0.75, 0.875 and 0.9375, so the state turns to 1 at
    // the fourth. In between, the last settled state is returned, which keeps a flickering signal
    // steady.
    m_egoSmoothed += (value - m_egoSmoothed) * 0.5;
    if (m_egoSmoothed > 0.9)
        m_egoState = 1.0;
    else if (m_egoSmoothed < 0.1)
    {
        m_egoState = 0.0;
        value = 0.0;
    }
    else
        value = m_egoState;
    return value;
}

// Looks a value up by name outside the plan, evaluating the expression from its text. It returns
// false for an unknown name or an array. Asking for isEGO runs the smoothing, so with smoothing on
// the call changes state and is no mere query.
bool RT2ViewerConverter::getValue(const wxString& name, double& value)
{
    if (!m_symbols)
        return false;
    const Symbol* symbol = m_symbols->getSymbol(name);
    if (!symbol)
        return false;
    if (!symbol->m_expr.empty() && symbol->m_bitLo == -1)
        value = m_parser.calculate(symbol->m_expr);
    else if (isArray(*symbol) && symbol->m_expr.empty())
        return false;
    else
        value = slotOf(*m_variables, name);
    if (name == EGO)
        value = smoothEgo(value);
    return true;
}

bool RT2ViewerConverter::getValue(int size, bool isSigned, int offset, int& raw) const
{
    if (size < 1 || size > 4 || offset < 0 || !m_data || offset + size > m_length)
        return false;
    raw = isSigned ? Math::getSignedNumber(m_data + offset, static_cast<unsigned char>(size))
                   : static_cast<int>(Math::getNumber(m_data + offset, static_cast<unsigned char>(size)));
    return true;
}

bool RT2ViewerConverter::getValue(int size, bool isSigned, int offset, double scale, double trans,
                                  double& value) const
{
    if (size < 1 || size > 4 || offset < 0 || !m_data || offset + size > m_length)
        return false;
    // A four-byte unsigned number does not fit an int; keep it whole.
    const double raw =
        isSigned ? Math::getSignedNumber(m_data + offset, static_cast<unsigned char>(size))
                 : static_cast<double>(Math::getNumber(m_data + offset, static_cast<unsigned char>(size)));
    // The translation is added to the raw number before scaling: raw 200 with translation -40 and
    // scale 0.5 gives 80.
    value = scale * (raw + trans);
    return true;
}

// Tells whether a value depends, directly or through its formula, on a symbol of the GPS stream.
// Answers are cached by name, as the question comes up for each slot of each record without a fix;
// 1 stands for yes, 0 for no and 2 for a name still being worked out. The cache must be cleared
// when symbols change.
bool RT2ViewerConverter::readsGps(const wxString& name)
{
    if (!m_symbols)
        return false;
    const auto known = m_readsGps.find(name);
    if (known != m_readsGps.end())
        return known->second == 1;
    const Symbol* symbol = m_symbols->getSymbol(name);
    if (!symbol)
        return false;
    if (symbol->m_expr.empty())
        return (m_readsGps[name] = symbol->m_source == GPS_SOURCE) == 1;
    // A formula that comes back to itself is taken as not reading GPS through that loop.
    m_readsGps[name] = 2;
    bool reads = false;
    // A name with an index such as "rpm[-1]" is a value handed in from another record, not a
    // symbol, so it is not followed.
    for (const wxString& variable : m_parser.getVariables(symbol->m_expr))
        if (variable.Find('[') == wxNOT_FOUND && readsGps(variable))
        {
            reads = true;
            break;
        }
    m_readsGps[name] = reads;
    return reads;
}

void RT2ViewerConverter::refreshDependency(const DoubleHash& table)
{
    const uint64_t symbols = m_symbols ? m_symbols->generation() : 0;
    const uint64_t graph = m_symbols ? m_symbols->m_graph.generation() : 0;
    // The levels depend on the table's names, the registry and its graph, and are kept while none
    // of these changed. A level number of 0 means nothing was built yet, which forces the first
    // run even if the other values happen to match.
    if (m_levelsNumber != 0 && m_levelsTable == &table && m_levelsTableGeneration == table.generation() &&
        m_levelsTableSize == table.size() && m_levelsSymbols == symbols && m_levelsGraph == graph)
        return;
    deleteLevels(m_levels);
    m_readsGps.clear();
    m_levelsTable = &table;
    m_levelsTableGeneration = table.generation();
    m_levelsTableSize = table.size();
    m_levelsSymbols = symbols;
    m_levelsGraph = graph;
    // The new number tells preparePlan that the levels were replaced. It is raised even when no
    // registry is there to build from, so slots made from the deleted levels are dropped as well.
    ++m_levelsNumber;
    if (!m_symbols)
        return;
    GraphNodeSet wanted;
    const SymbolTable& expressions = m_symbols->getExpTable();
    for (const auto& entry : table)
    {
        // Only table names whose expression has dependencies ask for levels; a plain value is read
        // from the packet directly and needs no ordering.
        auto it = expressions.find(entry.first);
        if (it != expressions.end() && it->second && it->second->hasDepending())
            wanted.insert(it->second);
    }
    m_levels = m_symbols->m_graph.getNodeDedepending(wanted);
}

void RT2ViewerConverter::convertAIM(const unsigned char* data, DoubleHash& table)
{
    if (!m_symbols || m_symbols->m_allSymbols.empty() || !data)
        return;
    preparePlan(table);
    const int channel = data[0];
    const double raw = data[1] * 256 + data[2];
    // Only AIM channels carry AIM data; a configuration constant at the same offset is another thing.
    for (const auto& entry : m_symbols->m_allSymbols)
    {
        const Symbol* symbol = entry.second;
        // One channel may feed several symbols, so the search goes through all of them without
        // stopping. The translation is added after scaling here, unlike in getValue: raw bytes 1
        // and 44 make 300, which with scale 0.1 and translation 5 gives 35.
        if (symbol && symbol->m_source == 145 && symbol->m_offset == channel)
            slotOf(*m_variables, entry.first) = symbol->m_trans + symbol->m_scale * raw;
    }
    fillDependentValues();
    fillTableValues(table);
}

void RT2ViewerConverter::logRed(const char* function, int line, const wxString& text)
{
    // The text attribute belongs to the logger as a whole, so the former one is put back after the
    // message; otherwise all that is logged later would turn red.
    const unsigned previous = Logger::textAttrib();
    Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
    Logger::logHere(function, line, text);
    Logger::setTextAttrib(previous);
}

// Walks the symbols that lie one after another in memory, from the address of the answer on, and
// stores the scalars as raw little-endian numbers without scale or translation. The walk ends at
// the first address without a symbol.
void RT2ViewerConverter::fillSramScalarValues()
{
    if (!m_symbols)
        return;
    int offset = 0;
    int address = static_cast<int>(m_memoryAddress);
    while (const Symbol* symbol = m_symbols->getSramSymbol(address))
    {
        long skip = 0;
        // Neither a formula nor a bit field tells by itself how far to step, unless it is an array
        // whose size is known; going on would misplace every symbol after it.
        if (!symbol->m_expr.empty() || symbol->m_bitLo != -1)
        {
            if (!isArray(*symbol))
            {
                logRed(__PRETTY_FUNCTION__, __LINE__,
                       "Invalid symbol type. Symbol name = " + symbol->getName());
                return;
            }
            skip = byteLength(*symbol);
        }
        else if (isArray(*symbol))
            skip = byteLength(*symbol);
        else
        {
            // Arrays are stepped over without a check, so the offset may already lie beyond the
            // buffer; this test catches that at the next scalar. With 8 bytes, a two-byte symbol
            // at offset 7 ends the walk.
            const int size = symbol->m_sizeOf;
            if (size < 1 || size > 4 || offset + size > m_length)
            {
                logRed(__PRETTY_FUNCTION__, __LINE__,
                       "Offset out of bounds." + wxString("Symbol name =  ") + symbol->getName() +
                           wxString::Format(", offset = %d, size: %d, buffer size = %d", offset, size,
                                            m_length));
                return;
            }
            slotOf(*m_variables, symbol->getName()) =
                Math::getNumberLittleEndian(m_data + offset, static_cast<unsigned char>(size));
            skip = size;
        }
        // A symbol of no length would hold the walk at one address for ever.
        if (skip <= 0)
            return;
        // Offset and address move by the same amount, so the byte at `offset` remains the one
        // stored at `address`. Starting at 100, a two-byte symbol leads to offset 2 and address
        // 102.
        offset += static_cast<int>(skip);
        address += static_cast<int>(skip);
    }
}

void RT2ViewerConverter::convertVezaReadMemory(DoubleHash& table)
{
    preparePlan(table);
    fillSramScalarValues();
    fillDependentValues();
    fillTableValues(table);
}

// Clearing the table frees its entries, and the bulk steps and the deferred inputs hold addresses
// into it. They are resolved again right after the clearing, and the null table pointer makes
// copyBulkInputs rebuild its list at the next record.
void RT2ViewerConverter::resetHash()
{
    m_variables->clear();
    m_parser.reset();
    resolveBulkVariables();
    for (size_t k = 0; k < m_deferredInputs.size(); ++k)
        m_deferredInputs[k] = &(*m_variables)[m_deferred.inputs[k]];
    m_bulkInputTable = nullptr;
}

// Prepares a long run over many records: collect the symbols needed, order them by dependency,
// then turn them into a flat list of steps. Each stage works on the result of the one before. The
// copy list holds addresses of entries of `table`, so that table must stay in place until
// cleanupBulkOperation.
void RT2ViewerConverter::initBulkOperation(DoubleHash& table)
{
    cleanupBulkOperation();
    m_readsGps.clear();
    extractDependenciesAndValidateSymbols(table);
    calculateDependencyTree();
    mapViewerModelToSymbolsAndRequiredSymbols(table);
}

void RT2ViewerConverter::extractDependenciesAndValidateSymbols(const DoubleHash& table)
{
    if (!m_symbols)
        return;
    StringSet requested;
    auto request = [&](const Symbol* symbol) {
        // Shared dependencies are requested by several formulas but copied once. A variable that
        // exists keeps its value; a missing one starts at 0 so that formulas find it from the
        // first record on.
        if (requested.insert(symbol->getName()).second)
        {
            auto node = std::make_unique<Symbol>(*symbol);
            // The copy's own dependencies are rebuilt among the copies; the registry's stay untouched.
            Symbol fresh;
            static_cast<GraphNode&>(*node) = static_cast<const GraphNode&>(fresh);
            node->setName(symbol->getName());
            m_requested.push_back(std::move(node));
            if (m_variables->find(symbol->getName()) == m_variables->end())
                (*m_variables)[symbol->getName()] = 0.0;
        }
    };
    for (const auto& entry : table)
    {
        const Symbol* symbol = m_symbols->getSymbol(entry.first);
        if (!symbol)
        {
            Logger::log(LOG_WARNING, "WARNING - Required symbol is missing (" + entry.first + ").");
            continue;
        }
        if (symbol->m_pageNo == SRAM_PAGE)
            continue;
        if (symbol->m_expr.empty())
        {
            if (!isArray(*symbol))
                request(symbol);
            continue;
        }
        std::vector<const Symbol*> collected;
        std::vector<const Symbol*> stack{symbol};
        StringSet visited;
        visited.insert(symbol->getName());
        // An expression with a missing dependency is dropped as a whole: nothing it collected is
        // requested on its behalf, so no step is made that would evaluate it with a hole.
        bool complete = true;
        while (complete && !stack.empty())
        {
            const Symbol* current = stack.back();
            stack.pop_back();
            collected.push_back(current);
            for (const wxString& variable : m_parser.getVariables(current->m_expr))
            {
                // A value of another record ("rpm[-1]") is no symbol: the history hands it in with the
                // table, and it is copied to the variables before each record.
                if (variable.Find('[') != wxNOT_FOUND)
                {
                    if (m_variables->find(variable) == m_variables->end())
                        (*m_variables)[variable] = 0.0;
                    continue;
                }
                const Symbol* dependency = m_symbols->getSymbol(variable);
                if (!dependency)
                {
                    Logger::log(LOG_WARNING, "WARNING - Dependency(" + variable + ") of an expression(" +
                                                 current->getName() + ") is missing.");
                    complete = false;
                    break;
                }
                // The visited set stops the search at names already seen, which also ends it for
                // formulas that refer to each other in a circle.
                if (dependency->m_pageNo == SRAM_PAGE || !visited.insert(variable).second)
                    continue;
                if (!dependency->m_expr.empty())
                    stack.push_back(dependency);
                else if (!isArray(*dependency))
                    collected.push_back(dependency);
            }
        }
        if (!complete)
            continue;
        for (const Symbol* s : collected)
            request(s);
    }
}

// Links the copies to one another by the names in their expressions and sorts them into levels.
// The graph is local and holds pointers to the copies, which m_requested owns, so the copies have
// to outlive m_bulkLevels.
void RT2ViewerConverter::calculateDependencyTree()
{
    std::map<wxString, Symbol*> byName;
    for (auto& copy : m_requested)
        byName[copy->getName()] = copy.get();
    Graph graph;
    GraphNodeSet all;
    for (auto& copy : m_requested)
    {
        if (!copy->m_expr.empty())
            for (const wxString& variable : m_parser.getVariables(copy->m_expr))
            {
                auto it = byName.find(variable);
                // A formula that names itself gets no edge to itself, as a node cannot be ordered
                // after itself; it reads the value it had before.
                if (it != byName.end() && it->second != copy.get())
                    copy->insertNode(it->second);
            }
        graph.addNode(copy.get());
        all.insert(copy.get());
    }
    graph.setupOrder();
    m_bulkLevels = graph.getNodeDedepending(all);
}

void RT2ViewerConverter::mapViewerModelToSymbolsAndRequiredSymbols(DoubleHash& table)
{
    if (!m_bulkLevels)
        return;
    for (size_t level = 0; level < m_bulkLevels->GetCount(); ++level)
    {
        const GraphNodeSet* set = (*m_bulkLevels)[level];
        if (!set)
            continue;
        for (GraphNode* node : *set)
        {
            const wxString& name = node->getName();
            const Symbol* symbol = m_symbols->getSymbol(name);
            if (!symbol)
                continue;
            // "time" comes from the caller's table; bit fields and arrays keep what the variables hold.
            EvalEntry::Kind kind = EvalEntry::SKIP;
            if (name != TIME && isPlain(*symbol))
                kind = EvalEntry::PLAIN;
            else if (name != TIME && !symbol->m_expr.empty())
                kind = name == EGO ? EvalEntry::EGO_EXPRESSION : EvalEntry::EXPRESSION;
            // The step keeps the registry's symbol, not the copy, along with the formula already
            // parsed and the symbol table of its stream. Comparing that table's address later
            // decides whether a packet carries the value.
            m_evalList.push_back(
                {symbol, kind, nullptr, RPNFormula(symbol->m_expr), readsGps(name),
                 kind == EvalEntry::PLAIN ? m_symbols->getScalarTable(symbol->m_source) : nullptr});
            if (isVirtualVariable(name))
                m_usedVirtualNames.Add(name);
            // The copy refers to its step by index, since m_evalList is still growing and a
            // pointer into it could be left behind by a reallocation.
            const DoubleHash::iterator entry = table.find(name);
            if (entry != table.end())
                m_copyList.push_back({&entry->second, m_evalList.size() - 1});
        }
    }
    resolveBulkVariables();
}

void RT2ViewerConverter::resolveBulkVariables()
{
    // Entries of a hash map keep their place while others are added, so these stay valid until the
    // variable table is emptied (resetHash resolves them again).
    for (EvalEntry& entry : m_evalList)
        entry.variable = &(*m_variables)[entry.symbol->getName()];
}

// Runs the steps for one record. `table` serves for the inputs; the results go to the entries
// found by initBulkOperation, so both calls must be given the same table.
void RT2ViewerConverter::fillValuesInBulkOperation(int stream, DoubleHash& table)
{
    copyBulkInputs(table);
    // As one packet at a time: a packet gives the symbols of its own stream only (a GPS channel is not
    // read from the realtime record's bytes at the channel's offset).
    const SymbolTable* streamSymbols = m_symbols ? m_symbols->getScalarTable(stream) : nullptr;
    for (size_t step = 0; step < m_evalList.size(); ++step)
    {
        EvalEntry& entry = m_evalList[step];
        // A deferred step is computed later from the saved rows, and one reading GPS waits for a
        // fix. Both leave their variable alone, and the copy loop below skips the same steps, so
        // the table keeps its earlier values too.
        if ((m_deferring && m_isDeferred[step]) || (!m_gpsFix && entry.gps))
            continue;
        const Symbol& symbol = *entry.symbol;
        switch (entry.kind)
        {
        case EvalEntry::PLAIN: {
            if (entry.stream != streamSymbols)
                break;
            if (stream == MEMORY_STREAM)
            {
                const long long relative = symbol.m_offset - m_memoryAddress;
                if (relative < 0 || relative >= MEMORY_WINDOW)
                    break;
            }
            double value = 0;
            if (readPlain(symbol, stream, value))
                *entry.variable = value;
            break;
        }
        case EvalEntry::EXPRESSION:
            *entry.variable = m_parser.calculate(entry.formula);
            break;
        case EvalEntry::EGO_EXPRESSION:
            *entry.variable = smoothEgo(m_parser.calculate(entry.formula));
            break;
        case EvalEntry::SKIP:
            break;
        }
    }
    for (const CopyEntry& entry : m_copyList)
        if ((!m_deferring || !m_isDeferred[entry.eval]) && (m_gpsFix || !m_evalList[entry.eval].gps))
            *entry.tableEntry = *m_evalList[entry.eval].variable;
    // Adds one row per call, with the inputs in the order of m_deferred.inputs. It comes after the
    // steps because an input may be the result of a formula computed in this record.
    if (m_deferring)
        for (const double* input : m_deferredInputs)
            m_deferredRows->push_back(*input);
}

namespace {
/// Whether `text` holds numbers, the variables `names` and + - * / ( ) alone: such a formula gives a
/// number for any values of its variables, raises no error and keeps nothing between evaluations.
bool isPlainArithmetic(const wxString& text, const StringHashSet& names)
{
    const auto letter = [](wxUniChar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    const auto digit = [](wxUniChar c) { return c >= '0' && c <= '9'; };
    const size_t n = text.length();
    for (size_t i = 0; i < n;)
    {
        const wxUniChar c = text[i];
        if (c == ' ' || c == '\t')
            ++i;
        else if (digit(c) || c == '.')
        {
            while (i < n && (digit(text[i]) || text[i] == '.'))
                ++i;
            // Exponents, hexadecimal and the like: the evaluator's own business.
            if (i < n && letter(text[i]))
                return false;
        }
        else if (letter(c))
        {
            const size_t start = i;
            while (i < n && (letter(text[i]) || digit(text[i])))
                ++i;
            // A word that is not one of the formula's variables, such as a constant or a function
            // known to the evaluator, disqualifies the text.
            if (!names.count(text.Mid(start, i - start)))
                return false;
            size_t next = i;
            while (next < n && (text[next] == ' ' || text[next] == '\t'))
                ++next;
            // A known name followed by a bracket is a function call or a value of another record,
            // not a plain variable; blanks in between do not hide it, as in "rpm [-1]".
            if (next < n && (text[next] == '(' || text[next] == '['))
                return false;
        }
        else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')')
            ++i;
        else
            return false;
    }
    return true;
}
} // namespace

// Picks the formulas of the bulk steps that can be computed apart from the records and prepares
// the collecting of their inputs in `rows`. It needs the steps of initBulkOperation and the
// current levels, and `rows` must live while deferring is on. The returned names, texts and inputs
// fix the order of the values for settleDeferred and of the columns in a row.
const RT2ViewerConverter::DeferredFormulas& RT2ViewerConverter::deferFormulas(const DoubleHash& table,
                                                                              const StringSet& readBack,
                                                                              std::vector<double>* rows)
{
    // All earlier deferring is undone first, so every way out leaves a consistent state: without a
    // registry or rows, the steps are simply all computed with the records.
    m_deferred = DeferredFormulas();
    m_isDeferred.assign(m_evalList.size(), 0);
    m_deferredSteps.clear();
    m_deferredInputs.clear();
    m_deferredRows = nullptr;
    m_deferring = false;
    if (!m_symbols || !rows)
        return m_deferred;
    // Everything here is worked out on a parser of its own that reports nothing: the log shows what the
    // records' conversion reports, as without deferring.
    RPNParser scratch;
    scratch.setShowExceptions(false);
    // Trial calculations run on a copy of the variables, which keeps the live values of the
    // conversion out of reach.
    DoubleHash trial(*m_variables);
    VariableDataDH trialData(&trial);
    scratch.setVariableData(&trialData);
    std::map<wxString, size_t> stepOf;
    for (size_t step = 0; step < m_evalList.size(); ++step)
        stepOf[m_evalList[step].symbol->getName()] = step;
    std::vector<StringHashSet> reads(m_evalList.size());
    for (size_t step = 0; step < m_evalList.size(); ++step)
        if (m_evalList[step].kind == EvalEntry::EXPRESSION ||
            m_evalList[step].kind == EvalEntry::EGO_EXPRESSION)
            reads[step] = scratch.getVariables(m_evalList[step].symbol->m_expr);
    // What the conversion computes outside the bulk steps (the values of the dependency levels, the
    // names the caller reads back) must not read a deferred formula, nor be one.
    StringSet kept;
    // Keeps a name and the variables its formula reads directly. Where such a variable is itself
    // computed by a step, the loop over the candidates further down keeps what that step reads in
    // turn.
    const auto keep = [&](const wxString& name) {
        kept.insert(name);
        const Symbol* symbol = m_symbols->getSymbol(name);
        if (symbol && !symbol->m_expr.empty())
            for (const wxString& variable : scratch.getVariables(symbol->m_expr))
                kept.insert(variable);
    };
    for (const wxString& name : readBack)
        keep(name);
    // A name of the table that no step computes is computed from the variables when a packet beside
    // the record's own fills the table.
    for (const auto& entry : table)
        if (!stepOf.count(entry.first))
            keep(entry.first);
    if (m_levels)
        for (size_t level = 0; level < m_levels->GetCount(); ++level)
            if (const GraphNodeSet* set = (*m_levels)[level])
                for (GraphNode* node : *set)
                    if (node)
                        keep(node->getName());
    std::vector<char> candidate(m_evalList.size(), 0);
    for (size_t step = 0; step < m_evalList.size(); ++step)
    {
        const EvalEntry& entry = m_evalList[step];
        const wxString& name = entry.symbol->getName();
        // A formula reading GPS is left alone for records without a fix, which the pass apart cannot tell.
        if (entry.kind != EvalEntry::EXPRESSION || kept.count(name) || isVirtualVariable(name) || entry.gps)
            continue;
        bool fits = isPlainArithmetic(entry.symbol->m_expr, reads[step]);
        for (const wxString& variable : reads[step])
        {
            // A variable without a step has to exist already. One with a step must come earlier: a
            // formula at step 5 may read step 3, but not step 5 or 7, whose variable would still
            // hold the previous record's value.
            const auto at = stepOf.find(variable);
            // A variable computed at or after this step would be read before it holds this record's value.
            fits = fits && (at != stepOf.end() ? at->second < step : m_variables->count(variable) != 0);
        }
        double value = 0;
        // The scan of the text looks at characters and names, not at grammar, so something like
        // "1.2.3" gets through it; the trial calculation has the last word.
        candidate[step] = fits && scratch.calculate(entry.symbol->m_expr, value);
    }
    // A formula that the records' conversion still computes must find what it reads computed.
    for (bool changed = true; changed;)
    {
        changed = false;
        for (size_t step = 0; step < m_evalList.size(); ++step)
        {
            if (candidate[step])
                continue;
            for (const wxString& variable : reads[step])
            {
                const auto at = stepOf.find(variable);
                if (at != stepOf.end() && candidate[at->second])
                {
                    candidate[at->second] = 0;
                    changed = true;
                }
            }
        }
    }
    StringSet inputs;
    for (size_t step = 0; step < m_evalList.size(); ++step)
    {
        if (!candidate[step])
            continue;
        m_isDeferred[step] = 1;
        m_deferredSteps.push_back(step);
        m_deferred.names.push_back(m_evalList[step].symbol->getName());
        m_deferred.texts.push_back(m_evalList[step].symbol->m_expr);
        for (const wxString& variable : reads[step])
        {
            const auto at = stepOf.find(variable);
            // A variable that is itself deferred is no input, as it is computed in the same pass
            // apart, earlier in the step order. The rest are listed once, however many formulas
            // read them, with names and addresses pushed together so both lists share one order.
            if ((at == stepOf.end() || !candidate[at->second]) && inputs.insert(variable).second)
            {
                m_deferred.inputs.push_back(variable);
                m_deferredInputs.push_back(&(*m_variables)[variable]);
            }
        }
    }
    if (!m_deferredSteps.empty())
    {
        m_deferredRows = rows;
        m_deferring = true;
    }
    return m_deferred;
}

// Answers whether convertInBulkOperation would take the packet, without converting it. locate
// overwrites m_memoryAddress for memory reads, so the address is put back; otherwise the mere
// question would shift the reading of a later packet.
bool RT2ViewerConverter::convertsInBulk(const VEZAPacket& packet)
{
    const long long address = m_memoryAddress;
    const Block block = locate(packet);
    m_memoryAddress = address;
    return block.valid && !block.aim;
}

// Takes one value per deferred formula, in the order of the names deferFormulas returned, and puts
// them where the records would have left them. The variables are written before the copies, since
// the table entries are filled from them.
void RT2ViewerConverter::settleDeferred(const double* values)
{
    for (size_t k = 0; k < m_deferredSteps.size(); ++k)
        *m_evalList[m_deferredSteps[k]].variable = values[k];
    for (const CopyEntry& entry : m_copyList)
        if (!m_isDeferred.empty() && m_isDeferred[entry.eval])
            *entry.tableEntry = *m_evalList[entry.eval].variable;
}

void RT2ViewerConverter::convertInBulkOperation(const VEZAPacket& packet, DoubleHash& table)
{
    // Unlike convert, this takes no AIM packets: they are ignored here, and convertsInBulk returns
    // false for them so that the caller can tell beforehand.
    const Block block = locate(packet);
    if (!block.valid || block.aim)
        return;
    setCurrentData(block.data, block.length);
    // The walk stores the SRAM values first, so that the formulas among the steps see the new
    // numbers when they run.
    if (block.sram)
    {
        fillSramScalarValues();
        fillValuesInBulkOperation(1, table);
    }
    else
        fillValuesInBulkOperation(block.stream, table);
}

void RT2ViewerConverter::cleanupBulkOperation()
{
    // The levels point at the copies held by m_requested and therefore go before them. The lists
    // of steps, copies and inputs hold addresses into the tables and are emptied together, along
    // with the deferring, whose step numbers mean nothing without m_evalList.
    deleteLevels(m_bulkLevels);
    m_requested.clear();
    m_usedVirtualNames.Clear();
    m_evalList.clear();
    m_copyList.clear();
    m_bulkInputs.clear();
    m_bulkInputTable = nullptr;
    m_deferred = DeferredFormulas();
    m_isDeferred.clear();
    m_deferredSteps.clear();
    m_deferredInputs.clear();
    m_deferredRows = nullptr;
    m_deferring = false;
}

void RT2ViewerConverter::printViewerModel() const
{
    Logger::logf(LOG_MESSAGE, "RT2ViewerConverter::printViewerModell() size: %d",
                 static_cast<int>(m_variables->size()));
    for (const auto& entry : *m_variables)
        Logger::log(LOG_MESSAGE, "RT2ViewerConverter::printViewerModell(): " + entry.first +
                                     wxString::Format("=%f", entry.second));
}
