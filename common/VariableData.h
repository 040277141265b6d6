// Variable sources of the formula evaluator: the interface and its implementation over a DoubleHash.
#pragma once
#include "common/Containers.h"

#include <wx/hashset.h>
#include <wx/string.h>

#include <cstdint>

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

    /// Where a prepared formula reads one variable without looking its name up: the value's address, good
    /// while `*generation` still equals `boundAt`.
    struct Binding
    {
        const double* value = nullptr;
        const uint64_t* generation = nullptr;
        uint64_t boundAt = 0;

        bool valid() const { return value && *generation == boundAt; }
    };
    /// Fills `binding` for a known name when the source can hand out a stable address; false otherwise, and
    /// the evaluator then asks getValue on every read.
    virtual bool bindValue(const wxString& name, Binding& binding)
    {
        (void)name;
        (void)binding;
        return false;
    }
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
    /// The address of the value in the table, valid until the table erases entries, is cleared or assigned.
    bool bindValue(const wxString& name, Binding& binding) override;
    DoubleHash* getDoubleHash() { return m_hash; }
    size_t size() const { return m_hash->size(); }

private:
    DoubleHash* m_hash;
    bool m_owns;
};
