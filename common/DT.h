// DT: a folder walker (for FileHelper::Traverse) that collects the full paths of the folders below the
// starting one (each before its own sub-folders); with `recursive` false it stays one level deep.
#pragma once
#include <wx/arrstr.h>
#include <wx/dir.h>

class DT : public wxDirTraverser
{
public:
    DT(wxArrayString& folders, bool recursive) : m_folders(folders), m_recursive(recursive) {}

    wxDirTraverseResult OnFile(const wxString&) override { return wxDIR_CONTINUE; }
    wxDirTraverseResult OnDir(const wxString& folder) override
    {
        m_folders.Add(folder);
        return m_recursive ? wxDIR_CONTINUE : wxDIR_IGNORE;
    }
    wxDirTraverseResult OnOpenError(const wxString&) override { return wxDIR_IGNORE; }

private:
    wxArrayString& m_folders;
    bool m_recursive;
};
