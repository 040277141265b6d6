// The program-wide store of user preferences ("qdsettings.ini") with their defaults from
// "preferences.xml". Safe to read from worker threads; a test swaps in a scoped store with Scope.
#pragma once

#include "common/Containers.h"
#include "common/InstanceScope.h"
#include "config/SecretProtector.h"

#include <wx/variant.h>

#include <functional>
#include <memory>

class wxFileConfig;
class wxXmlNode;

class QDPreferences
{
public:
    QDPreferences() = delete;

    /// The stored text, else the fallback's text form, else the default from "preferences.xml". The proxy
    /// password kept in the desktop's keyring is read by a thread of the store's own: another thread waits
    /// for it, the GUI thread never does and reads no password until it is known (SecretNews::Loaded).
    static wxString GetValue(const wxString& key, const wxVariant& fallback = wxNullVariant);
    /// The stored value when it is a whole decimal int (blanks around allowed), else the fallback/default.
    static long GetValueLong(const wxString& key, const wxVariant& fallback = wxNullVariant);
    static double GetValueDouble(const wxString& key, const wxVariant& fallback = wxNullVariant);
    /// A network port setting as the settings give it (the default when none is stored): true with the
    /// port when it is a whole number from `lowest` to 65535; false otherwise, with `why` naming the
    /// setting and its value ("multicast_port=70000 in qdsettings.ini is not a port from 1 to 65535").
    static bool GetPort(const wxString& key, long& port, wxString& why, long lowest = 1);
    /// Stores the value's text form in memory ("1"/"0" for flags); Save writes it.
    static void SetValue(const wxString& key, const wxVariant& value);
    /// Writes the whole store to "qdsettings.ini"; false (old file kept) when that failed.
    static bool Save();
    /// Asks the main window to open the preferences dialog at a panel and page.
    static void OpenDialog(const wxString& panel, const wxString& page);

    static wxString GetPreferencesDescFile();
    static wxString GetDefaultValue(const wxString& key);
    /// Parses the defaults now; "preferences.xml" is read once per store, even when it is missing.
    static void ParseDescFileDefault();

    /// The key of the one secret preference, kept by the SecretProtector.
    static const char* const PROXY_PASS_KEY;
    /// What "qdsettings.ini" holds in place of a protected secret.
    static const char* const PROTECTED_MARKER;
    /// Where the secret preference is kept, as the user is told ("kept in the desktop's keyring").
    static wxString SecretKeptWhere();
    /// Whether the last Save found the keyring refusing the proxy password (locked, or without a default
    /// collection): the other preferences were saved, the password is known only until the program ends.
    /// Where the keyring may have to ask the user, Save only starts the store: the answer comes later, as
    /// SecretNews::Stored or SecretNews::Refused.
    static bool SecretRefused();
    /// Why the proxy password was refused where its store says (the secrets file cannot be read or written,
    /// where no keyring runs); empty where the keyring refused it.
    static wxString SecretRefusal();
    /// Where the owner-only file would keep it ("kept in …, readable only by you"); empty without one.
    static wxString OwnerOnlyFileWhere();
    /// After a refusal, keeps the password in the owner-only file and saves; false when it could not.
    static bool KeepSecretInOwnerOnlyFile();

    /// What the store does with the proxy password where its keeper may have to wait for the user (the
    /// desktop's keyring asks for a password of its own): told to the listener on the keeper's thread.
    enum class SecretNews
    {
        StoreAsked, ///< the keyring is asked to keep the password; the settings keep their line until it did
        Stored,     ///< it keeps it now
        Refused,    ///< it did not take it: see SecretRefused
        LoadAsked,  ///< the keyring is asked for the password; until it answers, the GUI thread reads none
        Loaded,     ///< the password is known
        Unreadable  ///< the keyring did not give it
    };
    using SecretListener = std::function<void(SecretNews)>;
    /// Installed by the main window; no call reaches the old listener once this returns.
    static void SetSecretListener(SecretListener listener);
    /// Whether the keyring is being asked about the proxy password now (a store, read or clearing).
    static bool KeyringAsked();
    /// Whether a proxy password the user saved still waits for the keyring to keep it (its own window may
    /// be open): until it has, the settings point to the password kept before, the one a start reads.
    static bool SecretStorePending();
    /// Whether the keyring is being asked for the kept proxy password and has not answered yet.
    static bool SecretAwaited();
    /// The proxy password when the store knows it, without asking the keyring; false while it does not.
    static bool KnownSecret(wxString& secret);

    /// Installed by the main window: posts the open-dialog command; false when there is no window.
    using DialogOpener = std::function<bool(const wxString& panel, const wxString& page)>;
    static void SetDialogOpener(DialogOpener opener);

    /// Replaces the process-wide store for its lifetime: a fresh store that loads on first use, with
    /// its own secret backend (the desktop's keyring, else the default file, when null).
    class Scope : public InstanceScope<class Store>
    {
    public:
        explicit Scope(std::unique_ptr<SecretProtector> protector = nullptr);
        ~Scope();
    };

    static bool ParseUnknownNode(wxXmlNode* node, const wxString& panel, StringHash& defaults);
    static bool ParseSettingNode(wxXmlNode* node, const wxString& panel, StringHash& defaults);
};
