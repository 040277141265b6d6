/*
 * Looks up the symbols named by a curve definition and logs the ones it finds missing. Missing bin
 * symbols are collected into the result, while a missing realtime symbol ends the check at once.
 */
#include "parsers/CurveDescValidator.h"

#include "common/Logger.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/EditorDescs.h"

namespace {
void logMissing(const QuorCurveDialogDesc& curve, const char* role, const wxString& symbol)
{
    Logger::log(LOG_MESSAGE, "Curve '" + curve.name + "' " + role + " '" + symbol + "' not found");
}
} // namespace

bool CurveDescValidator::validate()
{
    // A null curve or registry fails without a log line.
    if (!m_curve || !m_symbols)
        return false;
    bool result = true;
    if (m_curve->xBinSymbol != "SEQUENCE" && !m_symbols->getSymbol(m_curve->xBinSymbol))
    {
        logMissing(*m_curve, "xBinSymbol", m_curve->xBinSymbol);
        result = false;
    }
    // The y bins have no exempt name: "SEQUENCE" is looked up here like any other.
    if (!m_symbols->getSymbol(m_curve->yBinSymbol))
    {
        logMissing(*m_curve, "yBinSymbol", m_curve->yBinSymbol);
        result = false;
    }
    if (!m_curve->xRealTimeSymbol.empty())
    {
        if (!m_symbols->getSymbol(m_curve->xRealTimeSymbol))
        {
            logMissing(*m_curve, "xRealTimeSymbol", m_curve->xRealTimeSymbol);
            return false;
        }
    }
    else if (!m_curve->yRealTimeSymbol.empty() && !m_symbols->getSymbol(m_curve->yRealTimeSymbol))
    {
        logMissing(*m_curve, "yRealTimeSymbol", m_curve->yRealTimeSymbol);
        return false;
    }
    // Still false when a bin symbol was missing, even if the realtime symbol was found.
    return result;
}
