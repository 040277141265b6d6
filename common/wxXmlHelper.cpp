/*
 * Finds and edits nodes in a wxWidgets XML tree, and screens raw document bytes before such a tree
 * is built. The lookups return pointers into the caller's tree, which keeps ownership, or null.
 * ScreenDocument makes one forward pass over the bytes, its lambdas and main loop sharing the
 * position and line count.
 */
#include "common/wxXmlHelper.h"

#include <wx/xml/xml.h>

#include <cstring>

bool wxXmlHelper::SetPropVal(wxXmlNode* node, const wxString& name, const wxString& value, bool addIfMissing)
{
    if (!node)
        return false;
    for (wxXmlAttribute* attr = node->GetAttributes(); attr; attr = attr->GetNext())
    {
        if (attr->GetName() == name)
        {
            attr->SetValue(value);
            return true;
        }
    }
    if (addIfMissing)
        node->AddAttribute(name, value);
    // False means the attribute was not there before, even if it has just been added; a null node
    // also gives false.
    return false;
}

wxXmlNode* wxXmlHelper::GetNodeByName(const wxString& name, wxXmlNode* parent)
{
    if (!parent)
        return nullptr;
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetName() == name)
            return child;
    }
    return nullptr;
}

bool wxXmlHelper::FindNameInChildNodes(const wxString& name, wxXmlNode* parent)
{
    return GetNodeByName(name, parent) != nullptr;
}

wxXmlNode* wxXmlHelper::FindChildNodeByProp(wxXmlNode* parent, const wxString& attribute,
                                            const wxString& value)
{
    if (!parent)
        return nullptr;
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
    {
        // The starting node's own attribute is not tested. Each child is checked before its
        // descendants, and those before the next sibling.
        if (child->GetAttribute(attribute, wxEmptyString) == value)
            return child;
        if (wxXmlNode* found = FindChildNodeByProp(child, attribute, value))
            return found;
    }
    return nullptr;
}

bool wxXmlHelper::ScreenDocument(const char* p, size_t n, int maxDepth, const wxString& whatIsText,
                                 wxString& error)
{
    if (n > 0 && memchr(p, '\0', n))
    {
        error = "the file holds a NUL byte (" + whatIsText + ")";
        return false;
    }
    int line = 1;
    int depth = 0;
    size_t i = 0;
    auto startsWith = [&](const char* s) {
        size_t len = strlen(s);
        return n - i >= len && memcmp(p + i, s, len) == 0;
    };
    // Without a terminator, `i` stops at `n`, which also ends the main loop.
    auto skipPast = [&](const char* end) {
        size_t len = strlen(end);
        while (i < n)
        {
            if (n - i >= len && memcmp(p + i, end, len) == 0)
            {
                i += len;
                return;
            }
            if (p[i] == '\n')
                ++line;
            ++i;
        }
    };
    while (i < n)
    {
        if (p[i] == '\n')
            ++line;
        if (p[i] != '<')
        {
            ++i;
            continue;
        }
        // Comments and CDATA must be tested before the bare "<!", which would otherwise refuse
        // them as declarations.
        if (startsWith("<!--"))
        {
            i += 4;
            skipPast("-->");
        }
        else if (startsWith("<![CDATA["))
        {
            i += 9;
            skipPast("]]>");
        }
        else if (startsWith("<?"))
        {
            i += 2;
            skipPast("?>");
        }
        else if (startsWith("<!"))
        {
            error = wxString::Format("line %d: document type declarations are not allowed", line);
            return false;
        }
        else if (startsWith("</"))
        {
            // Stopping at zero keeps stray end tags from lowering the count and letting later
            // elements nest beyond `maxDepth`.
            if (depth > 0)
                --depth;
            i += 2;
            skipPast(">");
        }
        else
        {
            ++i;
            char quote = 0;
            char last = 0;
            // A ">" inside quotes does not end the tag. In <a b="x>y" /> the scan runs on to the
            // final ">", and `last` holds the slash despite any whitespace after it.
            while (i < n && (quote || p[i] != '>'))
            {
                char c = p[i];
                if (c == '\n')
                    ++line;
                if (quote)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                    last = c;
                ++i;
            }
            ++i;
            // A self-closing tag leaves `depth` alone. With `maxDepth` 2, <a><b><c> reaches 3 and
            // is refused.
            if (last != '/' && ++depth > maxDepth)
            {
                error = wxString::Format("line %d: elements nested deeper than %d", line, maxDepth);
                return false;
            }
        }
    }
    return true;
}
