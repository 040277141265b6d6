#include "firmware/config/FirmwareConfigItem.h"

#include "common/DirHelper.h"
#include "common/Logger.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

wxIMPLEMENT_DYNAMIC_CLASS(FirmwareConfigItemArray, wxObject);

namespace {
wxString separator()
{
    return wxString(wxFileName::GetPathSeparators()[0]);
}

bool isAbsolute(const wxString& path)
{
    return wxFileName(path).IsAbsolute();
}
} // namespace

wxString FirmwareConfigItem::getPath() const
{
    wxString path = m_value;
    const wxString sep = separator();
    // Chains are one step long in practice; the bound only keeps a loop of items from hanging.
    int steps = 0;
    for (const FirmwareConfigItem* item = m_relativeTo; item != nullptr && steps < 64;
         item = item->m_relativeTo, ++steps)
    {
        if (isAbsolute(path))
            continue;
        wxString base = item->m_value;
        if (base.EndsWith(sep))
            base.RemoveLast();
        path = base + sep + path;
    }
    return path;
}

bool FirmwareConfigItem::IsRelative() const
{
    return !isAbsolute(getPath());
}

wxString FirmwareConfigItem::getAbsolutePath() const
{
    const wxString path = getPath();
    if (isAbsolute(path))
        return path;
    wxString program = DirHelper::GetPath(DH_PROGRAM, false);
    const wxString sep = separator();
    if (program.EndsWith(sep))
        program.RemoveLast();
    return program + sep + (path.StartsWith(sep) ? path.Mid(1) : path);
}

wxString FirmwareConfigItem::getListDir() const
{
    wxFileName name(getAbsolutePath());
    return name.GetPath(wxPATH_GET_VOLUME);
}

wxString FirmwareConfigItem::getRelativeTo() const
{
    if (m_relativeTo != nullptr)
        return m_relativeTo->getPath();
    return DirHelper::GetPath(DH_PROGRAM, true);
}

void FirmwareConfigItem::toString() const
{
    Logger::log(LOG_MESSAGE, " name: " + m_name + " value: " + m_value + " type: " + m_type +
                                 wxString::Format(" mandatory: %i: active: %i: isFile: %i:",
                                                  m_mandatory ? 1 : 0, m_active ? 1 : 0, m_isFile ? 1 : 0));
}

bool FirmwareConfigItemArrayVariantData::Eq(wxVariantData& other) const
{
    auto* data = dynamic_cast<FirmwareConfigItemArrayVariantData*>(&other);
    return data != nullptr && data->m_array.GetRefData() == m_array.GetRefData();
}

wxVariant& operator<<(wxVariant& variant, const FirmwareConfigItemArray& array)
{
    variant.SetData(new FirmwareConfigItemArrayVariantData(array));
    return variant;
}

FirmwareConfigItemArray& operator<<(FirmwareConfigItemArray& array, const wxVariant& variant)
{
    auto* data = dynamic_cast<FirmwareConfigItemArrayVariantData*>(variant.GetData());
    if (data == nullptr)
    {
        array = FirmwareConfigItemArray();
        return array;
    }
    array = data->getArray();
    return array;
}

bool Project::CreateFirmwareConfigItems(FirmwareConfigItemArray& items, wxArrayString& errors)
{
    items.Clear();
    m_items.clear();
    wxXmlDocument doc;
    {
        wxLogNull quiet;
        if (!wxFileName::FileExists(m_file) || !doc.Load(m_file) || doc.GetRoot() == nullptr)
        {
            errors.Add(m_file + ": cannot be read as a project file");
            return false;
        }
    }
    const auto flag = [](const wxXmlNode* node, const char* name, const char* fallback) {
        return node->GetAttribute(name, fallback) == "1";
    };
    const auto addFile = [&](const wxXmlNode* node, const wxString& group) {
        auto item = std::make_unique<FirmwareConfigItem>();
        item->m_name = node->GetAttribute("name");
        item->m_value = node->GetAttribute("path");
        item->m_parentName = node->GetAttribute("parent");
        item->m_type = node->GetAttribute("type");
        item->m_active = flag(node, "active", "0");
        item->m_isFile = flag(node, "isFile", "1");
        item->m_mandatory = flag(node, "mandatory", "0");
        item->m_validate = flag(node, "validate", "1");
        item->m_group = group;
        m_items.push_back(std::move(item));
    };
    for (const wxXmlNode* node = doc.GetRoot()->GetChildren(); node != nullptr; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (node->GetName() == "File")
            addFile(node, wxString());
        else if (node->GetName() == "Group")
            for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext())
                if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "File")
                    addFile(child, node->GetAttribute("name"));
    }
    FirmwareConfigItem* base = nullptr;
    for (auto& item : m_items)
        if (item->m_name == "Base")
            base = item.get();
    for (auto& item : m_items)
    {
        if (item->m_parentName == "Base" && item.get() != base)
            item->m_relativeTo = base;
        items.Add(item.get());
    }
    return true;
}
