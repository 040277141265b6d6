#include "tests/support/TempDir.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {
/// Every folder the process made. Code under test may make one again after its test removed it (a folder
/// setting an earlier test left pointing there is restored, and restoring a folder setting creates the
/// folder); whatever stands at a made path when the process ends is removed then.
class MadeFolders
{
public:
    ~MadeFolders()
    {
        for (const std::string& path : m_paths)
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    void add(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paths.push_back(path);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

MadeFolders& madeFolders()
{
    static MadeFolders folders;
    return folders;
}
} // namespace

TempDir::TempDir()
{
    std::string tmpl = (wxFileName::GetTempDir() + "/quortest-XXXXXX").utf8_string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create temporary folder");
    madeFolders().add(tmpl);
    m_path = wxString::FromUTF8(tmpl);
}

TempDir::~TempDir()
{
    // By bytes: a test may leave names the toolkit cannot name back.
    std::error_code ignored;
    std::filesystem::remove_all(m_path.utf8_string(), ignored);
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

void TempDir::writeNamedBytes(const std::string& nameBytes, const std::string& bytes) const
{
    const std::filesystem::path p = std::filesystem::path(m_path.utf8_string()) / nameBytes;
    std::error_code ignored;
    std::filesystem::create_directories(p.parent_path(), ignored);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempDir::copyTree(const wxString& from, const wxString& to)
{
    wxArrayString files;
    if (wxDir::GetAllFiles(from, &files) == 0)
        return false;
    for (const wxString& file : files)
    {
        wxFileName target(file);
        target.MakeRelativeTo(from);
        target.MakeAbsolute(to);
        if (!wxFileName::Mkdir(target.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
            !wxCopyFile(file, target.GetFullPath()))
            return false;
    }
    return true;
}
