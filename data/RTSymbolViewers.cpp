// Single-symbol realtime viewers.
#include "data/RTSymbolViewers.h"
#include "common/Logger.h"
#include "data/QuorCommand.h"
#include "data/symbols/SymbolMgr.h"

#include <cmath>

namespace {
/// A table value truncated toward zero; values no int can hold give 0.
long long truncated(double value)
{
    // The limit lies just below 2^63 (about 9.22e18), so the cast below stays defined; NaN and
    // infinities are caught first.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18)
        return 0;
    return static_cast<long long>(value);
}
} // namespace

bool RTSymbolViewer::isSymbolValid()
{
    const Symbol* symbol = m_symbols ? m_symbols->getSymbol(m_name) : nullptr;
    if (!symbol)
    {
        Logger::log(LOG_MESSAGE, "Symbol " + m_name + " doesn't exist!");
        return false;
    }
    if (symbol->isConst())
    {
        Logger::log(LOG_MESSAGE, "Symbol " + m_name + " isn't realtime!");
        return false;
    }
    return true;
}

// Acts only when validity flips. Dropping the held value makes refreshNames return null, so the
// next refresh is not skipped, and requireChanged lets the manager rebuild its table.
void RTSymbolViewer::configUpdated()
{
    Logger::logf(LOG_MESSAGE, "m_isSymbolValid: %d", m_valid ? 1 : 0);
    const bool valid = isSymbolValid();
    if (valid == m_valid)
        return;
    m_valid = valid;
    m_hasValue = false;
    if (m_mgr)
        m_mgr->requireChanged();
    Logger::logf(LOG_MESSAGE, "m_isSymbolValid: %d", m_valid ? 1 : 0);
}

// Brings the registration in line with validity and does nothing when they already agree, so
// repeated calls never register the name twice.
void RTSymbolViewer::require()
{
    if (!m_mgr)
        return;
    if (m_symbolRegistered && !m_valid)
    {
        m_mgr->unregisterSymbol(m_name);
        m_symbolRegistered = false;
    }
    else if (!m_symbolRegistered && m_valid)
    {
        m_mgr->registerSymbol(m_name);
        m_symbolRegistered = true;
    }
}

void RTSymbolViewer::unregisterSymbols()
{
    if (!m_symbolRegistered)
        return;
    if (m_mgr)
        m_mgr->unregisterSymbol(m_name);
    m_symbolRegistered = false;
}

void RTSymbolViewer::refresh(DoubleHash* values)
{
    if (!m_symbolRegistered || !m_valid || !values)
        return;
    auto it = values->find(m_name);
    // A name absent from the table keeps the earlier value.
    if (it == values->end())
        return;
    m_latest = it->second;
    m_hasValue = true;
}

int ConfigSwitchState::getConfigType() const
{
    // Truncation goes toward zero: 1.7 gives 1 and -0.5 gives 0, which getConfigTypeString turns
    // into "-B" and "-A".
    return m_hasValue ? static_cast<int>(truncated(m_latest)) : -1;
}

wxString ConfigSwitchState::getConfigTypeString() const
{
    switch (getConfigType())
    {
    case 0:
        return "-A";
    case 1:
        return "-B";
    default:
        return wxEmptyString;
    }
}

// Unlike RTSymbolViewer, registers without consulting the description.
void ConfigSwitchViewer::require()
{
    if (m_symbolRegistered || !m_mgr)
        return;
    m_mgr->registerSymbol(m_name);
    m_symbolRegistered = true;
}

void ConfigSwitchViewer::unregisterSymbols()
{
    if (!m_symbolRegistered)
        return;
    if (m_mgr)
        m_mgr->unregisterSymbol(m_name);
    // The last state and m_firstSample stay as they are, so a switch made while unregistered is
    // noticed at the next refresh that finds the name.
    m_symbolRegistered = false;
}

void ConfigSwitchViewer::refresh(DoubleHash* values)
{
    if (!values)
        return;
    auto it = values->find(m_name);
    if (it == values->end())
        return;
    const bool state = it->second != 0; // NaN counts as on
    // The first sample only sets the baseline; otherwise starting with the set already on would
    // count as a switch.
    if (m_firstSample)
    {
        m_state = state;
        m_firstSample = false;
        return;
    }
    if (state == m_state)
        return;
    // Logs the state being left: a change from off to on prints 0.
    Logger::logf(LOG_MESSAGE, "ConfigSwitchViewer::refresh() - CONFIG SWITCH CHANGED - %d", m_state ? 1 : 0);
    m_state = state;
    // Without a sink the state is still tracked, but nothing is read.
    if (m_sink)
    {
        // The ECU whose live data told the switch reads its own pages again: the link's own read, to
        // whichever ECU answers, as the one it made as it connected.
        auto read = std::make_unique<ReadAllPageCommand>();
        read->linksOwn = true;
        m_sink->request(std::move(read));
    }
}

void RealtimeDataChecker::refresh(DoubleHash* values)
{
    if (!values)
        return;
    auto it = values->find(m_name);
    if (it == values->end())
        return;
    const long long whole = truncated(it->second);
    // Reduces the counter to one byte, negatives included: 300 gives 44 and -1 gives 255.
    const unsigned char byte = static_cast<unsigned char>(((whole % 256) + 256) % 256);
    // A repeated sample or a step of one is continuous, and the cast lets 0 follow 255. After 10,
    // the samples 11, 11, 13 leave one break, and a following 14 clears it.
    if (byte == m_lastByte || byte == static_cast<unsigned char>(m_lastByte + 1))
        m_breakCount = 0;
    else
        ++m_breakCount;
    // Updated after a break too, so counting resumes from the new value.
    m_lastByte = byte;
}
