/*
 * Turns the lines of a step file into steps, skipping the lines from which stepOf() gets no name.
 */
#include "audio/SequencerParser.h"

#include "common/TextChars.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>

// "[open] # go" gives "open". Without "[" the result is empty, but a missing "]" does not matter:
// "[open" gives "open" too.
wxString SequencerParser::stepOf(const wxString& line)
{
    wxString text = line.BeforeFirst('#');
    text.Trim(true).Trim(false);
    if (text.empty())
        return wxString();
    return text.BeforeFirst(']').AfterFirst('[');
}

bool SequencerParser::parse(const wxString& fileName)
{
    m_fileName = fileName;
    if (!wxFileExists(fileName) || wxFileName::GetSize(fileName) > MAX_FILE_BYTES)
        return false;
    wxTextFile file;
    if (!file.Open(fileName, wxConvLibc) || file.GetLineCount() == 0)
        return false;
    for (size_t i = 0; i < file.GetLineCount(); ++i)
    {
        const wxString step = stepOf(TextChars::charactersOnly(file[i]));
        if (!step.empty())
            m_config->m_elements.emplace_back(step);
    }
    file.Close();
    return true;
}
