// Variable sources of the formula evaluator: the interface and its implementation over a DoubleHash.
#pragma once
#include "common/Containers.h"

#include <wx/hashset.h>
#include <wx/string.h>

/// Optional set of integer ids a variable source may fill while answering.
WX_DECLARE_HASH_SET(int, wxIntegerHash, wxIntegerEqual, IntSet);

template <class T> class QuorMatrix;

/// Where formulas read their variables: single values by name, and tables, curves and axes by name.
class VariableData
{
public:
    virtual ~VariableData() = default;
    /// True and the value when the source knows the name; `ids` is an optional set an implementation may
    /// fill.
    virtual bool getValue(const wxString& name, double* value, IntSet* ids) = 0;
    /// True and the cells when the source knows a table, curve or axis of that name.
    virtual bool getValue(const wxString& name, QuorMatrix<double>& table) = 0;
};

/// A variable source over a name-to-value table; knows no tables.
class VariableDataDH : public VariableData
{
public:
    VariableDataDH();
    /// Uses `hash` without owning it.
    explicit VariableDataDH(DoubleHash* hash);
    ~VariableDataDH() override;
    VariableDataDH(const VariableDataDH&) = delete;
    VariableDataDH& operator=(const VariableDataDH&) = delete;

    void addValue(const wxString& name, double value);
    bool getValue(const wxString& name, double* value, IntSet* ids) override;
    bool getValue(const wxString& name, QuorMatrix<double>& table) override;
    DoubleHash* getDoubleHash() { return m_hash; }
    size_t size() const { return m_hash->size(); }

private:
    DoubleHash* m_hash;
    bool m_owns;
};
