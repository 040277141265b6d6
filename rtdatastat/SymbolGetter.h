// The names a tuning tool depends on, resolved: symbols by the role a caller files them under, and the
// values one log record holds for them.
#pragma once
#include "common/Containers.h"
#include "data/symbols/Symbol.h"

class SymbolMgr;

class SymbolGetter
{
public:
    explicit SymbolGetter(SymbolMgr* symbolMgr);
    virtual ~SymbolGetter() = default;

    /// `required` maps symbol name to role; every name the registry knows is filed under its role (an
    /// unknown name leaves its role absent). False only without a registry or without required names.
    bool get(const StringHash& required, SymbolTable& symbols);

    SymbolMgr* mSymbolMgr;
};

class SymbolValueGetter
{
public:
    virtual ~SymbolValueGetter() = default;
    /// Copies the record's value of every key of `required`; true only when the record held them all.
    bool get(DoubleHash& required, const DoubleHash& values);
};
