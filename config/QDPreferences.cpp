// Preferences store. Every access holds the store's mutex: worker threads read the proxy settings
// while the GUI thread may write, and wxFileConfig moves its current group on every read.
#include "config/QDPreferences.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/TextChars.h"
#include "config/ConfigFile.h"
#include "config/SettingsText.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/thread.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

const char* const QDPreferences::PROXY_PASS_KEY = "/web/proxy_pass";
const char* const QDPreferences::PROTECTED_MARKER = "<protected>";

namespace {
// The program log's line for a password the store did not keep: the store's own reason where it gave one
// (a secrets file too large to be one, where no keyring runs), the keyring only where it refused.
void logSecretNotKept(const wxString& refusal)
{
    Logger::log(0, "QDPreferences::Save() " +
                       (refusal.empty() ? wxString("the keyring refused the proxy password")
                                        : "the proxy password was not kept: " + refusal) +
                       "; the other preferences are saved without it");
}
} // namespace

class Store
{
public:
    explicit Store(std::unique_ptr<SecretProtector> protector) : m_protector(std::move(protector)) {}
    ~Store()
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_keeperWake.notify_all();
        // The queued stores still run: a password the user saved is not dropped because a scoped store
        // goes. The program's own store never goes (below); its exit asks while a store is outstanding.
        if (m_keeper.joinable())
            m_keeper.join();
    }

    std::recursive_mutex m_mutex;
    std::unique_ptr<wxFileConfig> m_config;
    wxString m_filename;
    StringHash m_defaultValues;
    bool m_defaultsParsed = false;
    bool m_unreadable = false;
    /// The file holds lines the settings reader did not take (a NUL byte hides what follows it): the first
    /// save keeps the file aside as it was.
    bool m_notWhole = false;
    /// The UTF-8 byte order mark the file began with, written back before the saved text.
    std::string m_mark;
    /// The keys whose stored text was found to be no number, told once each.
    std::set<wxString> m_toldNoNumber;
    std::unique_ptr<SecretProtector> m_protector;
    /// The secret as readers see it, once known; saved through the protector.
    bool m_secretKnown = false;
    wxString m_secret;
    bool m_secretDirty = false;
    /// Counts every change of the secret, so that a keeper's late answer about an older one is not taken
    /// for the current one.
    unsigned m_secretVersion = 1;
    /// The version a store of the keeper is outstanding for; 0 when none is.
    unsigned m_storingVersion = 0;
    bool m_secretLoading = false;
    /// The last save found the keyring refusing the secret: it is held here only, until the program ends.
    bool m_secretRefused = false;
    /// Why, where the store that refused says (the secrets file); empty where the keyring refused it.
    wxString m_refusal;
    /// The user had the secret the keyring refused kept in the owner-only file: it is told kept there until
    /// another one is saved or it is cleared.
    bool m_secretInFile = false;
    QDPreferences::DialogOpener m_opener;
    QDPreferences::SecretListener m_listener;

    // The keeper: one thread that makes the protector's calls that may wait for the user, in the order
    // they were asked, while nobody holds the store's mutex.
    std::thread m_keeper;
    std::condition_variable_any m_keeperWake;
    std::condition_variable_any m_secretChanged;
    std::deque<std::function<void()>> m_jobs;
    /// Jobs queued or running.
    int m_keeperJobs = 0;
    bool m_stopping = false;

    SecretProtector& protector()
    {
        if (!m_protector)
            m_protector = std::make_unique<DesktopSecretProtector>();
        return *m_protector;
    }

    bool keeperNeeded() { return protector().mayWaitForTheUser(); }

    /// Called with the mutex held.
    void tell(QDPreferences::SecretNews news)
    {
        if (m_listener)
            m_listener(news);
    }

    /// Queues a job for the keeper; called with the mutex held.
    void post(std::function<void()> job)
    {
        protector();
        m_jobs.push_back(std::move(job));
        ++m_keeperJobs;
        if (!m_keeper.joinable())
            m_keeper = std::thread([this] { keep(); });
        m_keeperWake.notify_all();
    }

    void keep()
    {
        std::unique_lock<std::recursive_mutex> lock(m_mutex);
        for (;;)
        {
            m_keeperWake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            --m_keeperJobs;
        }
    }

    void storeLater(const wxString& secret)
    {
        const unsigned version = m_secretVersion;
        m_storingVersion = version;
        m_secretRefused = false;
        m_secretInFile = false;
        tell(QDPreferences::SecretNews::StoreAsked);
        post([this, secret, version] {
            const bool stored = m_protector->store(QDPreferences::PROXY_PASS_KEY, secret);
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (m_storingVersion == version)
                m_storingVersion = 0;
            // A newer password (or a cleared one) has its own save: the settings follow that one.
            const bool current = version == m_secretVersion;
            if (!stored)
            {
                const wxString refusal = m_protector->refusal();
                logSecretNotKept(refusal);
                if (current)
                {
                    m_secretRefused = true;
                    m_refusal = refusal;
                }
                tell(QDPreferences::SecretNews::Refused);
                return;
            }
            if (current)
            {
                m_secretDirty = false;
                config().Write(QDPreferences::PROXY_PASS_KEY, wxString(QDPreferences::PROTECTED_MARKER));
                if (!writeFile())
                    Logger::log(0, "QDPreferences: the settings do not yet point to the kept proxy password");
            }
            tell(QDPreferences::SecretNews::Stored);
        });
    }

    void eraseLater()
    {
        post([this] {
            if (!m_protector->erase(QDPreferences::PROXY_PASS_KEY))
                Logger::log(0,
                            "QDPreferences::Save() a copy of the cleared proxy password may be left behind");
        });
    }

    void loadLater()
    {
        m_secretLoading = true;
        tell(QDPreferences::SecretNews::LoadAsked);
        post([this] {
            wxString secret;
            const bool loaded = m_protector->load(QDPreferences::PROXY_PASS_KEY, secret);
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_secretLoading = false;
            // A password the user typed meanwhile is newer than the kept one.
            if (loaded && !m_secretKnown)
            {
                m_secret = secret;
                m_secretKnown = true;
            }
            if (!loaded)
                Logger::log(0, "QDPreferences: the protected proxy password cannot be read");
            m_secretChanged.notify_all();
            tell(loaded ? QDPreferences::SecretNews::Loaded : QDPreferences::SecretNews::Unreadable);
        });
    }

    /// Writes the whole store to the settings file; called with the mutex held.
    bool writeFile()
    {
        wxMemoryOutputStream out;
        if (!config().Save(out, SettingsText::conversion()))
        {
            Logger::log(0, "QDPreferences::Save() cannot serialise " + m_filename);
            return false;
        }
        std::string text(out.GetLength(), '\0');
        if (!text.empty())
            out.CopyTo(&text[0], text.size());
        const std::string bytes = SettingsText::withMark(m_mark, std::move(text));
        if (m_notWhole)
        {
            if (!SettingsRead::keepAside(m_filename, "QDPreferences::Save()"))
                return false;
            m_notWhole = false;
        }
        wxString error;
        if (!AtomicFile::write(m_filename, bytes, &error))
        {
            Logger::log(0, "QDPreferences::Save() failed: " + error);
            return false;
        }
        return true;
    }

    wxFileConfig& config()
    {
        if (m_config)
            return *m_config;
        if (m_filename.empty())
            m_filename = DirHelper::GetPath(DH_CONFIG, true) + "qdsettings.ini";
        std::string bytes;
        wxString error;
        if (wxFileName::FileExists(m_filename) &&
            !AtomicFile::readAll(m_filename, bytes, AtomicFile::MAX_SETTINGS_BYTES, &error))
        {
            // Saving over a file we could not read would lose the user's preferences.
            m_unreadable = true;
            bytes.clear();
            Logger::log(0, "QDPreferences: " + error);
        }
        // The mark in front is read as every store reads it: a UTF-8 one is written back, a wide text is
        // read as UTF-8 and told and kept aside, one the decoder gives nothing for is told and left as it
        // is. Then read as the settings files are: a line the reader cannot take is told by file and line,
        // and a file whose save would leave lines out (a NUL byte hides what follows it) is kept aside at
        // the first save.
        const SettingsText::Marked marked =
            m_unreadable ? SettingsText::Marked() : SettingsText::takeAnyMark(bytes);
        m_mark = marked.mark;
        SettingsRead read(m_filename, bytes, marked);
        m_unreadable = m_unreadable || read.unreadable;
        m_config = std::move(read.config);
        m_notWhole = read.notWhole;
        read.tell(m_filename);
        return *m_config;
    }

    /// Tells once per key that its stored text is no number and stands for the default ("12x" was read as
    /// 12 by the dialog and as the default by the program).
    void tellNoNumber(const wxString& key, const wxString& text, const char* what)
    {
        if (m_toldNoNumber.insert(key.Lower()).second)
            Logger::log(0, wxString::Format("QDPreferences: %s=%s in %s is not %s; the default is used",
                                            key.AfterLast('/'), text, wxFileName(m_filename).GetFullName(),
                                            what));
    }

    /// The stored text as it is used: bytes that are no UTF-8 as U+FFFD.
    bool stored(const wxString& key, wxString& text)
    {
        if (isSecret(key))
            return storedSecret(text);
        if (!config().Read(key, &text))
            return false;
        text = SettingsText::shown(text);
        return true;
    }

    // Group and entry names match without regard to case in the file, so the secret must too.
    static bool isSecret(const wxString& key) { return key.IsSameAs(QDPreferences::PROXY_PASS_KEY, false); }

    /// Called with the mutex held once by this thread: a thread other than the GUI thread waits here for the
    /// keeper's read, with the mutex let go meanwhile.
    bool storedSecret(wxString& text)
    {
        if (!m_secretKnown)
        {
            wxString fileText;
            if (!config().Read(QDPreferences::PROXY_PASS_KEY, &fileText))
                return false;
            if (fileText == QDPreferences::PROTECTED_MARKER)
            {
                if (!keeperNeeded())
                {
                    if (!protector().load(QDPreferences::PROXY_PASS_KEY, m_secret))
                    {
                        Logger::log(0, "QDPreferences: the protected proxy password cannot be read");
                        return false;
                    }
                }
                else
                {
                    if (!m_secretLoading)
                        loadLater();
                    if (wxIsMainThread())
                        return false;
                    std::unique_lock<std::recursive_mutex> held(m_mutex, std::adopt_lock);
                    m_secretChanged.wait(held, [this] { return !m_secretLoading; });
                    held.release();
                    if (!m_secretKnown)
                        return false;
                    text = m_secret;
                    return true;
                }
            }
            else
            {
                // Written by an older release in the clear; protected at the next Save.
                m_secret = SettingsText::shown(fileText);
                m_secretDirty = !fileText.empty();
            }
            m_secretKnown = true;
        }
        text = m_secret;
        return true;
    }
};

namespace {
// Never destroyed: the program's exit must not wait for a keyring prompt nobody answers. The main window
// asks the user before it goes while a saved password waits for the keyring (SecretStorePending).
Store* s_store = new Store(nullptr);

// Leading integer of a text, as the C library reads it; 0 when it has none.
long leadingLong(const wxString& text)
{
    return std::strtol(text.utf8_str(), nullptr, 10);
}

double leadingDouble(const wxString& text)
{
    double value = 0;
    wxString rest = text.Strip(wxString::leading);
    // Take the longest prefix that parses, so "12abc" gives 12 without the locale's decimal mark.
    for (size_t len = rest.length(); len > 0; --len)
        if (rest.Left(len).ToCDouble(&value))
            return value;
    return 0;
}

wxString textOf(const wxVariant& value)
{
    if (value.GetType() == "bool")
        return value.GetBool() ? "1" : "0";
    if (value.GetType() == "double")
        return wxString::FromCDouble(value.GetDouble());
    return value.MakeString();
}
} // namespace

wxString QDPreferences::GetPreferencesDescFile()
{
    return DirHelper::GetPath(DH_CONFIG, true) + "preferences.xml";
}

bool QDPreferences::ParseSettingNode(wxXmlNode* node, const wxString& panel, StringHash& defaults)
{
    if (!node || node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "setting")
        return false;
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        const wxString name = child->GetName();
        if (child->GetType() != wxXML_ELEMENT_NODE ||
            (name != "choice" && name != "input" && name != "radio" && name != "checkbox"))
            continue;
        defaults["/" + panel + "/" + child->GetAttribute("name", wxEmptyString)] =
            child->GetAttribute("default", wxEmptyString);
    }
    return true;
}

bool QDPreferences::ParseUnknownNode(wxXmlNode* node, const wxString& panel, StringHash& defaults)
{
    wxString current = panel;
    if (node->GetName() == "panel")
        current = node->GetAttribute("name", wxEmptyString);
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (!ParseSettingNode(child, current, defaults))
            ParseUnknownNode(child, current, defaults);
    }
    return true;
}

void QDPreferences::ParseDescFileDefault()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    s_store->m_defaultsParsed = true;
    wxXmlDocument doc;
    QuietWxLog quiet;
    if (!wxFileName::FileExists(GetPreferencesDescFile()) || !doc.Load(GetPreferencesDescFile(), "UTF-8"))
    {
        Logger::log(0, "Can't load preferences descriptor");
        return;
    }
    if (!doc.GetRoot() || doc.GetRoot()->GetName() != "quordeskpreferences")
    {
        Logger::log(0, "Wrong preferences descriptor");
        return;
    }
    ParseUnknownNode(doc.GetRoot(), wxEmptyString, s_store->m_defaultValues);
}

wxString QDPreferences::GetDefaultValue(const wxString& key)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    if (!s_store->m_defaultsParsed)
        ParseDescFileDefault();
    auto found = s_store->m_defaultValues.find(key);
    return found == s_store->m_defaultValues.end() ? wxString() : found->second;
}

wxString QDPreferences::GetValue(const wxString& key, const wxVariant& fallback)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    wxString text;
    if (s_store->stored(key, text))
        return text;
    return fallback.IsNull() ? GetDefaultValue(key) : textOf(fallback);
}

long QDPreferences::GetValueLong(const wxString& key, const wxVariant& fallback)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    wxString text;
    long value = 0;
    if (s_store->stored(key, text))
    {
        if (text.Strip(wxString::both).ToLong(&value) && value >= INT_MIN && value <= INT_MAX)
            return value;
        if (!Store::isSecret(key))
            s_store->tellNoNumber(key, text, "a whole number");
    }
    if (!fallback.IsNull())
    {
        long converted = 0;
        if (fallback.GetType() == "bool")
            return fallback.GetBool() ? 1 : 0;
        if (fallback.Convert(&converted))
            return converted;
        return leadingLong(fallback.MakeString());
    }
    return leadingLong(GetDefaultValue(key));
}

bool QDPreferences::GetPort(const wxString& key, long& port, wxString& why, long lowest)
{
    // Read as the text it is: a number the store cannot take as an int would stand for the default, and a
    // port cut down to 16 bits for another port, with nothing said.
    const wxString text = GetValue(key).Strip(wxString::both);
    long value = 0;
    if (text.ToLong(&value) && value >= lowest && value <= 65535)
    {
        port = value;
        return true;
    }
    why = wxString::Format("%s=%s in qdsettings.ini is not a port from %ld to 65535", key.AfterLast('/'),
                           text, lowest);
    return false;
}

double QDPreferences::GetValueDouble(const wxString& key, const wxVariant& fallback)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    wxString text;
    double value = 0;
    if (s_store->stored(key, text))
    {
        if (text.Strip(wxString::both).ToCDouble(&value))
            return value;
        if (!Store::isSecret(key))
            s_store->tellNoNumber(key, text, "a number");
    }
    if (!fallback.IsNull())
    {
        double converted = 0;
        if (fallback.Convert(&converted))
            return converted;
        return leadingDouble(fallback.MakeString());
    }
    return leadingDouble(GetDefaultValue(key));
}

void QDPreferences::SetValue(const wxString& key, const wxVariant& value)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    if (Store::isSecret(key))
    {
        const wxString secret = textOf(value);
        // Apply hands every control over again: the same password is no newer one, and a store the keyring
        // is still asked about stays the one the settings will point to.
        if (s_store->m_secretKnown && secret == s_store->m_secret)
            return;
        // While the keyring is still asked for the kept password, the dialog showed an empty field: handing
        // that back is no clearing, and must not erase what the keyring holds.
        if (!s_store->m_secretKnown && s_store->m_secretLoading && secret.empty())
            return;
        s_store->m_secret = secret;
        s_store->m_secretKnown = true;
        s_store->m_secretDirty = true;
        ++s_store->m_secretVersion;
        return;
    }
    wxFileConfig& config = s_store->config();
    wxString before;
    const wxString text = textOf(value);
    // A value handed back as it was shown keeps the bytes it was read from.
    config.Write(key, config.Read(key, &before) ? SettingsText::keptUnlessChanged(before, text) : text);
}

bool QDPreferences::Save()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    wxFileConfig& config = s_store->config();
    if (s_store->m_unreadable)
    {
        Logger::log(0, "QDPreferences::Save() refused: " + s_store->m_filename + " could not be read");
        return false;
    }
    wxString secret;
    const bool keeper = s_store->keeperNeeded();
    if (!keeper)
        s_store->m_secretRefused = false;
    if (s_store->storedSecret(secret) && s_store->m_secretDirty)
    {
        // This one goes where the store puts it: the file's copy is an older password's, if any.
        s_store->m_secretInFile = false;
        if (secret.empty())
        {
            // A cleared password must not live on where it was kept; the settings no longer point to it.
            if (keeper)
                s_store->eraseLater();
            else if (!s_store->protector().erase(PROXY_PASS_KEY))
                Logger::log(0,
                            "QDPreferences::Save() a copy of the cleared proxy password may be left behind");
            s_store->m_secretRefused = false;
            config.Write(PROXY_PASS_KEY, wxString());
        }
        else if (keeper)
        {
            // The keyring may ask the user first (a password for a new keyring, an unlock): the settings
            // keep pointing where an earlier one was kept until it has taken this one.
            if (s_store->m_storingVersion != s_store->m_secretVersion)
                s_store->storeLater(secret);
        }
        else if (!s_store->protector().store(PROXY_PASS_KEY, secret))
        {
            // The rest is saved and the password never written in the clear: it stays known until the
            // program ends, and the settings keep pointing where an earlier one was kept.
            s_store->m_secretRefused = true;
            s_store->m_refusal = s_store->protector().refusal();
            logSecretNotKept(s_store->m_refusal);
        }
        else
            config.Write(PROXY_PASS_KEY, wxString(PROTECTED_MARKER));
    }
    if (!s_store->writeFile())
        return false;
    if (secret.empty() || !keeper)
        s_store->m_secretDirty = s_store->m_secretRefused;
    return true;
}

void QDPreferences::SetSecretListener(SecretListener listener)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    s_store->m_listener = std::move(listener);
}

bool QDPreferences::KeyringAsked()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    return s_store->m_keeperJobs > 0;
}

bool QDPreferences::SecretStorePending()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    return s_store->m_storingVersion != 0;
}

bool QDPreferences::SecretAwaited()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    return s_store->m_secretLoading && !s_store->m_secretKnown;
}

bool QDPreferences::KnownSecret(wxString& secret)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    if (!s_store->m_secretKnown)
        return false;
    secret = s_store->m_secret;
    return true;
}

bool QDPreferences::SecretRefused()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    return s_store->m_secretRefused;
}

wxString QDPreferences::SecretRefusal()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    return s_store->m_secretRefused ? s_store->m_refusal : wxString();
}

wxString QDPreferences::OwnerOnlyFileWhere()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    SecretProtector* file = s_store->protector().ownerOnlyFile();
    return file ? file->whereKept() : wxString();
}

bool QDPreferences::KeepSecretInOwnerOnlyFile()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    SecretProtector* file = s_store->protector().ownerOnlyFile();
    wxString secret;
    if (!file || !s_store->m_secretRefused || !s_store->storedSecret(secret))
        return false;
    if (!file->store(PROXY_PASS_KEY, secret))
    {
        Logger::log(0, "QDPreferences: the proxy password cannot be kept in the owner-only file either");
        return false;
    }
    // Read back from there at the next start, as long as the keyring refuses it.
    s_store->m_secretDirty = false;
    s_store->m_secretRefused = false;
    s_store->m_secretInFile = true;
    s_store->config().Write(PROXY_PASS_KEY, wxString(PROTECTED_MARKER));
    if (!Save())
        return false;
    // The status bar and the log tell where it is kept now, as for a secret the store kept itself.
    s_store->tell(SecretNews::Stored);
    return true;
}

wxString QDPreferences::SecretKeptWhere()
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    SecretProtector* file = s_store->protector().ownerOnlyFile();
    if (s_store->m_secretInFile && file)
        return file->whereKept();
    // Refused and not put in the file: the program alone holds it.
    if (s_store->m_secretRefused)
        return "kept only until the program ends";
    return s_store->protector().whereKept();
}

void QDPreferences::SetDialogOpener(DialogOpener opener)
{
    std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
    s_store->m_opener = std::move(opener);
}

void QDPreferences::OpenDialog(const wxString& panel, const wxString& page)
{
    DialogOpener opener;
    {
        std::lock_guard<std::recursive_mutex> lock(s_store->m_mutex);
        opener = s_store->m_opener;
    }
    if (!opener || !opener(panel, page))
        Logger::log(0, "wxTheApp->GetTopWindow() is NULL!");
}

QDPreferences::Scope::Scope(std::unique_ptr<SecretProtector> protector)
    : InstanceScope(s_store, std::move(protector))
{
}

QDPreferences::Scope::~Scope() = default;
