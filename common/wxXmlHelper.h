// wxXmlHelper: finding child elements of an XML node by name or attribute value, and setting
// attributes (all comparisons exact and case-sensitive).
#pragma once

#include <wx/string.h>

class wxXmlNode;

class wxXmlHelper
{
public:
    /// Sets an existing attribute and returns true; otherwise adds it when `addIfMissing` and returns false.
    static bool SetPropVal(wxXmlNode* node, const wxString& name, const wxString& value, bool addIfMissing);
    /// The first direct child element named `name`, or null.
    static wxXmlNode* GetNodeByName(const wxString& name, wxXmlNode* parent);
    static bool FindNameInChildNodes(const wxString& name, wxXmlNode* parent);
    /// The first descendant, depth-first, whose `attribute` equals `value` (missing counts as empty).
    static wxXmlNode* FindChildNodeByProp(wxXmlNode* parent, const wxString& attribute,
                                          const wxString& value);

    /// Screens a document before the XML reader sees it: the reader expands entities and frees its tree
    /// recursively, so a document holding a NUL byte (it must be UTF-8), a document type declaration
    /// (the only way to define entities) or elements nested deeper than `maxDepth` is refused with the
    /// line in `error`. The screen counts at least as deep as the reader would nest. `whatIsText` ends
    /// the NUL message ("rules files are UTF-8 text").
    static bool ScreenDocument(const char* p, size_t n, int maxDepth, const wxString& whatIsText,
                               wxString& error);
};
