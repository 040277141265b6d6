#include "dialogs/device/TerminalMacros.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <string>

namespace {
/// The value of a hex digit, -1 for anything else.
int hexDigit(wxUniChar c)
{
    const auto v = c.GetValue();
    if (v >= '0' && v <= '9')
        return int(v - '0');
    if (v >= 'a' && v <= 'f')
        return int(v - 'a' + 10);
    if (v >= 'A' && v <= 'F')
        return int(v - 'A' + 10);
    return -1;
}

/// Bigger macro files than this are not a macro file: refused whole rather than read into memory.
const size_t MaxMacroFileBytes = 1024 * 1024;
} // namespace

QuorCommTerminalMacros::QuorCommTerminalMacros()
    : QuorCommTerminalMacros(DirHelper::GetPath(DH_WORKDIR_BASE, true) + "qct_macros.xml")
{
}

QuorCommTerminalMacros::QuorCommTerminalMacros(const wxString& fileName) : m_fileName(fileName)
{
    for (unsigned n = 1; n <= Count; ++n)
        m_names.Add(defaultName(n));
    loadMacros();
}

wxString QuorCommTerminalMacros::defaultName(unsigned n)
{
    return wxString::Format("M%u", n);
}

const wxArrayInt& QuorCommTerminalMacros::getMacro(unsigned n) const
{
    return n >= 1 && n <= Count ? m_macroValues[n - 1] : m_noMacro;
}

wxString QuorCommTerminalMacros::getMacroName(unsigned n) const
{
    return n >= 1 && n <= Count ? m_names[n - 1] : wxString();
}

void QuorCommTerminalMacros::parseFileValues(const wxString& text, wxArrayInt& values)
{
    wxArrayString pieces = wxSplit(text, ',', '\0');
    // wxSplit gives one empty piece after a trailing comma (and one for an empty text): that is none.
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    for (wxString piece : pieces)
    {
        piece.Trim(true).Trim(false);
        size_t at = 0;
        if (piece.length() >= 2 && piece[0] == '0' && (piece[1] == 'x' || piece[1] == 'X'))
            at = 2;
        uint32_t value = 0;
        for (; at < piece.length(); ++at)
        {
            const int digit = hexDigit(piece[at]);
            if (digit < 0)
                break;
            value = (value << 4) | uint32_t(digit);
        }
        values.Add(int(value));
    }
}

void QuorCommTerminalMacros::loadMacros()
{
    if (!wxFileExists(m_fileName))
        return;
    std::string bytes;
    if (!AtomicFile::readAll(m_fileName, bytes, MaxMacroFileBytes))
        return;
    wxLogNull quiet; // a damaged file is not the user's business: the defaults stay
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxXmlDocument doc;
    if (!doc.Load(in, "UTF-8") || !doc.GetRoot())
        return;
    for (wxXmlNode* node = doc.GetRoot()->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "macro")
            continue;
        const wxString numText = node->GetAttribute("num", "");
        unsigned long num = 0;
        if (!numText.ToULong(&num) || num < 1 || num > Count)
            continue;
        parseFileValues(node->GetNodeContent(), m_macroValues[num - 1]);
        const wxString name = node->GetAttribute("name", "");
        if (!name.empty())
            m_names[num - 1] = name;
    }
}

wxString QuorCommTerminalMacros::getValuesAsString(const wxArrayInt& values)
{
    wxString out;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i)
            out << ",";
        out << wxString::Format("0x%02X", unsigned(values[i]));
    }
    return out;
}

wxString QuorCommTerminalMacros::valuesAsText(const wxArrayInt& values)
{
    wxString out;
    for (int value : values)
    {
        const unsigned code = unsigned(value) & 0xFFFF;
        // A NUL cannot stand inside a text field; it shows as the replacement mark.
        out << wxUniChar(code ? code : 0xFFFD);
    }
    return out;
}

bool QuorCommTerminalMacros::saveMacros(wxString* error)
{
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "macros");
    doc.SetRoot(root);
    wxXmlNode* last = nullptr;
    for (unsigned n = 1; n <= Count; ++n)
    {
        auto* macro = new wxXmlNode(wxXML_ELEMENT_NODE, "macro");
        macro->AddAttribute("num", wxString::Format("%u", n));
        if (m_names[n - 1] != defaultName(n))
            macro->AddAttribute("name", m_names[n - 1]);
        macro->AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", getValuesAsString(m_macroValues[n - 1])));
        // Appended in order 1 to 6 (AddChild would walk the list each time).
        if (last)
            last->SetNext(macro);
        else
            root->AddChild(macro);
        macro->SetParent(root);
        last = macro;
    }
    wxMemoryOutputStream out;
    if (!doc.Save(out, 1))
    {
        if (error)
            *error = "the macros could not be put into XML";
        return false;
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return AtomicFile::write(m_fileName, bytes, error);
}

bool QuorCommTerminalMacros::saveMacro(unsigned n, const wxArrayInt& values, const wxString& name,
                                       wxString* error)
{
    if (n < 1 || n > Count)
        return false;
    m_macroValues[n - 1] = values;
    // Control characters cannot stand in an XML attribute: a name holding one would make the whole file
    // unreadable the next time, so they are left out.
    wxString clean;
    for (wxUniChar c : name)
        if (c.GetValue() >= 0x20 && c.GetValue() != 0x7F && c.GetValue() != 0xFFFE && c.GetValue() != 0xFFFF)
            clean << c;
    m_names[n - 1] = clean.empty() ? defaultName(n) : clean;
    return saveMacros(error);
}

bool QuorCommTerminalMacros::parseMacroString(const wxString& text, bool hex, wxArrayInt& values)
{
    values.clear();
    if (!hex)
    {
        for (wxUniChar c : text)
            values.Add(int(c.GetValue() & 0xFF));
        return true;
    }
    if (text.length() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.length(); i += 2)
    {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
        {
            values.clear();
            return false;
        }
        values.Add(high * 16 + low);
    }
    return true;
}
