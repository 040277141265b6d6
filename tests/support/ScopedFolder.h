// One folder registration swapped for the life of a test: the other registrations stay as they are (a
// DirHelper::Scope starts from none).
#pragma once

#include "common/DirHelper.h"

#include <wx/string.h>

/// Points a DirHelper folder kind at another folder and restores the old one.
class ScopedFolder
{
public:
    ScopedFolder(int kind, const wxString& folder) : m_kind(kind), m_old(DirHelper::GetPath(kind, false))
    {
        DirHelper::SetPath(kind, folder);
    }
    ~ScopedFolder()
    {
        if (!m_old.empty())
            DirHelper::SetPath(m_kind, m_old);
    }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;

private:
    int m_kind;
    wxString m_old;
};
