/*
 * Resolves an item's stored value to a path and carries item lists in and out of a wxVariant. The
 * other path methods build on getPath, with the program folder as the last base. Lists hold bare
 * pointers, so the items must outlive the arrays and variants that refer to them.
 */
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
    // Walks outwards, putting each base in front: "a.bin" under "cfg" under "C:\proj" becomes
    // "cfg\a.bin", then "C:\proj\cfg\a.bin". Once the path is absolute, further bases are skipped.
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
    // An empty base in getPath leaves a leading separator, dropped here so that the join does not
    // double it.
    return program + sep + (path.StartsWith(sep) ? path.Mid(1) : path);
}

wxString FirmwareConfigItem::getListDir() const
{
    // The last path component counts as a file name, so a folder's value without a trailing
    // separator gives its parent.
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
    // The variant takes over the new data object and releases it.
    variant.SetData(new FirmwareConfigItemArrayVariantData(array));
    return variant;
}

FirmwareConfigItemArray& operator<<(FirmwareConfigItemArray& array, const wxVariant& variant)
{
    // The cast gives null for an empty variant as well as for data of another type.
    auto* data = dynamic_cast<FirmwareConfigItemArrayVariantData*>(variant.GetData());
    if (data == nullptr)
    {
        array = FirmwareConfigItemArray();
        return array;
    }
    array = data->getArray();
    return array;
}
