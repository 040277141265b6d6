#include "app/EcuFolders.h"

#include "firmware/id/ECUInfo.h"

#include <wx/menuitem.h>
#include <wx/regex.h>

bool EcuFolders::IsValidName(const wxString& name)
{
    // The same expression finds the ECU folders on disk again, so a name it refuses would be lost.
    static const wxRegEx rule("^[[:alnum:]_.-]+$", wxRE_EXTENDED);
    // The whole text must match: "$" also matches before a closing line break, which must not reach a
    // folder name.
    size_t start = 0, length = 0;
    return rule.Matches(name) && rule.GetMatch(&start, &length) && start == 0 && length == name.length();
}

wxString EcuFolders::SerialText(long serial, int deviceKind)
{
    return wxString(deviceKind == ECUInfo::DEVICE_ZELTA ? "R" : "") +
           wxString::Format("%ld", serial < 0 ? 0L : serial);
}

wxString EcuFolders::EntryText(const wxString& name, long serial, int deviceKind)
{
    return name + "-" + SerialText(serial, deviceKind);
}

wxString EcuFolders::SerialOfEntry(const wxString& entry)
{
    return entry.AfterLast('-');
}

wxString EcuFolders::EntryOfMenuLabel(const wxString& label)
{
    wxString entry = wxMenuItem::GetLabelText(label).AfterFirst(' ');
    entry.Trim(false);
    return entry;
}
