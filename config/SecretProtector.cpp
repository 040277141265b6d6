// Secrets file: one "key=value" line per secret, hex-encoded so no text can break the layout.
#include "config/SecretProtector.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <map>
#include <sys/stat.h>

namespace {
std::string toHex(const wxString& text)
{
    static const char digits[] = "0123456789abcdef";
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string out;
    for (size_t i = 0; i < utf8.length(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool fromHex(const wxString& hex, wxString& text)
{
    if (hex.length() % 2 != 0)
        return false;
    std::string bytes;
    for (size_t i = 0; i < hex.length(); i += 2)
    {
        unsigned long value = 0;
        if (!hex.Mid(i, 2).ToULong(&value, 16))
            return false;
        bytes += static_cast<char>(value);
    }
    text = wxString::FromUTF8(bytes.data(), bytes.size());
    return bytes.empty() || !text.empty();
}

// Bounded read: a secrets file is a few lines; anything larger is not ours.
bool readEntries(const wxString& file, std::map<wxString, wxString>& entries)
{
    if (!wxFileName::FileExists(file))
        return true;
    wxFFile in(file, "rb");
    if (!in.IsOpened() || in.Length() > 65536)
        return false;
    wxString content;
    if (!in.ReadAll(&content, wxConvUTF8))
        return false;
    for (const wxString& line : wxStringTokenize(content, "\n", wxTOKEN_STRTOK))
    {
        wxString key = line.BeforeFirst('=');
        wxString value;
        if (fromHex(line.AfterFirst('=').Strip(wxString::both), value))
            entries[key] = value;
    }
    return true;
}
} // namespace

wxString FileSecretProtector::defaultFolder()
{
    wxString base;
    if (!wxGetEnv("XDG_CONFIG_HOME", &base) || !wxIsAbsolutePath(base))
        base = wxGetHomeDir() + "/.config";
    return base + "/QuorDesk";
}

FileSecretProtector::FileSecretProtector(const wxString& folder)
    : m_folder(folder.empty() ? defaultFolder() : folder), m_file(m_folder + "/secrets")
{
}

bool FileSecretProtector::store(const wxString& key, const wxString& secret)
{
    if (!wxFileName::DirExists(m_folder) && !wxFileName::Mkdir(m_folder, 0700, wxPATH_MKDIR_FULL))
    {
        Logger::log(0, "FileSecretProtector: cannot create " + m_folder);
        return false;
    }
    std::map<wxString, wxString> entries;
    if (!readEntries(m_file, entries))
    {
        Logger::log(0, "FileSecretProtector: cannot read " + m_file);
        return false;
    }
    entries[key] = secret;
    std::string bytes;
    for (const auto& entry : entries)
        bytes += std::string(entry.first.utf8_str()) + "=" + toHex(entry.second) + "\n";
    wxString error;
    if (!AtomicFile::write(m_file, bytes, &error, 0600, true))
    {
        Logger::log(0, "FileSecretProtector: " + error);
        return false;
    }
    return true;
}

bool FileSecretProtector::load(const wxString& key, wxString& secret)
{
    std::map<wxString, wxString> entries;
    if (!readEntries(m_file, entries))
        return false;
    auto found = entries.find(key);
    if (found == entries.end())
        return false;
    secret = found->second;
    return true;
}
