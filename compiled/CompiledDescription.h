// CompiledDescription: the frame every generated firmware description shares: its four name maps, the
// lookup by name, the selection of define-dependent variants and the computation of one record.
#pragma once

#include "common/Logger.h"
#include "compiled/IniFileBase.h"

#include <cstddef>
#include <initializer_list>
#include <map>
#include <set>
#include <vector>

namespace inifiles {

/// One variant of a define-dependent item: chosen when (define bits AND definesMask) == requiredBits.
template <class F> struct DefinesDependentFunction
{
    DefinesDependentFunction(uint32_t mask, uint32_t required, F function)
        : definesMask(mask), requiredBits(required), variantFunction(function)
    {
    }
    bool matches(uint32_t defines) const { return (defines & definesMask) == requiredBits; }

    uint32_t definesMask;
    uint32_t requiredBits;
    F variantFunction;
};

template <class T> class CompiledDescription : public IniFileBase
{
public:
    using ValueFunction = double (T::*)();
    using ArrayFunction = QuorMatrix<double> (T::*)();

    // The rows of the generated registration tables.
    struct ValueRow
    {
        const wchar_t* name;
        ValueFunction function;
    };
    struct ArrayRow
    {
        const wchar_t* name;
        ArrayFunction function;
    };
    template <class F> struct VariantRow
    {
        const wchar_t* name;
        uint32_t mask;
        uint32_t required;
        F function;
    };
    /// One define test case: up to two (bit id, 0 or 1) pairs.
    struct CaseRow
    {
        int count;
        int ids[2];
        int values[2];
    };

    double call(const wxString& name) override
    {
        auto found = mFunctions.find(name);
        if (found == mFunctions.end())
            throw InvalidSymbol(name);
        return (self()->*(found->second))();
    }

    QuorMatrix<double> callArrayFunction(const wxString& name) override
    {
        auto found = mArrayFunctions.find(name);
        if (found == mArrayFunctions.end())
            throw InvalidSymbol(name);
        return (self()->*(found->second))();
    }

    void calculate(unsigned rtidx, DoubleHash& values) override
    {
        if (!init(rtidx))
            return;
        // The binding ends with the record, whatever leaves this loop.
        struct Release
        {
            IniFileBase* file;
            ~Release() { file->reset(); }
        } release{this};
        for (auto& entry : values)
        {
            try
            {
                entry.second = call(entry.first);
            }
            catch (const IniFileException& e)
            {
                // An item that cannot be computed from this log fails at most records of it: once is
                // enough for the program log.
                if (mReportedFailures.insert(entry.first).second)
                    Logger::log(LOG_MESSAGE, e.toString());
            }
        }
    }

    void mapDependentFunctions() override
    {
        select(mDependentFunctions, mFunctions, &IniFileBase::invalidFunction);
    }
    void mapDependentArrayFunctions() override
    {
        select(mDependentArrayFunctions, mArrayFunctions, &IniFileBase::invalidArrayFunction);
    }

    const std::map<wxString, ValueFunction>& functions() const { return mFunctions; }
    const std::map<wxString, ArrayFunction>& arrayFunctions() const { return mArrayFunctions; }
    const std::map<wxString, std::vector<DefinesDependentFunction<ValueFunction>>>& dependentFunctions() const
    {
        return mDependentFunctions;
    }
    const std::map<wxString, std::vector<DefinesDependentFunction<ArrayFunction>>>&
    dependentArrayFunctions() const
    {
        return mDependentArrayFunctions;
    }

protected:
    /// Whether every name has a variant under the present defines. A formula that reads one without gives
    /// 0, as such an item does when asked for: the firmware has no such item, and the ini description's
    /// evaluator fails such a formula, whichever of its branches it takes, leaving it at 0.
    bool hasItems(std::initializer_list<const wchar_t*> names) const
    {
        const ValueFunction invalid = static_cast<ValueFunction>(&IniFileBase::invalidFunction);
        for (const wchar_t* name : names)
        {
            const auto found = mFunctions.find(name);
            if (found == mFunctions.end() || found->second == invalid)
                return false;
        }
        return true;
    }

    CompiledDescription(QUORLogBuffer* log, const STDataModelSerial* model, unsigned build)
        : IniFileBase(log, model, build)
    {
    }

    void enter(const ValueRow* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            mFunctions[rows[i].name] = rows[i].function;
    }
    void enter(const ArrayRow* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            mArrayFunctions[rows[i].name] = rows[i].function;
    }
    void enter(const VariantRow<ValueFunction>* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            mDependentFunctions[rows[i].name].emplace_back(rows[i].mask, rows[i].required, rows[i].function);
    }
    void enter(const VariantRow<ArrayFunction>* rows, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            mDependentArrayFunctions[rows[i].name].emplace_back(rows[i].mask, rows[i].required,
                                                                rows[i].function);
    }
    void enter(const CaseRow* rows, size_t count)
    {
        Int2IntHash one;
        for (size_t i = 0; i < count; ++i)
        {
            one.clear();
            for (int k = 0; k < rows[i].count && k < 2; ++k)
                one[rows[i].ids[k]] = rows[i].values[k];
            mDefinesTestCases.push_back(one);
        }
    }

private:
    T* self() { return static_cast<T*>(this); }

    template <class F, class Fallback>
    void select(const std::map<wxString, std::vector<DefinesDependentFunction<F>>>& variants,
                std::map<wxString, F>& target, Fallback fallback)
    {
        for (const auto& item : variants)
        {
            F chosen = static_cast<F>(fallback);
            for (const auto& v : item.second)
                if (v.matches(mDefinesBitField))
                    chosen = v.variantFunction;
            target[item.first] = chosen;
        }
    }

    /// Items whose failure has been logged; one description object serves one log.
    std::set<wxString> mReportedFailures;
    std::map<wxString, ValueFunction> mFunctions;
    std::map<wxString, std::vector<DefinesDependentFunction<ValueFunction>>> mDependentFunctions;
    std::map<wxString, ArrayFunction> mArrayFunctions;
    std::map<wxString, std::vector<DefinesDependentFunction<ArrayFunction>>> mDependentArrayFunctions;
};

} // namespace inifiles
