// Raw-buffer realtime input.
#include "data/RTDataRawInput.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "data/symbols/SymbolMgr.h"

// Decodes one raw data block into named symbol values and passes on those the viewers need. A
// caller lends the block with setRTDataBuffer, then fillSymbolValues works in a fixed order: plain
// symbols go into the variable table, wanted expressions are computed from it, and the manager's
// value table is filled last. The parser reads the same variable table through m_source, so an
// expression sees whatever was stored there before it.
RTDataRawInputBase::RTDataRawInputBase(SymbolMgr* registry, DoubleHash* variables)
    : m_symbols(registry), m_variables(variables ? variables : new DoubleHash), m_ownsVariables(!variables),
      m_source(m_variables)
{
    m_parser.setVariableData(&m_source);
}

RTDataRawInputBase::~RTDataRawInputBase()
{
    if (m_ownsVariables)
        delete m_variables;
}

// Keeps the pointer without copying, so the block must outlive the decoding. Null sets the length
// to 0.
void RTDataRawInputBase::setRTDataBuffer(unsigned char* data, int length)
{
    m_data = data;
    m_length = data ? length : 0;
}

int RTDataRawInputBase::getValue(int size, int offset) const
{
    // The whole number must lie inside the block: two bytes at offset 5 of a 6-byte block end at 7
    // and give 0.
    if (size < 1 || size > 4 || offset < 0 || !m_data || offset + size > m_length)
        return 0;
    return static_cast<int>(Math::getNumber(m_data + offset, static_cast<unsigned char>(size)));
}

double RTDataRawInputBase::getValue(int size, int offset, double scale, double trans) const
{
    // Read unsigned in full: a four-byte number may not fit an int.
    double raw = 0;
    if (size >= 1 && size <= 4 && offset >= 0 && m_data && offset + size <= m_length)
        raw = Math::getNumber(m_data + offset, static_cast<unsigned char>(size));
    // The shift is added before scaling: raw 250 with trans -40 and scale 0.1 gives 21. A number
    // outside the block counts as raw 0, so it gives -4 here, not 0.
    return scale * (raw + trans);
}

double RTDataRawInputBase::getValue(const wxString& name)
{
    const Symbol* symbol = m_symbols ? m_symbols->getSymbol(name) : nullptr;
    if (!symbol)
        return -1.0;
    if (!symbol->m_expr.empty())
        return m_parser.calculate(symbol->m_expr);
    if (symbol->m_bitLo != -1 || symbol->m_order != 0)
        return -1.0;
    // A plain symbol not decoded yet reads as 0, and the lookup leaves an entry for it.
    return (*m_variables)[name];
}

void RTDataRawInputBase::fillSymbolValues(int stream)
{
    if (m_symbols)
    {
        auto decode = [this](const Symbol& s) {
            (*m_variables)[s.getName()] = getValue(s.m_sizeOf, s.m_offset, s.m_scale, s.m_trans);
        };
        if (stream == -1)
        {
            for (const auto& entry : m_symbols->m_allSymbols)
            {
                const Symbol* s = entry.second;
                // Leaves out the symbols that getValue computes or answers with -1.0.
                if (s && !s->m_const && s->m_expr.empty() && s->m_bitLo == -1 && s->m_order == 0)
                    decode(*s);
            }
        }
        else if (const SymbolTable* scalars = m_symbols->getScalarTable(stream))
        {
            for (const auto& entry : *scalars)
                if (entry.second)
                    decode(*entry.second);
        }
        if (m_values)
        {
            // Only expressions named in the value table and depending on other nodes are computed
            // ahead; the rest wait for the final loop.
            GraphNodeSet wanted;
            const SymbolTable& expressions = m_symbols->getExpTable();
            for (const auto& entry : *m_values)
            {
                auto it = expressions.find(entry.first);
                if (it != expressions.end() && it->second && it->second->hasDepending())
                    wanted.insert(it->second);
            }
            // Lower levels are stored first, so later ones can read their results. The returned
            // array is freed here.
            GraphNodeSetArray* levels = m_symbols->m_graph.getNodeDedepending(wanted);
            for (size_t level = 0; levels && level < levels->GetCount(); ++level)
                if (const GraphNodeSet* set = (*levels)[level])
                    for (GraphNode* node : *set)
                        (*m_variables)[node->getName()] = getValue(node->getName());
            if (levels)
                Graph::deleteLevels(levels);
        }
    }
    // Overwrites existing entries and adds none. Without a registry each becomes -1.0.
    if (m_values)
        for (auto& entry : *m_values)
            entry.second = getValue(entry.first);
}

void RTDataRawInputBase::printViewerModel() const
{
    Logger::logf(LOG_MESSAGE, "RTDataRawInputBase::printViewerModell() size: %d",
                 static_cast<int>(m_variables->size()));
    for (const auto& entry : *m_variables)
        Logger::log(LOG_MESSAGE, "RTDataRawInputBase::printViewerModell(): " + entry.first +
                                     wxString::Format("=%f", entry.second));
}
