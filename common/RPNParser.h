// The program's main formula evaluator: infix formulas converted once to reverse Polish notation,
// cached by their text and evaluated against a variable source.
#pragma once
#include "common/Containers.h"
#include "common/RPNProgram.h"
#include "common/RPNTokens.h"

#include <wx/string.h>

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>

class VariableData;

/// Formula text to its converted token list, least recently used first out once the bound is reached.
/// Owns the lists and their tokens.
class RPNCache
{
public:
    explicit RPNCache(size_t capacity) : m_capacity(capacity) {}
    ~RPNCache() { clear(); }
    RPNCache(const RPNCache&) = delete;
    RPNCache& operator=(const RPNCache&) = delete;

    /// A cached formula: its converted list and, when it has one, its prepared form. Shared with the
    /// handles of RPNFormula, which outlive it safely: once the cache drops the formula, `cache` is null
    /// and the list and prepared form are gone.
    struct Formula
    {
        RPNTokenA* tokens = nullptr;
        std::unique_ptr<RPNProgram> program;
        const RPNCache* cache = nullptr; // the cache holding the formula, null once dropped
        std::list<wxString>::iterator age;
    };

    /// The cached list of the formula, or null.
    RPNTokenA* find(const wxString& formula)
    {
        Formula* found = lookup(formula);
        return found ? found->tokens : nullptr;
    }
    /// The cached formula, or null; counts as a use.
    Formula* lookup(const wxString& formula)
    {
        // The text found last at this address, checked here; everything else out of line.
        if (m_recent)
        {
            const wxStringCharType* text = formula.wx_str();
            Recent& recent = *recentPair(text);
            if (holds(recent, formula, text))
            {
                touch(*recent.entry);
                return recent.entry;
            }
        }
        return lookupElsewhere(formula);
    }
    /// The cached formula to keep, or null; does not count as a use.
    std::shared_ptr<Formula> share(const wxString& formula) const;
    /// True while this cache holds `formula`.
    bool keeps(const Formula& formula) const { return formula.cache == this; }
    /// Counts a use of a formula this cache holds, as a lookup of its text would.
    void touch(Formula& formula)
    {
        if (formula.age != m_order.begin())
        {
            m_order.splice(m_order.begin(), m_order, formula.age);
        }
    }
    /// Takes ownership of the list and the prepared form; may evict the least recently used formula.
    void insert(const wxString& formula, RPNTokenA* tokens, std::unique_ptr<RPNProgram> program = nullptr);
    void erase(const wxString& formula);
    void clear();
    size_t size() const { return m_entries.size(); }
    size_t capacity() const { return m_capacity; }

    static void deleteTokens(RPNTokenA* tokens);

private:
    using Entry = Formula;
    Formula* lookupElsewhere(const wxString& formula);
    static void drop(Formula& formula);
    /// Formulas recently found, by the address of the caller's text: callers pass the same string
    /// object for every record, and comparing it costs less than hashing it. A hit is confirmed by
    /// comparing the texts, so a text changed in place or a reused address never finds the wrong formula.
    struct Recent
    {
        const wxStringCharType* text = nullptr;
        const wxStringCharType* keyText = nullptr; // the cache's own copy of the text
        size_t length = 0;
        Entry* entry = nullptr;
    };
    /// Pairs of slots; the more recently found text of a pair is kept first.
    static constexpr size_t RecentSlots = 1024;
    Recent* recentPair(const wxStringCharType* text)
    {
        return &m_recent[size_t((uintptr_t(text) * 0x9E3779B97F4A7C15ull) >> 54) & (RecentSlots - 2)];
    }
    static bool holds(const Recent& recent, const wxString& formula, const wxStringCharType* text)
    {
        return recent.text == text && recent.length == formula.length() &&
               sameBytes(recent.keyText, text, recent.length * sizeof(wxStringCharType));
    }
    /// Equality only, sixteen bytes a step and no call: formula texts are short, and a call to memcmp
    /// costs more than comparing them.
    static bool sameBytes(const void* a, const void* b, size_t bytes)
    {
#if defined(__SSE2__)
        const char* p = static_cast<const char*>(a);
        const char* q = static_cast<const char*>(b);
        auto same16 = [](const char* x, const char* y) {
            const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
            return _mm_movemask_epi8(_mm_cmpeq_epi8(u, v)) == 0xFFFF;
        };
        auto same = [](const char* x, const char* y, auto word) {
            decltype(word) u;
            decltype(word) v;
            std::memcpy(&u, x, sizeof u);
            std::memcpy(&v, y, sizeof v);
            return u == v;
        };
        if (bytes >= 16)
        {
            // Whole steps, then the last sixteen bytes, which may overlap the step before.
            const size_t last = bytes - 16;
            for (size_t i = 0; i < last; i += 16)
            {
                if (!same16(p + i, q + i))
                {
                    return false;
                }
            }
            return same16(p + last, q + last);
        }
        if (bytes >= 8)
        {
            return same(p, q, uint64_t()) && same(p + bytes - 8, q + bytes - 8, uint64_t());
        }
        if (bytes >= 4)
        {
            return same(p, q, uint32_t()) && same(p + bytes - 4, q + bytes - 4, uint32_t());
        }
        return bytes == 0 || std::memcmp(p, q, bytes) == 0;
#else
        return std::memcmp(a, b, bytes) == 0;
#endif
    }
    void forgetRecent(const Entry* entry);
    /// The cache is looked up for every evaluation; the standard library's hash is several times faster
    /// than the framework's character-by-character one on formula-length texts.
    struct FormulaHash
    {
        size_t operator()(const wxString& text) const
        {
            return std::hash<std::wstring_view>()(std::wstring_view(text.wc_str(), text.length()));
        }
    };

    size_t m_capacity;
    std::list<wxString> m_order; // most recently used at the front
    std::unordered_map<wxString, std::shared_ptr<Formula>, FormulaHash> m_entries;
    std::unique_ptr<Recent[]> m_recent; // made with the first entry
};

/// A formula its caller evaluates again and again, such as every record of a log: after the first
/// evaluation it reaches its cached form without looking its text up. Safe whenever the cache drops the
/// formula (eviction, a failure, reset) or the parser goes away: the next evaluation then converts the
/// text again, exactly as calculate(text) would. Variables follow their table as in calculate(text).
class RPNFormula
{
public:
    RPNFormula() = default;
    explicit RPNFormula(const wxString& text) : m_text(text) {}
    const wxString& text() const { return m_text; }

private:
    friend class RPNParser;
    wxString m_text;
    std::shared_ptr<RPNCache::Formula> m_cached;
};

class RPNParser
{
public:
    /// Bound of the formula cache and of the memories of reported formulas.
    static constexpr size_t CacheCapacity = 10000;

    RPNParser();
    virtual ~RPNParser();
    RPNParser(const RPNParser&) = delete;
    RPNParser& operator=(const RPNParser&) = delete;

    /// Source given to the variable tokens made from now on (not owned; must outlive their formulas).
    void setVariableData(VariableData* data) { m_data = data; }
    void setShowExceptions(bool show) { m_showExceptions = show; }
    /// With prepared forms on (the default) a cached formula of numbers runs as a flat program with its
    /// variables bound once; off, every formula walks its tokens. Results and errors are the same.
    void setPreparedForms(bool on) { m_preparedForms = on; }

    /// True and the value, or false with `result` untouched when the formula cannot be computed.
    bool calculate(const wxString& formula, double& result)
    {
        RPNCache::Formula* cached = m_cache.lookup(formula);
        if (cached && cached->program && m_preparedForms)
        {
            m_rpn = cached->tokens;
            return runPrepared(formula, *cached->program, result);
        }
        return calculateCached(formula, cached, result);
    }
    /// The value, or 0 when the formula cannot be computed.
    double calculate(const wxString& formula);
    /// The same as calculate(formula.text()), without the text look-up once the formula is cached.
    bool calculate(RPNFormula& formula, double& result)
    {
        RPNCache::Formula* cached = formula.m_cached.get();
        if (cached && m_cache.keeps(*cached))
        {
            m_cache.touch(*cached);
            if (cached->program && m_preparedForms)
            {
                m_rpn = cached->tokens;
                return runPrepared(formula.m_text, *cached->program, result);
            }
            return calculateCached(formula.m_text, cached, result);
        }
        return calculateAndKeep(formula, result);
    }
    double calculate(RPNFormula& formula)
    {
        double result = 0;
        return calculate(formula, result) ? result : 0;
    }
    /// Evaluates without touching the cache (stateful functions start afresh); 0 on failure.
    double calculateNoCache(const wxString& formula);
    /// Whether the formula converts, without evaluating it; when not, `message` gets the reason.
    bool checkSyntax(const wxString& formula, wxString& message);

    /// The distinct variable names the formula reads, index suffixes included.
    StringHashSet getVariables(const wxString& formula);
    /// The variable names in text order, repeats included.
    wxArrayString getVariablesArray(const wxString& formula);
    /// Variable names grouped by record offset: rpm[-1] is rpm at -1, a plain name is at 0.
    Int2ArrayStringHash getPVariables(const wxString& formula);

    /// Drops every cached formula and the working lists.
    void reset();
    void clearCache();
    size_t cacheSize() const { return m_cache.size(); }

    void parseInfix(const wxString& formula);
    void infixToRpn();
    double evaluate();

private:
    void deleteInfix();
    void deleteInfixUnused();
    void reportSuspicious(const wxString& formula, const wxString& what);
    void forgetFormula(const wxString& formula);
    bool calculateCached(const wxString& formula, RPNCache::Formula* cached, double& result);
    /// Runs a cached formula's prepared form; a failure is handled as calculateCached handles it.
    bool runPrepared(const wxString& formula, RPNProgram& program, double& result)
    {
        try
        {
            result = program.run();
            return true;
        }
        catch (...)
        {
            return failed(formula);
        }
    }
    /// From a handler of an evaluation's exception: logs it as its kind is logged, drops the formula.
    bool failed(const wxString& formula);
    /// A handle's first evaluation in this parser, or after the cache dropped its formula.
    bool calculateAndKeep(RPNFormula& formula, double& result);
    static bool remember(StringHash& memory, const wxString& formula, const wxString& message);
    /// Keeps the variables of the formula that failed on a missing one, with the source they were asked.
    void rememberMissing(const wxString& formula);
    /// For a formula that failed on a missing variable before: whether one of its variables is still
    /// unknown to the source. The evaluation reads every variable of the formula, the branches a
    /// conditional passes over included, so it would fail again; the failure is then handled as one
    /// thrown, without parsing and unwinding for every record.
    bool stillMissing(const wxString& formula);

    /// The variables of formulas that failed on a missing variable, and the source they read.
    struct MissingInputs
    {
        VariableData* source = nullptr;
        wxArrayString names;
    };

    RPNTokenA* m_rpn = nullptr;
    InfixTokenA m_infix;
    RPNStack m_stack;
    VariableData* m_data = nullptr;
    RPNCache m_cache;
    StringHash m_reportedVariableErrors;
    StringHash m_reportedOtherErrors;
    StringHash m_reportedSuspicious;
    std::unordered_map<wxString, MissingInputs, wxStringHash, wxStringEqual> m_missingInputs;
    bool m_showExceptions = true;
    bool m_preparedForms = true;
};
