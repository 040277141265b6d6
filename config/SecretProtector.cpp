// Secrets file: one "key=value" line per secret, hex-encoded so no text can break the layout.
#include "config/SecretProtector.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/KeyringSecretProtector.h"
#include "config/SettingsText.h"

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
    text = TextChars::fromUtf8(bytes.data(), bytes.size());
    return bytes.empty() || !text.empty();
}

// Bounded read: a secrets file is a few lines; anything larger is not ours.
bool readEntries(const wxString& file, std::map<wxString, wxString>& entries)
{
    if (!wxFileName::FileExists(file))
        return true;
    // A byte that is no UTF-8 (a hand edit) changes only its own line: the other secrets stay readable, and
    // a store writes that line back as it was.
    std::string bytes;
    if (!AtomicFile::readAll(file, bytes, 65536))
        return false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    const wxString content = SettingsText::decode(bytes);
    for (const wxString& line : wxStringTokenize(content, "\n", wxTOKEN_STRTOK))
    {
        wxString key = line.BeforeFirst('=');
        wxString value;
        if (fromHex(line.AfterFirst('=').Strip(wxString::both), value))
            entries[key] = value;
    }
    return true;
}

bool writeEntries(const wxString& file, const std::map<wxString, wxString>& entries)
{
    std::string bytes;
    for (const auto& entry : entries)
        bytes += SettingsText::encode(entry.first) + "=" + toHex(entry.second) + "\n";
    wxString error;
    if (!AtomicFile::write(file, bytes, &error, 0600, true))
    {
        Logger::log(0, "FileSecretProtector: " + error);
        return false;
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
    return writeEntries(m_file, entries);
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

bool FileSecretProtector::erase(const wxString& key)
{
    std::map<wxString, wxString> entries;
    if (!readEntries(m_file, entries))
    {
        Logger::log(0, "FileSecretProtector: cannot read " + m_file);
        return false;
    }
    if (entries.erase(key) == 0)
        return true;
    if (entries.empty())
    {
        if (!wxRemoveFile(m_file))
        {
            Logger::log(0, "FileSecretProtector: cannot remove " + m_file);
            return false;
        }
        return true;
    }
    return writeEntries(m_file, entries);
}

wxString FileSecretProtector::whereKept()
{
    return "kept in " + m_file + ", readable only by you";
}

DesktopSecretProtector::DesktopSecretProtector()
    : DesktopSecretProtector(std::make_unique<KeyringSecretProtector>(),
                             std::make_unique<FileSecretProtector>())
{
}

DesktopSecretProtector::DesktopSecretProtector(std::unique_ptr<KeyringSecretProtector> keyring,
                                               std::unique_ptr<FileSecretProtector> file)
    : m_keyring(std::move(keyring)), m_file(std::move(file))
{
}

DesktopSecretProtector::~DesktopSecretProtector() = default;

bool DesktopSecretProtector::store(const wxString& key, const wxString& secret)
{
    // A keyring that answers but refuses is reported, not quietly traded for the weaker file.
    if (!m_keyring->available())
        return m_file->store(key, secret);
    if (!m_keyring->store(key, secret))
        return false;
    // The file's older copy would outlive the password that replaced it.
    if (!m_file->erase(key))
        Logger::log(0,
                    "DesktopSecretProtector: an older copy of " + key + " is left in " + m_file->fileName());
    return true;
}

bool DesktopSecretProtector::load(const wxString& key, wxString& secret)
{
    if (!m_keyring->available())
        return m_file->load(key, secret);
    moveIntoKeyring(key);
    if (m_keyring->load(key, secret))
        return true;
    // The keyring cannot give it (it refused the move): the file's copy still serves.
    return m_file->load(key, secret);
}

void DesktopSecretProtector::moveIntoKeyring(const wxString& key)
{
    wxString kept;
    if (!wxFileName::FileExists(m_file->fileName()) || !m_file->load(key, kept))
        return;
    // The file is written only while no keyring answers, so its copy is newer than any the keyring holds.
    if (!m_keyring->store(key, kept))
    {
        Logger::log(0, "DesktopSecretProtector: " + key + " stays in " + m_file->fileName() +
                           "; the keyring did not take it");
        return;
    }
    if (m_file->erase(key))
        Logger::log(1, "DesktopSecretProtector: " + key + " moved from " + m_file->fileName() +
                           " into the keyring");
}

bool DesktopSecretProtector::erase(const wxString& key)
{
    const bool fromFile = m_file->erase(key);
    return (!m_keyring->available() || m_keyring->erase(key)) && fromFile;
}

wxString DesktopSecretProtector::whereKept()
{
    return m_keyring->available() ? m_keyring->whereKept() : m_file->whereKept();
}
