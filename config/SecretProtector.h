// Keeps user secrets (the proxy password) out of the plain settings files: in the desktop's keyring (the
// Secret Service) where one runs, else in a file of mode 0600 in the user's XDG configuration folder.
#pragma once
#include <atomic>
#include <memory>
#include <wx/string.h>

class SecretProtector
{
public:
    virtual ~SecretProtector() = default;
    /// Stores the secret under the key; false when it could not be kept safely.
    virtual bool store(const wxString& key, const wxString& secret) = 0;
    /// The secret of the key; false when none is stored or it cannot be read.
    virtual bool load(const wxString& key, wxString& secret) = 0;
    /// Forgets the key's secret; false when a copy may still be kept.
    virtual bool erase(const wxString& key) = 0;
    /// Where the secrets are kept, as the user is told: "kept in …".
    virtual wxString whereKept() = 0;
    /// The file readable only by the user that may take a secret the keyring refused, at the user's word;
    /// null where there is none besides this store.
    virtual SecretProtector* ownerOnlyFile() { return nullptr; }
    /// Why the last store did not keep the secret, as the user is told ("the secrets file … cannot be
    /// read …"); empty when the store has no reason of its own to give (a keyring that refused it).
    virtual wxString refusal() { return wxString(); }
    /// Whether a call may wait for the user (a keyring that asks for a password of its own): such a store
    /// is called on a thread of its own, never on the GUI thread.
    virtual bool mayWaitForTheUser() const { return false; }
};

class FileSecretProtector : public SecretProtector
{
public:
    /// The secrets file in `folder`; an empty folder means "$XDG_CONFIG_HOME/QuorDesk" (or
    /// "$HOME/.config/QuorDesk" when the variable is unset or not absolute).
    explicit FileSecretProtector(const wxString& folder = wxEmptyString);

    bool store(const wxString& key, const wxString& secret) override;
    bool load(const wxString& key, wxString& secret) override;
    /// Removes the key's lines; the file goes once it holds nothing but blank lines.
    bool erase(const wxString& key) override;
    wxString whereKept() override;
    wxString refusal() override { return m_refusal; }

    const wxString& fileName() const { return m_file; }
    static wxString defaultFolder();

private:
    wxString m_folder;
    wxString m_file;
    wxString m_refusal;
};

class KeyringSecretProtector;

/// The program's own choice: the keyring when a Secret Service answers, the file only where none does. A
/// secret still in the file while the keyring answers is moved into the keyring and removed from the file.
class DesktopSecretProtector : public SecretProtector
{
public:
    /// The keyring of the user's session and the default secrets file.
    DesktopSecretProtector();
    DesktopSecretProtector(std::unique_ptr<KeyringSecretProtector> keyring,
                           std::unique_ptr<FileSecretProtector> file);
    ~DesktopSecretProtector() override;

    bool store(const wxString& key, const wxString& secret) override;
    bool load(const wxString& key, wxString& secret) override;
    bool erase(const wxString& key) override;
    wxString whereKept() override;
    /// The file's reason where no keyring answers; a keyring that refused gives none.
    wxString refusal() override { return m_refusal; }
    SecretProtector* ownerOnlyFile() override { return m_file.get(); }
    bool mayWaitForTheUser() const override { return true; }

private:
    /// Moves the file's copy of the key into the keyring; the file keeps it when the keyring refused.
    void moveIntoKeyring(const wxString& key);

    std::unique_ptr<KeyringSecretProtector> m_keyring;
    std::unique_ptr<FileSecretProtector> m_file;
    wxString m_refusal;
    /// The last load or store was served by the file while a keyring answers (the keyring refused it):
    /// the file is where the secret is, not the keyring.
    std::atomic<bool> m_fileServes{false};
};
