// Secrets file: one "key=value" line per secret, hex-encoded so no text can break the layout.
#include "config/SecretProtector.h"
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/KeyringSecretProtector.h"
#include "config/SettingsText.h"

#include <wx/ffile.h>
#include <wx/filename.h>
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

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The secret the hex digits stand for; false when they are no hex or their bytes are no UTF-8.
bool fromHex(const std::string& hex, wxString& text)
{
    if (hex.length() % 2 != 0)
        return false;
    std::string bytes;
    for (size_t i = 0; i < hex.length(); i += 2)
    {
        const int high = hexDigit(hex[i]);
        const int low = hexDigit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    if (!SettingsText::isUtf8(bytes))
        return false;
    text = TextChars::fromUtf8(bytes.data(), bytes.size());
    return bytes.empty() || !text.empty();
}

/// The file as read: the secrets of the lines understood, and every other line as its bytes, under the key
/// it names (so that a store keeps it in its place and a load does not give out a secret it cannot read).
struct Entries
{
    std::map<wxString, wxString> secrets;
    std::multimap<wxString, std::string> notUnderstood;

    bool empty() const { return secrets.empty() && notUnderstood.empty(); }
    void erase(const wxString& key)
    {
        secrets.erase(key);
        notUnderstood.erase(key);
    }
};

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Bounded read: a secrets file is a few lines; anything larger is not ours.
bool readEntries(const wxString& file, Entries& entries)
{
    if (!wxFileName::FileExists(file))
        return true;
    // A line that is not understood (a secret that is no hex or whose bytes are no UTF-8, a line without
    // "=": a hand edit) changes only itself: the other secrets stay readable, and a store writes that line
    // back as it was. A key's bytes that are no UTF-8 are kept codes, written back as the bytes they were.
    std::string bytes;
    if (!AtomicFile::readAll(file, bytes, 65536))
        return false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (trimmed(line).empty())
            continue;
        const size_t equals = line.find('=');
        const std::string keyBytes = line.substr(0, equals);
        const wxString key = SettingsText::decode(keyBytes);
        wxString secret;
        if (equals != std::string::npos && fromHex(trimmed(line.substr(equals + 1)), secret))
            entries.secrets[key] = secret;
        else
            entries.notUnderstood.emplace(key, line);
    }
    return true;
}

bool writeEntries(const wxString& file, const Entries& entries)
{
    // In the order of the keys, as the store always wrote them.
    std::multimap<wxString, std::string> lines = entries.notUnderstood;
    for (const auto& entry : entries.secrets)
        lines.emplace(entry.first, SettingsText::encode(entry.first) + "=" + toHex(entry.second));
    std::string bytes;
    for (const auto& line : lines)
        bytes += line.second + "\n";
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
    Entries entries;
    if (!readEntries(m_file, entries))
    {
        Logger::log(0, "FileSecretProtector: cannot read " + m_file);
        return false;
    }
    // The new secret replaces whatever line named the key, understood or not.
    entries.erase(key);
    entries.secrets[key] = secret;
    return writeEntries(m_file, entries);
}

bool FileSecretProtector::load(const wxString& key, wxString& secret)
{
    Entries entries;
    if (!readEntries(m_file, entries))
        return false;
    // A line of the key that is not understood leaves its secret unknown: no other line's is given for it.
    if (entries.notUnderstood.count(key) != 0)
    {
        Logger::log(0, "FileSecretProtector: the secret of " + key + " in " + m_file + " cannot be read");
        return false;
    }
    auto found = entries.secrets.find(key);
    if (found == entries.secrets.end())
        return false;
    secret = found->second;
    return true;
}

bool FileSecretProtector::erase(const wxString& key)
{
    Entries entries;
    if (!readEntries(m_file, entries))
    {
        Logger::log(0, "FileSecretProtector: cannot read " + m_file);
        return false;
    }
    if (entries.secrets.count(key) == 0 && entries.notUnderstood.count(key) == 0)
        return true;
    entries.erase(key);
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
