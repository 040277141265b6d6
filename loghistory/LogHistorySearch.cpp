/*
 * Collects ranges of record indexes: processData opens a range at a passing record and adds it to
 * the target array when a later record fails or the last index is reached. checkExpression tests
 * an expression beforehand, without a search object.
 */
#include "loghistory/LogHistorySearch.h"

#include "loghistory/LogHistoryBase.h"

#include "common/RPNParser.h"

#include <cmath>

LogHistorySearch::LogHistorySearch(const wxString& expression, unsigned lastIndex, SectionArray* sections)
    : LogFilter(expression), m_targetSections(sections), m_lastIndex(lastIndex)
{
}

void LogHistorySearch::processData(const DoubleHash& record, bool passed)
{
    const auto found = record.find(strLogIdxPos);
    // A record without an index counts as index 0.
    const int position = found == record.end() ? 0 : static_cast<int>(std::ceil(found->second));
    if (passed)
    {
        if (m_sectionStart < 0)
            m_sectionStart = position;
        else if (static_cast<unsigned>(position) == m_lastIndex)
            m_targetSections->Add(Section(m_sectionStart, position));
        return;
    }
    // Records 3 and 4 passing and 5 failing give Section(3, 5).
    if (m_sectionStart >= 0)
    {
        m_sectionEnd = position;
        m_targetSections->Add(Section(m_sectionStart, position));
        m_sectionStart = -1;
        m_sectionEnd = -1;
    }
}

bool LogHistorySearch::checkExpression(const wxString& expression, wxString& message)
{
    if (expression.Strip(wxString::both).empty())
    {
        message = "InfixToRPN error : no formula";
        return false;
    }
    RPNParser parser;
    return parser.checkSyntax(expression, message);
}
