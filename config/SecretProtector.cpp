// Secrets file: one "key=value" line per secret, hex-encoded so no text can break the layout.
#include "config/SecretProtector.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/KeyringSecretProtector.h"
#include "config/SettingsText.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <sys/stat.h>
#include <vector>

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

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

/// One line of the file as it was read, with its end; the key it names and its secret where understood.
struct Line
{
    std::string bytes;
    bool blank = false;
    wxString key;
    bool understood = false;
    wxString secret;
};

/// The file as read, line by line. A store or an erase changes only the lines of its own key: every other
/// line (a blank one, a key named twice, a carriage return, a hand edit the store does not understand) is
/// written back byte for byte in its place.
struct SecretsFile
{
    std::string mark;
    /// The UTF-16 or UTF-32 mark of a wide file, whose lines are read in UTF-8 and written back as they were.
    std::string wideMark;
    std::vector<Line> lines;

    bool names(const wxString& key) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line& l) { return !l.blank && l.key == key; });
    }
    /// Whether nothing is left but blank lines.
    bool empty() const
    {
        return std::all_of(lines.begin(), lines.end(), [](const Line& l) { return l.blank; });
    }
    /// Drops every line of the key but the first; returns its index, or lines.size() when none names it.
    size_t keepFirstOf(const wxString& key)
    {
        size_t first = lines.size();
        for (size_t i = 0; i < lines.size();)
        {
            if (lines[i].blank || lines[i].key != key)
                ++i;
            else if (first == lines.size())
                first = i++;
            else
                lines.erase(lines.begin() + i);
        }
        return first;
    }
    std::string bytes() const
    {
        std::string out;
        for (const Line& line : lines)
            out += line.bytes;
        // A line put first by an erase is read as it is written next time, whatever bytes it begins with.
        return wideMark.empty() ? SettingsText::withMark(mark, out)
                                : mark + SettingsText::inWideText(wideMark, out);
    }
};

/// A file larger than this is no secrets file of the program's (it holds a few lines).
const size_t MAX_SECRETS_BYTES = AtomicFile::MAX_SETTINGS_BYTES;

/// Reads the file (none: no lines); false with `why` as the user is told when it cannot be read.
bool readLines(const wxString& file, SecretsFile& read, wxString& why)
{
    if (!wxFileName::FileExists(file))
        return true;
    // A line that is not understood (a secret that is no hex or whose bytes are no UTF-8, a line without
    // "="): a hand edit) changes only itself: the other secrets stay readable. A key's bytes that are no
    // UTF-8 are kept codes, written back as the bytes they were.
    std::string bytes;
    wxString error;
    if (!AtomicFile::readAll(file, bytes, MAX_SECRETS_BYTES, &error))
    {
        why = wxString::Format("the secrets file %s cannot be read (%s)", file, error);
        return false;
    }
    // The mark in front is read as every store reads it. A wide file's lines are read in UTF-8 and written
    // back in its encoding: only where that gives back every byte of it is it written over.
    const std::string original = bytes;
    const SettingsText::Marked marked = SettingsText::takeAnyMark(bytes);
    read.mark = marked.mark;
    read.wideMark = marked.wideMark;
    if (marked.undecodable ||
        (marked.wideBits != 0 && marked.mark + SettingsText::inWideText(marked.wideMark, bytes) != original))
    {
        why = wxString::Format("the secrets file %s is not UTF-%d text as its byte order mark says, and is "
                               "left as it is",
                               file, marked.wideBits);
        return false;
    }
    for (size_t start = 0; start < bytes.size();)
    {
        const size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
        Line line;
        line.bytes = bytes.substr(start, end - start);
        start = end;
        const std::string text =
            line.bytes.back() == '\n' ? line.bytes.substr(0, line.bytes.size() - 1) : line.bytes;
        line.blank = trimmed(text).empty();
        if (!line.blank)
        {
            const size_t equals = text.find('=');
            line.key = SettingsText::decode(text.substr(0, equals));
            line.understood =
                equals != std::string::npos && fromHex(trimmed(text.substr(equals + 1)), line.secret);
        }
        read.lines.push_back(std::move(line));
    }
    return true;
}

bool writeLines(const wxString& file, const SecretsFile& lines, wxString& why)
{
    const std::string bytes = lines.bytes();
    // A line the wide encoding cannot hold (a key's bytes that are no UTF-8) leaves the file as it is.
    if (!lines.wideMark.empty() &&
        bytes.compare(lines.mark.size(), lines.wideMark.size(), lines.wideMark) != 0)
    {
        why = wxString::Format("the secrets file %s cannot be written in its encoding", file);
        Logger::log(0, "FileSecretProtector: " + why);
        return false;
    }
    wxString error;
    if (!AtomicFile::write(file, bytes, &error, 0600, true))
    {
        why = wxString::Format("the secrets file %s cannot be written (%s)", file, error);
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
        base = DirHelper::HomeFolder() + "/.config";
    return base + "/QuorDesk";
}

FileSecretProtector::FileSecretProtector(const wxString& folder)
    : m_folder(folder.empty() ? defaultFolder() : folder), m_file(m_folder + "/secrets")
{
}

bool FileSecretProtector::store(const wxString& key, const wxString& secret)
{
    m_refusal.clear();
    if (!wxFileName::DirExists(m_folder) && !wxFileName::Mkdir(m_folder, 0700, wxPATH_MKDIR_FULL))
    {
        m_refusal = "the folder " + m_folder + " of the secrets file cannot be made";
        Logger::log(0, "FileSecretProtector: cannot create " + m_folder);
        return false;
    }
    SecretsFile lines;
    if (!readLines(m_file, lines, m_refusal))
    {
        Logger::log(0, "FileSecretProtector: " + m_refusal);
        return false;
    }
    // The new secret takes the place of the first line that named the key, understood or not, with that
    // line's carriage return; the key's other lines go. A key not named yet is added at the end.
    const std::string text = SettingsText::encode(key) + "=" + toHex(secret);
    const size_t at = lines.keepFirstOf(key);
    if (at < lines.lines.size())
    {
        std::string& old = lines.lines[at].bytes;
        const size_t end = old.back() != '\n' ? 0 : old.size() > 1 && old[old.size() - 2] == '\r' ? 2 : 1;
        old = text + old.substr(old.size() - end);
    }
    else
    {
        if (!lines.lines.empty() && lines.lines.back().bytes.back() != '\n')
            lines.lines.back().bytes += '\n';
        Line added;
        added.bytes = text + "\n";
        added.key = key;
        lines.lines.push_back(added);
    }
    return writeLines(m_file, lines, m_refusal);
}

bool FileSecretProtector::load(const wxString& key, wxString& secret)
{
    SecretsFile lines;
    wxString why;
    if (!readLines(m_file, lines, why))
    {
        Logger::log(0, "FileSecretProtector: " + why);
        return false;
    }
    // A line of the key that is not understood leaves its secret unknown: no other line's is given for it.
    // Of two lines understood, the later one is the secret, as it always was read.
    const Line* found = nullptr;
    for (const Line& line : lines.lines)
    {
        if (line.blank || line.key != key)
            continue;
        if (!line.understood)
        {
            Logger::log(0, "FileSecretProtector: the secret of " + key + " in " + m_file + " cannot be read");
            return false;
        }
        found = &line;
    }
    if (!found)
        return false;
    secret = found->secret;
    return true;
}

bool FileSecretProtector::erase(const wxString& key)
{
    SecretsFile lines;
    wxString why;
    if (!readLines(m_file, lines, why))
    {
        Logger::log(0, "FileSecretProtector: " + why);
        return false;
    }
    if (!lines.names(key))
        return true;
    lines.lines.erase(std::remove_if(lines.lines.begin(), lines.lines.end(),
                                     [&](const Line& l) { return !l.blank && l.key == key; }),
                      lines.lines.end());
    if (lines.empty())
    {
        if (!wxRemoveFile(m_file))
        {
            Logger::log(0, "FileSecretProtector: cannot remove " + m_file);
            return false;
        }
        return true;
    }
    return writeLines(m_file, lines, why);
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
    m_refusal.clear();
    if (!m_keyring->available())
    {
        if (m_file->store(key, secret))
            return true;
        m_refusal = m_file->refusal();
        return false;
    }
    if (!m_keyring->store(key, secret))
        return false;
    m_fileServes = false;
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
    {
        m_fileServes = false;
        return true;
    }
    // The keyring cannot give it (it refused the move): the file's copy still serves.
    if (!m_file->load(key, secret))
        return false;
    m_fileServes = true;
    return true;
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
    return m_keyring->available() && !m_fileServes ? m_keyring->whereKept() : m_file->whereKept();
}
