#include "common/wxXmlHelper.h"

#include <wx/xml/xml.h>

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
        if (child->GetAttribute(attribute, wxEmptyString) == value)
            return child;
        if (wxXmlNode* found = FindChildNodeByProp(child, attribute, value))
            return found;
    }
    return nullptr;
}
