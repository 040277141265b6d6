// The message catalogue: reading "QuorErrorMessages.xml", filling placeholders, lookups.
#include "common/QuorMessage.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/StringHelper.h"
#include "common/wxXmlHelper.h"

#include <wx/file.h>
#include <wx/intl.h>
#include <wx/mstream.h>
#include <wx/regex.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(QuorMessageHashClass, wxObject);

namespace {

const char* const CatalogueFileName = "QuorErrorMessages.xml";

QuorMessage builtInMessage(const wxString& text, const wxString& html)
{
    return QuorMessage(MSG_ERROR, "n/a", text, html);
}

} // namespace

QuorMessage::QuorMessage(QuorMessageType type, const wxString& name, const wxString& message,
                         const wxString& html)
    : m_type(type), m_name(name), m_message(message), m_html(html)
{
}

QuorMessageType QuorMessage::getTypeFromString(const wxString& text)
{
    if (text == "warning")
        return MSG_WARNING;
    if (text == "error")
        return MSG_ERROR;
    if (text == "info")
        return MSG_INFO;
    return MSG_UNKNOWN;
}

bool QuorMessage::parseHtmlTemplates(StringHash* values)
{
    if (!values)
        return false;
    m_html = fillPlaceholders(m_html, *values);
    return true;
}

bool QuorMessage::parseHtmlTemplatesWithTexts(const StringHash* values)
{
    if (!values)
        return false;
    StringHash escaped;
    for (const auto& entry : *values)
        escaped[entry.first] = StringHelper::HtmlTextEscaped(entry.second);
    m_html = fillPlaceholders(m_html, escaped);
    return true;
}

bool QuorMessage::parseMessageTemplates(const StringHash& values)
{
    m_message = fillPlaceholders(m_message, values);
    return true;
}

wxString QuorMessage::fillPlaceholders(const wxString& text, const StringHash& values)
{
    if (values.empty() || text.find('$') == wxString::npos)
        return text;
    const wxString space = wxGetTranslation(" ");
    wxString result;
    result.reserve(text.length());
    const size_t n = text.length();
    size_t i = 0;
    while (i < n)
    {
        if (text[i] != '$')
        {
            result += text[i++];
            continue;
        }
        // Of several keys that fit here ("$a b " for keys "a" and "a b"), the longest wins.
        const wxString* value = nullptr;
        size_t keyLength = 0;
        for (const auto& entry : values)
        {
            const wxString& key = entry.first;
            size_t end = i + 1 + key.length();
            if (end < n && text[end] == ' ' && text.compare(i + 1, key.length(), key) == 0 &&
                (!value || key.length() > keyLength))
            {
                value = &entry.second;
                keyLength = key.length();
            }
        }
        if (!value)
        {
            result += text[i++];
            continue;
        }
        result += *value + space;
        i += keyLength + 2;
    }
    return result;
}

QuorMessageHashClass::~QuorMessageHashClass()
{
    for (auto& entry : *this)
        delete entry.second;
    clear();
}

bool QuorMessageHashHelper::Parse(QuorMessageHashClass& catalogue)
{
    Logger::log(LOG_MESSAGE, "QuorMessageHashHelper 1");
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + CatalogueFileName;

    wxString error;
    std::vector<char> bytes;
    wxFile file;
    if (!wxFile::Exists(path) || !file.Open(path))
        error = "the file cannot be opened";
    else
    {
        wxFileOffset length = file.Length();
        if (length < 0 || static_cast<unsigned long long>(length) > MaxFileSize)
            error = wxString::Format("the file is larger than %zu bytes", MaxFileSize);
        else
        {
            bytes.resize(static_cast<size_t>(length));
            if (file.Read(bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                error = "the file cannot be read";
        }
    }
    if (error.empty() && ParseData(catalogue, bytes.data(), bytes.size(), error))
        return true;
    if (!error.empty())
        Logger::log(LOG_ERROR, "QuorMessageHashHelper: message catalogue " + path + " not loaded: " + error);
    return false;
}

bool QuorMessageHashHelper::ParseData(QuorMessageHashClass& catalogue, const char* data, size_t size,
                                      wxString& error)
{
    error.clear();
    if (size > MaxFileSize)
    {
        error = wxString::Format("the file is larger than %zu bytes", MaxFileSize);
        return false;
    }
    if (!wxXmlHelper::ScreenDocument(data, size, QuorMessageHashHelper::MaxDepth,
                                     "the catalogue must be UTF-8 text", error))
        return false;

    wxMemoryInputStream stream(data, size);
    wxXmlDocument document;
    if (!document.Load(stream, "UTF-8"))
    {
        error = "the file is not well-formed XML";
        return false;
    }
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != "ErrorMessages")
    {
        error = "the root element is not ErrorMessages";
        return false;
    }
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "Message")
            continue;
        const wxString name = node->GetAttribute("name", wxString());
        const wxXmlNode* first = node->GetChildren();
        auto* message = new QuorMessage(
            QuorMessage::getTypeFromString(node->GetAttribute("type", wxString())), name,
            node->GetAttribute("message", wxString()), first ? first->GetContent() : wxString());
        auto existing = catalogue.find(name);
        if (existing != catalogue.end())
        {
            delete existing->second;
            existing->second = message;
        }
        else
            catalogue[name] = message;
    }
    return !catalogue.empty();
}

QuorMessage QuorMessageHashHelper::GetQuorMsg(const wxString& name, StringHash* values)
{
    auto* catalogue =
        dynamic_cast<QuorMessageHashClass*>(QuorContextHelper::getObject("QuorMessageHashClass"));
    if (!catalogue)
        return builtInMessage("Msg handler not found!", "<b>Message handler error!</b>");
    auto found = catalogue->find(name);
    if (found == catalogue->end() || !found->second)
    {
        Logger::log(LOG_MESSAGE, "QuorMessageHashHelper::GetQuorMsg error, not found: name=" + name);
        return builtInMessage("Msg name not found!", "<b>Message handler error!</b><br>Msg name not found!");
    }
    QuorMessage copy(*found->second);
    // Both texts: the user log shows the html, the program log and plain boxes the message.
    // The catalogue's values are plain texts.
    copy.parseHtmlTemplatesWithTexts(values);
    if (values)
        copy.parseMessageTemplates(*values);
    return copy;
}

wxString PlainCatalogueText(const wxString& html)
{
    // The blanks that lay out the catalogue's source around list and paragraph tags are no text.
    wxString source = html;
    static const wxRegEx blockSpace("[[:space:]]*(</?(ol|ul|li|p)>)[[:space:]]*", wxRE_ICASE);
    blockSpace.ReplaceAll(&source, "\\1");
    // Line breaks, paragraphs and list items become lines; an ordered list's items are numbered.
    wxString text;
    std::vector<int> lists; // per open list: the next item's number, 0 for a bulleted one
    size_t i = 0;
    while (i < source.length())
    {
        if (source[i] != '<')
        {
            text += source[i++];
            continue;
        }
        const size_t end = source.find('>', i);
        if (end == wxString::npos)
        {
            text += source.Mid(i);
            break;
        }
        wxString tag = source.Mid(i + 1, end - i - 1).Lower();
        tag.Trim();
        i = end + 1;
        // A heading stands on a line of its own.
        if (tag.StartsWith("br") || tag == "p" || tag == "/p" ||
            (tag.length() == 3 && tag.StartsWith("/h") && tag[2] >= '1' && tag[2] <= '6'))
            text += "\n";
        else if (tag == "ol" || tag == "ul")
        {
            lists.push_back(tag == "ol" ? 1 : 0);
            text += "\n";
        }
        else if ((tag == "/ol" || tag == "/ul") && !lists.empty())
        {
            lists.pop_back();
            text += "\n";
        }
        else if (tag == "li")
        {
            if (!text.empty() && !text.EndsWith("\n"))
                text += "\n";
            if (!lists.empty() && lists.back() > 0)
                text += wxString::Format("%d. ", lists.back()++);
            else
                text += "- ";
        }
    }
    text.Replace("\n    ", "\n");
    while (text.Replace("\n\n", "\n"))
        ;
    // The box shows text: "&amp;" and "&#39;" are the catalogue's markup for "&" and "'".
    return StringHelper::HtmlTextUnescaped(text.Trim().Trim(false));
}
