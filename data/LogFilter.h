// LogFilter: what a log history hands every record of a pass to, with the record's verdict.
#pragma once
#include "common/Containers.h"

#include <wx/string.h>

class LogFilter
{
public:
    /// The key under which a record's value set carries the value of the filter's expression.
    static inline const wxString expressionValue = "_exprvalue_";

    LogFilter() = default;
    explicit LogFilter(const wxString& filter) : m_filter(filter) {}
    virtual ~LogFilter() = default;

    /// One record of the pass, in record order, on the pass's thread; `passed` tells whether the record
    /// met the filter condition. The value set is only valid during the call.
    virtual void processData(const DoubleHash& values, bool passed) = 0;

    /// Value expression; when not empty its value is put under expressionValue before each call.
    wxString m_expression;
    /// Filter condition; an empty one lets every record pass.
    wxString m_filter;
};
