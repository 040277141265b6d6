// Reading "preferences.xml", the description from which the preferences dialog builds its panels: the
// document with its top-level panels, or an error naming the file and line.
#pragma once

#include <wx/string.h>
#include <wx/xml/xml.h>

#include <memory>
#include <vector>

/// One top-level "panel" element.
struct PreferencesPanelDescr
{
    wxString m_name;
    wxString m_icon;
    wxString m_title;
    wxXmlNode* m_node = nullptr;
};

class PreferencesDescription
{
public:
    /// Larger files are refused before parsing: the description is a small data file.
    static constexpr size_t MAX_BYTES = 8 * 1024 * 1024;
    /// More elements than this are refused: every element becomes a window or a layout cell.
    static constexpr size_t MAX_ELEMENTS = 50000;
    /// Deeper nesting than this is refused; the format needs six levels.
    static constexpr int MAX_DEPTH = 64;

    /// Loads and checks the file. False with `Error()` set ("<file>, line <n>: <what>") when it is missing,
    /// not well-formed, too large or has another root element. A file without panels loads.
    bool Load(const wxString& path);

    const wxString& Error() const { return m_error; }
    wxXmlNode* Root() const { return m_document ? m_document->GetRoot() : nullptr; }
    const std::vector<PreferencesPanelDescr>& Panels() const { return m_panels; }

    /// The element's attribute, or `fallback` when it has none.
    static wxString Attr(const wxXmlNode* node, const wxString& name,
                         const wxString& fallback = wxEmptyString);
    /// The leading decimal integer of the attribute (as the C library reads it), 0 when it has none.
    static long AttrLong(const wxXmlNode* node, const wxString& name, const wxString& fallback);
    /// The element's own text content.
    static wxString Content(const wxXmlNode* node);

private:
    bool fail(const wxString& path, int line, const wxString& what);

    std::unique_ptr<wxXmlDocument> m_document;
    std::vector<PreferencesPanelDescr> m_panels;
    wxString m_error;
};
