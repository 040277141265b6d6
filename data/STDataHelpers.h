// Helpers over configuration images: their values as expression variables, the byte differences of two
// images, and the [UserData] byte strings of the description written into an image.
#pragma once
#include "common/VariableData.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"

#include <wx/dynarray.h>

#include <vector>

class SymbolMgr;
class UserDataDesc;

class STDataHelper
{
public:
    /// Every symbol of the table under its name: its byte (raw) or its value at row 0, column 0.
    static void fillVariableHashFromModel(const STDataModelBase& model, const SymbolTable& symbols,
                                          VariableDataDH& out, bool raw);
};

class STDataModelHelper
{
public:
    /// Page to the offsets at which the two images differ; pages that cannot be compared are left out.
    static IntToIntSetHash compare(STDataModelBase* a, STDataModelBase* b, const wxArrayInt& pages);
};

class UserDataLoader
{
public:
    /// Writes each entry's hexadecimal bytes into its array symbol as user edits.
    static void loadToModel(const std::vector<UserDataDesc>& entries, SymbolMgr& symbols,
                            STDataModelBase* model);
};
