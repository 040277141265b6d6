#include "firstwindows/PreferencesDescription.h"

#include "common/AtomicFile.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/regex.h>

#include <cstdlib>
#include <utility>

namespace {
// Keeps the XML reader's own error text, which is where the line of a syntax error is told.
class CapturingLog : public wxLog
{
public:
    wxString m_last;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override
    {
        if (level <= wxLOG_Warning)
            m_last = msg;
    }
};

// Counts elements and depth without recursion, so a hostile nesting cannot exhaust the stack here.
bool withinBounds(wxXmlNode* root, size_t& elements, int& depth, int& line)
{
    std::vector<std::pair<wxXmlNode*, int>> stack{{root, 1}};
    elements = 0;
    depth = 0;
    while (!stack.empty())
    {
        auto [node, level] = stack.back();
        stack.pop_back();
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        ++elements;
        depth = std::max(depth, level);
        line = node->GetLineNumber();
        if (elements > PreferencesDescription::MAX_ELEMENTS || depth > PreferencesDescription::MAX_DEPTH)
            return false;
        for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
            stack.emplace_back(child, level + 1);
    }
    return true;
}
} // namespace

bool PreferencesDescription::fail(const wxString& path, int line, const wxString& what)
{
    m_error = wxFileName(path).GetFullPath();
    if (line > 0)
        m_error += wxString::Format(", line %d", line);
    m_error += ": " + what;
    m_panels.clear();
    return false;
}

bool PreferencesDescription::Load(const wxString& path)
{
    m_document.reset();
    m_panels.clear();
    m_error.clear();

    std::string bytes;
    wxString readError;
    if (!wxFileName::FileExists(path))
        return fail(path, 0, "the file does not exist");
    if (!AtomicFile::readAll(path, bytes, MAX_BYTES, &readError))
        return fail(path, 0, readError);

    auto document = std::make_unique<wxXmlDocument>();
    {
        CapturingLog capture;
        wxLog* previous = wxLog::SetActiveTarget(&capture);
        const bool wasEnabled = wxLog::EnableLogging(true);
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        const bool loaded = document->Load(stream, "UTF-8");
        wxLog::EnableLogging(wasEnabled);
        wxLog::SetActiveTarget(previous);
        if (!loaded || !document->GetRoot())
        {
            // The reader words it "XML parsing error: '<what>' at line <n>".
            int line = 0;
            wxString what =
                capture.m_last.empty() ? wxString("the file is not well-formed XML") : capture.m_last;
            wxRegEx atLine("at line ([0-9]+)");
            long number = 0;
            if (atLine.Matches(what) && atLine.GetMatch(what, 1).ToLong(&number))
                line = static_cast<int>(number);
            return fail(path, line, what);
        }
    }
    wxXmlNode* root = document->GetRoot();
    if (root->GetName() != "quordeskpreferences")
        return fail(path, root->GetLineNumber(),
                    "the root element is \"" + root->GetName() + "\", not \"quordeskpreferences\"");
    size_t elements = 0;
    int depth = 0;
    int line = 0;
    if (!withinBounds(root, elements, depth, line))
        return fail(
            path, line,
            wxString::Format("more than %zu elements or deeper than %d levels", MAX_ELEMENTS, MAX_DEPTH));

    for (wxXmlNode* node = root->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "panel")
            continue;
        PreferencesPanelDescr panel;
        panel.m_name = Attr(node, "name");
        panel.m_icon = Attr(node, "icon");
        panel.m_title = Attr(node, "title");
        panel.m_node = node;
        m_panels.push_back(panel);
    }
    m_document = std::move(document);
    return true;
}

wxString PreferencesDescription::Attr(const wxXmlNode* node, const wxString& name, const wxString& fallback)
{
    return node ? node->GetAttribute(name, fallback) : fallback;
}

long PreferencesDescription::AttrLong(const wxXmlNode* node, const wxString& name, const wxString& fallback)
{
    return std::strtol(Attr(node, name, fallback).utf8_str(), nullptr, 10);
}

wxString PreferencesDescription::Content(const wxXmlNode* node)
{
    return node ? node->GetNodeContent() : wxString();
}
