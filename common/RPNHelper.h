// The program's shared formula parser and the marking of the static symbols that formulas read.
#pragma once
#include "common/Containers.h"

#include <wx/string.h>

#include <functional>

class RPNParser;

/// What the marking needs of a symbol registry; the data model's symbol manager implements it.
class UsedStaticSymbolsIF
{
public:
    virtual ~UsedStaticSymbolsIF() = default;
    /// Calls `visit` with the expression text of every symbol (empty when not computed), in table order.
    virtual void forEachSymbolExpression(const std::function<void(const wxString&)>& visit) = 0;
    /// Records the named symbols as static symbols used by expressions.
    virtual void setUsedStatic(StringHashSet& names) = 0;
};

class RPNHelper
{
public:
    virtual ~RPNHelper() = default;

    /// For every symbol, passes the variables of its expression to the registry's setUsedStatic.
    static void setUsedStatic(UsedStaticSymbolsIF& manager);

private:
    static RPNParser& getParser();
};
