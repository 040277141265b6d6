// LogHistorySearch: the log filter that turns the runs of records meeting a search expression into
// sections of record indexes.
#pragma once
#include "common/Section.h"
#include "data/LogFilter.h"

class LogHistorySearch : public LogFilter
{
public:
    /// `sections` is not owned and must outlive the search; `lastIndex` is the range's last record.
    LogHistorySearch(const wxString& expression, unsigned lastIndex, SectionArray* sections);

    void processData(const DoubleHash& record, bool passed) override;

    /// Whether the expression parses; when it does not, `message` gets the parser's reason.
    static bool checkExpression(const wxString& expression, wxString& message);

private:
    SectionArray* m_targetSections;
    int m_sectionStart = -1;
    int m_sectionEnd = -1;
    unsigned m_lastIndex;
};
