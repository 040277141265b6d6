// Keeps user secrets (the proxy password) out of the plain settings files. The default backend holds
// them in a file of mode 0600 in the user's XDG configuration folder.
#pragma once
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
};

class FileSecretProtector : public SecretProtector
{
public:
    /// The secrets file in `folder`; an empty folder means "$XDG_CONFIG_HOME/QuorDesk" (or
    /// "$HOME/.config/QuorDesk" when the variable is unset or not absolute).
    explicit FileSecretProtector(const wxString& folder = wxEmptyString);

    bool store(const wxString& key, const wxString& secret) override;
    bool load(const wxString& key, wxString& secret) override;

    const wxString& fileName() const { return m_file; }
    static wxString defaultFolder();

private:
    wxString m_folder;
    wxString m_file;
};
