// The desktop's keyring: secrets held by the Secret Service (libsecret) on the user's session bus.
#pragma once
#include "config/SecretProtector.h"

#include <mutex>

class KeyringSecretProtector : public SecretProtector
{
public:
    KeyringSecretProtector();
    ~KeyringSecretProtector() override;
    KeyringSecretProtector(const KeyringSecretProtector&) = delete;
    KeyringSecretProtector& operator=(const KeyringSecretProtector&) = delete;

    /// Whether a Secret Service runs on the session bus, or the bus starts one on demand; asked once, at
    /// first use.
    bool available();

    bool store(const wxString& key, const wxString& secret) override;
    bool load(const wxString& key, wxString& secret) override;
    bool erase(const wxString& key) override;
    wxString whereKept() override;
    bool mayWaitForTheUser() const override { return true; }

    /// The address of the user's session bus as the environment announces it (DBUS_SESSION_BUS_ADDRESS,
    /// else the socket "$XDG_RUNTIME_DIR/bus"); empty when none does.
    static wxString sessionBusAddress();

private:
    struct Link;
    /// The first ask may come from the keeper's thread and the GUI thread at once.
    std::mutex m_askLock;
    bool m_asked = false;
    std::unique_ptr<Link> m_link;
};
