/*
 * Resolves the names a tool needs in two steps: SymbolGetter looks symbols up in the registry,
 * SymbolValueGetter picks their values out of one record. Both refuse an empty list of names.
 */
#include "rtdatastat/SymbolGetter.h"
#include "common/Logger.h"
#include "data/symbols/SymbolMgr.h"

SymbolGetter::SymbolGetter(SymbolMgr* symbolMgr) : mSymbolMgr(symbolMgr)
{
    if (!mSymbolMgr)
        Logger::logf(LOG_ERROR, "SymbolGetter::SymbolGetter() in line:%d mSymbolMgr is NULL!", __LINE__);
}

bool SymbolGetter::get(const StringHash& required, SymbolTable& symbols)
{
    if (!mSymbolMgr)
    {
        Logger::logf(LOG_ERROR, "SymbolGetter::get() in line:%d mSymbolMgr is NULL!", __LINE__);
        return false;
    }
    if (required.empty())
    {
        Logger::logf(LOG_ERROR, "SymbolGetter::get() in line:%d RequiredSymbols is empty!", __LINE__);
        return false;
    }
    // The table is not cleared first, and of two names sharing a role the one visited later wins.
    for (const auto& entry : required)
        if (Symbol* symbol = mSymbolMgr->getSymbol(entry.first))
            symbols[entry.second] = symbol;
    return true;
}

bool SymbolValueGetter::get(DoubleHash& required, const DoubleHash& values)
{
    if (required.empty())
    {
        Logger::logf(LOG_ERROR, "SymbolValueGetter::get() in line:%d RequiredSymbols is empty!", __LINE__);
        return false;
    }
    bool all = true;
    // Goes on after a miss: with A and B required and only A in the record, A is updated, B keeps
    // its old value and the result is false.
    for (auto& entry : required)
    {
        auto found = values.find(entry.first);
        if (found == values.end())
            all = false;
        else
            entry.second = found->second;
    }
    return all;
}
