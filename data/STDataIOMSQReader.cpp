// MSQ reader.
#include "data/STDataIOMSQReader.h"
#include "common/Logger.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {
/// Every "constant" element under `node`, in document order: the pages hold them, a flat file may not.
void collect(wxXmlNode* node, std::vector<MsqConstant>& out)
{
    for (wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() != "constant")
        {
            collect(child, out);
            continue;
        }
        MsqConstant constant;
        constant.name = child->GetAttribute("name");
        constant.text = child->GetNodeContent();
        constant.line = child->GetLineNumber();
        wxStringTokenizer tokens(constant.text, " \t\r\n", wxTOKEN_STRTOK);
        while (tokens.HasMoreTokens())
        {
            // A number no byte can hold (inf, nan) is kept, to be refused as that number by its constant.
            double value = 0;
            if (!tokens.GetNextToken().ToCDouble(&value))
            {
                constant.numeric = false;
                constant.numbers.clear();
                break;
            }
            constant.numbers.push_back(value);
        }
        if (!constant.name.empty())
            out.push_back(constant);
    }
}

/// A whole raw number goes in as it is, so the bytes are the ones the file was written from.
bool wholeRaw(const Symbol& symbol)
{
    return symbol.m_bitLo == -1 && !symbol.m_float;
}

/// The constants of the description that hold bytes of their own, page by page.
std::vector<const Symbol*> pageConstants(SymbolMgr& symbols)
{
    std::vector<const Symbol*> out;
    std::set<int> pages;
    // The order is sorted afresh at each call: asked once, not once a page.
    Int2SymbolArrayHash& order = symbols.getTheSymbolOrder();
    for (auto& entry : order)
        pages.insert(entry.first);
    for (int page : pages)
    {
        SymbolArray* list = order[page];
        if (!list)
            continue;
        for (const Symbol* symbol : *list)
            if (symbol && symbol->isConst() && symbol->m_expr.empty() && symbol->m_offset >= 0)
                out.push_back(symbol);
    }
    return out;
}

/// The bits of one byte a constant covers.
struct ByteBits
{
    int page;
    int offset;
    unsigned char mask;
};

/// Every byte the constant's values are stored in, with the bits of it they take: a bit field its bits of
/// the number of its size, any other constant every bit of its elements' bytes.
std::vector<ByteBits> footprint(const Symbol& symbol)
{
    std::vector<ByteBits> out;
    const int size = std::max(1, std::min(4, symbol.m_sizeOf));
    if (symbol.m_bitLo != -1)
    {
        const int width = symbol.m_bitHi - symbol.m_bitLo + 1;
        if (symbol.m_bitLo < 0 || symbol.m_bitLo > 31 || width <= 0)
            return out;
        const uint64_t field = width >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << width) - 1;
        const uint64_t mask = field << symbol.m_bitLo;
        for (int i = 0; i < size; ++i)
        {
            const auto bits = static_cast<unsigned char>(mask >> (8 * (size - 1 - i)));
            if (bits)
                out.push_back({symbol.m_pageNo, symbol.m_offset + i, bits});
        }
        return out;
    }
    const long count = symbol.m_order != 0 ? long(std::max(1, symbol.m_shape[0])) *
                                                 std::max(1, symbol.m_shape[1]) * symbol.elementSize()
                                           : (symbol.m_float ? 4 : size);
    for (long i = 0; i < count; ++i)
        out.push_back({symbol.m_pageNo, symbol.m_offset + static_cast<int>(i), 0xFF});
    return out;
}

/// Where a number of the file goes: a whole raw number as it is, anything else by its value.
void store(STDataModelBase& model, const Symbol& symbol, unsigned r, unsigned c, double value, double raw)
{
    if (wholeRaw(symbol))
        model.setRawModelData(symbol, r, c, static_cast<int64_t>(raw));
    else
        model.setModelData(symbol, r, c, value);
}

/// The constant's value as the file writes it, for the boxes: its number, or how many it holds.
wxString shownValue(const MsqConstant& constant)
{
    if (constant.numbers.size() == 1)
        return constant.text.Strip(wxString::both);
    return wxString::Format("(%zu values)", constant.numbers.size());
}

/// "a 1, b 2 and c 3".
wxString namedList(const std::vector<wxString>& items)
{
    wxString text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

/// "constant crank (line 4)": one of the file's constants among others of its name.
wxString constantAt(const MsqConstant& constant)
{
    if (constant.line > 0)
        return wxString::Format("constant %s (line %d)", constant.name, constant.line);
    return "constant " + constant.name;
}

/// Why a constant the file gives more than once is taken under none of them: one would be written over the
/// other without a word, and which of them the tuner meant is not the file's to say. Each names the others.
wxString givenAgain(const MsqConstant& constant, const std::vector<const MsqConstant*>& all)
{
    std::vector<wxString> others;
    for (const MsqConstant* other : all)
        if (other != &constant)
            others.push_back(constantAt(*other));
    return shownValue(constant) +
           (constant.line > 0 ? wxString::Format(" (line %d)", constant.line) : wxString()) +
           " not taken: " + namedList(others) + " of the same file give" + (others.size() == 1 ? "s" : "") +
           " it again, so none of them is taken and its bytes keep what they held";
}

/// Why the constant lands on no byte a configuration holds (its page or its offset past the pages of
/// `model`), empty when every byte of it is one: a byte past them would be dropped without a word.
wxString pastThePages(const std::vector<ByteBits>& bits, const STDataModelBase& model)
{
    for (const ByteBits& b : bits)
        if (b.page < 0 || b.page >= model.getPageCount() || b.offset < 0 ||
            b.offset >= model.getPageSize(b.page))
            return wxString::Format("page %d byte %d is no byte of the configuration (%d pages of %d bytes), "
                                    "so the constant is not taken",
                                    b.page, b.offset, model.getPageCount(),
                                    b.page >= 0 && b.page < model.getPageCount() ? model.getPageSize(b.page)
                                                                                 : model.getPageSize(0));
    return wxString();
}

/// The sets of overlapping members: `parent` of a union-find over indices.
size_t root(std::vector<size_t>& parent, size_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

bool STDataIOMSQReader::read(const wxString& path)
{
    m_constants.clear();
    m_error.clear();
    const wxString file = wxFileName(path).GetFullName();
    if (!wxFileName::IsFileReadable(path))
    {
        m_error = file + ": the file cannot be read";
        return false;
    }
    wxXmlDocument doc;
    {
        wxLogNull quiet;
        if (!doc.Load(path) || !doc.GetRoot())
        {
            m_error = file + ": not an MSQ file (no XML document)";
            return false;
        }
    }
    if (doc.GetRoot()->GetName() != "msq")
    {
        m_error = file + ": not an MSQ file (its root is <" + doc.GetRoot()->GetName() + ">)";
        return false;
    }
    m_firmware.clear();
    m_signature.clear();
    for (wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "versionInfo")
        {
            m_firmware = child->GetAttribute("firmware").Strip(wxString::both);
            m_signature = child->GetAttribute("signature").Strip(wxString::both);
        }
    collect(doc.GetRoot(), m_constants);
    Logger::logf(LOG_MESSAGE, "STDataIOMSQReader::read() %zu constants in %s", m_constants.size(),
                 static_cast<const char*>(path.utf8_str()));
    return true;
}

size_t STDataIOMSQReader::countKnown(SymbolMgr& symbols) const
{
    // Judged as applying judges them: a constant of the ECU's name that holds text, another count of
    // values or a value it cannot hold would not be taken.
    return judge(symbols).symbols.size();
}

STDataIOMSQReader::Applied STDataIOMSQReader::judge(SymbolMgr& symbols, const STDataModelBase* held) const
{
    return apply(
        symbols, held, [](const Symbol&, unsigned, unsigned, double, double) {}, nullptr);
}

const MsqConstant* STDataIOMSQReader::find(const wxString& name) const
{
    for (const MsqConstant& constant : m_constants)
        if (constant.name == name)
            return &constant;
    return nullptr;
}

std::unique_ptr<QuorMatrix<double>> STDataIOMSQReader::valuesFor(const Symbol& symbol, wxString* why) const
{
    const auto refuse = [why](const wxString& text) {
        if (why)
            *why = text;
        return std::unique_ptr<QuorMatrix<double>>();
    };
    const MsqConstant* constant = find(symbol.getName());
    if (!constant)
        return refuse("the file has no constant '" + symbol.getName() + "'");
    // A constant given again gives its bytes again: the first would be handed back over the others without a
    // word, as applying the file takes none of them.
    std::vector<wxString> lines;
    for (const MsqConstant& other : m_constants)
        if (other.name == constant->name)
            lines.push_back(wxString::Format("%d", other.line));
    if (lines.size() > 1)
        return refuse(wxString::Format("constant '%s' is given %zu times in the file: lines %s",
                                       symbol.getName(), lines.size(), namedList(lines)));
    const wxString misfit = countMisfit(*constant, symbol);
    if (!misfit.empty())
        return refuse(misfit);
    const unsigned cols = unsigned(std::max(1, symbol.m_shape[0]));
    const unsigned rows = unsigned(std::max(1, symbol.m_shape[1]));
    // A matrix of fewer rows or columns would hand back part of the constant as if it were all of it.
    if (cols > QuorMatrix<double>::MaxCols || rows > QuorMatrix<double>::MaxRows)
        return refuse(wxString::Format("constant '%s' is %u x %u values, more than a table of %u x %u holds",
                                       symbol.getName(), cols, rows, QuorMatrix<double>::MaxCols,
                                       QuorMatrix<double>::MaxRows));
    auto matrix = std::make_unique<QuorMatrix<double>>(rows, cols, 0.0);
    for (unsigned i = 0; i < rows * cols; ++i)
        matrix->set(i, constant->numbers[i]);
    return matrix;
}

wxString STDataIOMSQReader::countMisfit(const MsqConstant& constant, const Symbol& symbol)
{
    if (!constant.numeric)
        return "constant '" + symbol.getName() + "' holds text, not numbers";
    const size_t count = size_t(std::max(1, symbol.m_shape[0])) * size_t(std::max(1, symbol.m_shape[1]));
    if (constant.numbers.size() != count)
        return wxString::Format("constant '%s' holds %zu values in the file, %zu here", symbol.getName(),
                                constant.numbers.size(), count);
    for (double value : constant.numbers)
        if (!std::isfinite(value))
            return wxString::Format("value %g is not a finite number", value);
    return wxString();
}

wxString STDataIOMSQReader::misfit(const Symbol& symbol, const std::vector<double>& numbers,
                                   std::vector<double>* raws)
{
    if (raws)
        raws->clear();
    for (double value : numbers)
    {
        // Each number goes back to raw as the bytes will hold it; one that no raw number stands for is
        // never written as another.
        double raw = 0;
        wxString why;
        if (!symbol.rawOfValue(value, raw, &why))
            return why;
        if (raws)
            raws->push_back(raw);
    }
    return wxString();
}

STDataIOMSQReader::Applied
STDataIOMSQReader::apply(SymbolMgr& symbols, const STDataModelBase* held,
                         const std::function<void(const Symbol&, unsigned, unsigned, double, double)>& set,
                         std::set<std::pair<int, int>>* given) const
{
    // One entry per constant of the file; those that name a constant of the description hold its bytes.
    struct Entry
    {
        const MsqConstant* constant = nullptr;
        const Symbol* symbol = nullptr;
        std::vector<double> raws;
        /// Why it is left out; empty while it may be taken.
        wxString why;
        bool refused = false;
    };
    // One value of a constant (an element of an array) and the bits it takes: aliases are judged value by
    // value, so that the value of a table an alias gives another is named as the one not taken.
    struct Unit
    {
        size_t entry;
        unsigned element;
        std::vector<ByteBits> bits;
        /// The bytes of `bits` as the value alone would leave them over what is held.
        std::vector<unsigned char> bytes;
        bool changed = false;
        bool taken = false;
        /// Taken by none, as another gives its bits what was held.
        bool yielded = false;
    };
    std::vector<Entry> entries(m_constants.size());
    std::vector<Unit> units;
    std::set<wxString> inFile;
    STDataModelSerial scratch(symbols.m_allSymbols, nullptr);
    const auto heldByte = [held](int page, int offset) {
        return held ? held->getRawData(page, offset) : static_cast<unsigned char>(0);
    };
    // The constants of one name, each time the file gives it.
    std::map<wxString, std::vector<const MsqConstant*>> byName;
    for (const MsqConstant& constant : m_constants)
        byName[constant.name].push_back(&constant);
    for (size_t k = 0; k < m_constants.size(); ++k)
    {
        const MsqConstant& constant = m_constants[k];
        Entry& entry = entries[k];
        entry.constant = &constant;
        inFile.insert(constant.name);
        const Symbol* symbol = symbols.getSymbol(constant.name);
        if (!symbol || !symbol->isConst() || !symbol->m_expr.empty() || symbol->m_offset < 0)
        {
            entry.why = "not a constant of this firmware's description";
            continue;
        }
        entry.symbol = symbol;
        const std::vector<ByteBits> bits = footprint(*symbol);
        // A small rule each, the first that refuses is told: given twice, on no byte, of no fitting count,
        // of a value the constant cannot hold.
        const std::vector<const MsqConstant*>& sameName = byName[constant.name];
        if (sameName.size() > 1)
            entry.why = givenAgain(constant, sameName);
        if (entry.why.empty())
            entry.why = pastThePages(bits, scratch);
        if (entry.why.empty())
            entry.why = countMisfit(constant, *symbol);
        if (entry.why.empty())
            entry.why = misfit(*symbol, constant.numbers, &entry.raws);
        entry.refused = !entry.why.empty();
        if (!entry.refused)
        {
            // The constant alone over what is held, stored as the copy will store it.
            for (const ByteBits& b : bits)
                scratch.setRawData(heldByte(b.page, b.offset), b.page, b.offset, ECU);
            const unsigned cols = unsigned(std::max(1, symbol->m_shape[0]));
            for (size_t i = 0; i < constant.numbers.size(); ++i)
                store(scratch, *symbol, unsigned(i / cols), unsigned(i % cols), constant.numbers[i],
                      entry.raws[i]);
        }
        const size_t perUnit = symbol->m_order != 0 ? size_t(symbol->elementSize()) : bits.size();
        for (size_t first = 0; perUnit > 0 && first < bits.size(); first += perUnit)
        {
            Unit unit;
            unit.entry = k;
            unit.element = unsigned(first / perUnit);
            for (size_t i = first; i < std::min(bits.size(), first + perUnit); ++i)
            {
                const ByteBits& b = bits[i];
                const unsigned char byte = entry.refused ? 0 : scratch.getRawData(b.page, b.offset);
                unit.bits.push_back(b);
                unit.bytes.push_back(byte);
                unit.changed =
                    unit.changed || (!entry.refused && ((byte ^ heldByte(b.page, b.offset)) & b.mask) != 0);
            }
            units.push_back(unit);
        }
    }

    // The values whose bits overlap, taken together: an alias of a byte is the same bits by another name,
    // and the file gives each of them.
    std::vector<size_t> parent(units.size());
    for (size_t u = 0; u < parent.size(); ++u)
        parent[u] = u;
    std::map<std::pair<int, int>, std::vector<std::pair<size_t, unsigned char>>> owners;
    for (size_t u = 0; u < units.size(); ++u)
        for (const ByteBits& b : units[u].bits)
        {
            auto& list = owners[{b.page, b.offset}];
            for (const auto& other : list)
                if (other.second & b.mask)
                    parent[root(parent, other.first)] = root(parent, u);
            list.push_back({u, b.mask});
        }
    std::map<size_t, std::vector<size_t>> groups;
    for (size_t u = 0; u < units.size(); ++u)
        groups[root(parent, u)].push_back(u);

    Applied applied;
    const auto named = [&](size_t u) {
        const Entry& entry = entries[units[u].entry];
        if (entry.symbol->m_order == 0 || entry.refused)
            return entry.constant->name + " " + shownValue(*entry.constant);
        return wxString::Format("%s[%u] ", entry.constant->name, units[u].element) +
               wxString::FromCDouble(entry.constant->numbers[units[u].element]);
    };
    const auto place = [](const ByteBits& b) {
        return wxString::Format("page %d byte %d", b.page, b.offset);
    };
    // A table one of whose values is not taken is left whole: none of its values is written, and the
    // values it shares bytes with are judged again as beside a refused one, until no other table loses a
    // value so.
    for (bool judging = true; judging;)
    {
        judging = false;
        applied.aliases.Clear();
        for (Unit& unit : units)
            unit.taken = unit.yielded = false;
        for (const auto& group : groups)
        {
            const std::vector<size_t>& members = group.second;
            const auto isRefused = [&](size_t u) { return entries[units[u].entry].refused; };
            if (members.size() == 1)
            {
                units[members[0]].taken = !isRefused(members[0]);
                continue;
            }
            const auto others = [&](size_t u, const std::function<bool(size_t)>& pick) {
                std::vector<wxString> list;
                for (size_t m : members)
                    if (units[m].entry != units[u].entry && pick(m))
                        list.push_back(named(m));
                return namedList(list);
            };
            // Why a value is not taken goes to its constant, once: the first of its values that is not.
            const auto notTaken = [&](size_t u, const wxString& why) {
                Entry& entry = entries[units[u].entry];
                if (entry.why.empty())
                    entry.why = (entry.symbol->m_order == 0 ? shownValue(*entry.constant) : named(u)) +
                                " not taken: " + why;
            };
            if (std::any_of(members.begin(), members.end(), isRefused))
            {
                // A value refused under one name is not written under another.
                for (size_t u : members)
                    if (!isRefused(u))
                        notTaken(u, others(u, isRefused) + " of the same file, refused, gives " +
                                        place(units[u].bits.front()) +
                                        " too, and the byte keeps what it held");
                continue;
            }
            // The values that change what is held must agree on every bit two of them give.
            std::map<std::pair<int, int>, std::pair<unsigned char, unsigned char>>
                result; // bits given, value
            wxString disagreement;
            for (size_t u : members)
            {
                if (!units[u].changed)
                    continue;
                for (size_t i = 0; i < units[u].bits.size(); ++i)
                {
                    const ByteBits& b = units[u].bits[i];
                    auto& slot = result[{b.page, b.offset}];
                    if (((slot.second ^ units[u].bytes[i]) & slot.first & b.mask) != 0 &&
                        disagreement.empty())
                        disagreement = place(b);
                    slot.second =
                        static_cast<unsigned char>((slot.second & ~b.mask) | (units[u].bytes[i] & b.mask));
                    slot.first |= b.mask;
                }
            }
            if (!disagreement.empty())
            {
                for (size_t u : members)
                    notTaken(u, others(u, [&](size_t m) { return units[m].changed; }) +
                                    " of the same file give " + disagreement +
                                    " other values, so none is taken and the byte keeps what it held");
                continue;
            }
            // What is held yields to the one new value: a value that gives what was held is taken where its
            // bits are the new value's too, and named beside it where they are not.
            std::vector<wxString> newer, older;
            wxString where;
            for (size_t u : members)
            {
                Unit& unit = units[u];
                bool same = true;
                for (size_t i = 0; i < unit.bits.size(); ++i)
                {
                    const ByteBits& b = unit.bits[i];
                    const auto at = result.find({b.page, b.offset});
                    const unsigned char bitsGiven = at == result.end() ? 0 : at->second.first;
                    const unsigned char value = at == result.end() ? 0 : at->second.second;
                    const unsigned char now = static_cast<unsigned char>(
                        (heldByte(b.page, b.offset) & ~bitsGiven) | (value & bitsGiven));
                    if (((now ^ unit.bytes[i]) & b.mask) != 0 && same)
                    {
                        same = false;
                        if (where.empty())
                            where = place(b);
                    }
                }
                unit.taken = same;
                unit.yielded = !same;
                if (unit.changed)
                    newer.push_back(named(u));
                else if (!same)
                    older.push_back(named(u));
            }
            if (!older.empty())
                applied.aliases.Add(namedList(newer) + (newer.size() == 1 ? " is" : " are") + " taken for " +
                                    where + ", where the file also gives " + namedList(older) +
                                    ", the value it held");
        }
        for (size_t k = 0; k < entries.size(); ++k)
        {
            Entry& entry = entries[k];
            if (entry.refused || !entry.symbol || entry.symbol->m_order == 0 || entry.why.empty())
                continue;
            entry.refused = true;
            entry.why += wxString::Format("; none of the %zu values of %s is taken, so the table keeps what "
                                          "it held",
                                          entry.constant->numbers.size(), entry.constant->name);
            for (Unit& unit : units)
                if (unit.entry == k)
                    unit.changed = false;
            judging = true;
        }
    }

    // The values taken are written, a constant's in the file's order; a constant counts as applied when
    // every value of it was.
    std::vector<size_t> firstUnit(entries.size(), units.size());
    for (size_t u = units.size(); u-- > 0;)
        firstUnit[units[u].entry] = u;
    for (size_t k = 0; k < entries.size(); ++k)
    {
        const Entry& entry = entries[k];
        if (!entry.why.empty())
            applied.leftOut.Add(entry.constant->name + ": " + entry.why);
        if (!entry.symbol)
            ++applied.unknownNames;
        if (entry.refused || !entry.symbol)
            continue;
        bool whole = true;
        const unsigned cols = unsigned(std::max(1, entry.symbol->m_shape[0]));
        for (size_t u = firstUnit[k]; u < units.size() && units[u].entry == k; ++u)
        {
            const Unit& unit = units[u];
            whole = whole && unit.taken;
            if (!unit.taken)
                continue;
            // Element by element from the file's numbers: a matrix holds 32 columns at most, and a row of
            // 64 bytes would lose its second half.
            const size_t i = entry.symbol->m_order != 0 ? unit.element : 0;
            set(*entry.symbol, unsigned(i / cols), unsigned(i % cols), entry.constant->numbers[i],
                entry.raws[i]);
            if (given)
                for (const ByteBits& b : unit.bits)
                    given->insert({b.page, b.offset});
        }
        if (whole && entry.why.empty())
            applied.symbols.push_back(entry.symbol);
    }
    applied.notApplied = applied.leftOut.size();
    for (const Symbol* symbol : pageConstants(symbols))
        if (!inFile.count(symbol->getName()))
            applied.leftOut.Add(symbol->getName() + ": not in the file");
    Logger::logf(LOG_MESSAGE, "STDataIOMSQReader::applyTo() %zu applied, %zu left out, %zu aliases yielded",
                 applied.symbols.size(), applied.leftOut.size(), applied.aliases.size());
    return applied;
}

STDataIOMSQReader::Applied STDataIOMSQReader::applyTo(SymbolMgr& symbols, STDataMgrBase& manager) const
{
    return apply(
        symbols, manager.m_model,
        [&manager](const Symbol& symbol, unsigned r, unsigned c, double value, double raw) {
            if (wholeRaw(symbol))
                manager.setRawModelData(symbol, r, c, static_cast<int64_t>(raw));
            else
                manager.setModelData(symbol, r, c, value);
        },
        nullptr);
}

STDataIOMSQReader::Applied STDataIOMSQReader::applyTo(SymbolMgr& symbols, STDataModelBase& model) const
{
    std::set<std::pair<int, int>> given;
    Applied applied = apply(
        symbols, &model,
        [&model](const Symbol& symbol, unsigned r, unsigned c, double value, double raw) {
            store(model, symbol, r, c, value, raw);
        },
        &given);
    // Bytes that already held the file's value count as given by the file all the same.
    for (const auto& byte : given)
        model.setRawData(model.getRawData(byte.first, byte.second), byte.first, byte.second,
                         USER_FORCE_WRITE);
    return applied;
}
