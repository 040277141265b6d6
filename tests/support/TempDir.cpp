#include "tests/support/TempDir.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir()
{
    std::string tmpl = (wxFileName::GetTempDir() + "/quortest-XXXXXX").utf8_string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create temporary folder");
    m_path = wxString::FromUTF8(tmpl);
}

TempDir::~TempDir()
{
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

wxString TempDir::file(const wxString& name) const
{
    return m_path + "/" + name;
}

wxString TempDir::write(const wxString& name, const std::string& bytes) const
{
    wxString p = file(name);
    wxFileName::Mkdir(wxFileName(p).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::ofstream out(p.utf8_string(), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::read(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
