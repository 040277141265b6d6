// The Secret Service through libsecret. Every call is synchronous: a store or a read may wait for as long
// as the keyring's own prompt is open, so the preferences call them on a thread of their own. The glib
// types stay in this file.
#include "config/KeyringSecretProtector.h"
#include "common/Logger.h"
#include "common/TextChars.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <libsecret/secret.h>

#include <sys/stat.h>

namespace {
const char* const SERVICE_NAME = "org.freedesktop.secrets";
// The questions to the bus itself; a hung bus must not hold the program for long.
const int BUS_TIMEOUT_MS = 10000;

// Items of this program carry the application's name and the preference key, so another program's items
// with the same key are never read or cleared.
const SecretSchema* schema()
{
    static const SecretSchema s = {"org.quordesk.QuorDesk.Secret",
                                   SECRET_SCHEMA_NONE,
                                   {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

class Attributes
{
public:
    explicit Attributes(const wxString& key)
        : m_table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free))
    {
        g_hash_table_insert(m_table, g_strdup("application"), g_strdup("quordesk"));
        g_hash_table_insert(m_table, g_strdup("key"), g_strdup(key.utf8_str()));
    }
    ~Attributes() { g_hash_table_unref(m_table); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GHashTable* get() const { return m_table; }

private:
    GHashTable* m_table;
};

void logError(const wxString& what, GError*& error)
{
    Logger::log(0, "KeyringSecretProtector: " + what +
                       (error ? ": " + TextChars::fromUtf8(error->message) : ""));
    g_clear_error(&error);
}

// One bool answer of the bus daemon to a question about the service's name.
bool askBus(GDBusConnection* bus, const char* method, GVariant* args, GVariant** reply)
{
    GError* error = nullptr;
    *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", method, args, nullptr,
                                         G_DBUS_CALL_FLAGS_NONE, BUS_TIMEOUT_MS, nullptr, &error);
    if (!*reply)
    {
        logError(wxString("the bus did not answer ") + method, error);
        return false;
    }
    return true;
}

// Running now, or started by the bus on the first call (as a desktop session's keyring usually is).
bool serviceOffered(GDBusConnection* bus)
{
    GVariant* reply = nullptr;
    if (!askBus(bus, "NameHasOwner", g_variant_new("(s)", SERVICE_NAME), &reply))
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    if (owned)
        return true;
    if (!askBus(bus, "ListActivatableNames", nullptr, &reply))
        return false;
    bool activatable = false;
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* name = nullptr;
    while (g_variant_iter_next(names, "&s", &name))
        activatable = activatable || g_strcmp0(name, SERVICE_NAME) == 0;
    g_variant_iter_free(names);
    g_variant_unref(reply);
    return activatable;
}
} // namespace

struct KeyringSecretProtector::Link
{
    SecretService* service = nullptr;

    ~Link()
    {
        if (service)
            g_object_unref(service);
    }
};

KeyringSecretProtector::KeyringSecretProtector() = default;

KeyringSecretProtector::~KeyringSecretProtector() = default;

wxString KeyringSecretProtector::sessionBusAddress()
{
    wxString address;
    if (wxGetEnv("DBUS_SESSION_BUS_ADDRESS", &address) && !address.empty())
        return address;
    // The per-user bus of a systemd session announces itself only by its socket.
    wxString runtime;
    struct stat st;
    if (wxGetEnv("XDG_RUNTIME_DIR", &runtime) && wxIsAbsolutePath(runtime) &&
        stat((runtime + "/bus").fn_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        return "unix:path=" + runtime + "/bus";
    return wxString();
}

bool KeyringSecretProtector::available()
{
    std::lock_guard<std::mutex> lock(m_askLock);
    if (m_asked)
        return m_link != nullptr;
    m_asked = true;
    const wxString address = sessionBusAddress();
    if (address.empty())
    {
        // Without an announced bus glib would try to launch one of its own.
        Logger::log(1, "KeyringSecretProtector: no session bus, so no keyring");
        return false;
    }
    GError* error = nullptr;
    // Asked on a connection of its own, so that a bus without a keyring costs no activation time-out.
    GDBusConnection* probe = g_dbus_connection_new_for_address_sync(
        address.utf8_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!probe)
    {
        logError("cannot reach the session bus " + address, error);
        return false;
    }
    const bool offered = serviceOffered(probe);
    g_dbus_connection_close_sync(probe, nullptr, nullptr);
    g_object_unref(probe);
    if (!offered)
    {
        Logger::log(1, "KeyringSecretProtector: no Secret Service on the session bus");
        return false;
    }
    auto link = std::make_unique<Link>();
    link->service =
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!link->service)
    {
        logError("the Secret Service did not open a session", error);
        return false;
    }
    // The program goes on without a keyring when the session bus ends; glib would end the process.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(link->service)), FALSE);
    m_link = std::move(link);
    return true;
}

bool KeyringSecretProtector::store(const wxString& key, const wxString& secret)
{
    if (!available())
        return false;
    const wxScopedCharBuffer utf8 = secret.utf8_str();
    SecretValue* value = secret_value_new(utf8.data(), gssize(utf8.length()), "text/plain");
    Attributes attributes(key);
    GError* error = nullptr;
    const wxString label = "QuorDesk " + key;
    const gboolean stored =
        secret_service_store_sync(m_link->service, schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                  label.utf8_str(), value, nullptr, &error);
    secret_value_unref(value);
    if (!stored)
    {
        logError("cannot store " + key, error);
        return false;
    }
    return true;
}

bool KeyringSecretProtector::load(const wxString& key, wxString& secret)
{
    if (!available())
        return false;
    Attributes attributes(key);
    GError* error = nullptr;
    SecretValue* value =
        secret_service_lookup_sync(m_link->service, schema(), attributes.get(), nullptr, &error);
    if (!value)
    {
        if (error)
            logError("cannot read " + key, error);
        return false;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    const wxString text = TextChars::fromUtf8(bytes, length);
    const bool readable = length == 0 || !text.empty();
    secret_value_unref(value);
    if (!readable)
    {
        Logger::log(0, "KeyringSecretProtector: the keyring's " + key + " is no UTF-8 text");
        return false;
    }
    secret = text;
    return true;
}

bool KeyringSecretProtector::erase(const wxString& key)
{
    if (!available())
        return false;
    Attributes attributes(key);
    GError* error = nullptr;
    // False without an error: there was nothing to clear.
    secret_service_clear_sync(m_link->service, schema(), attributes.get(), nullptr, &error);
    if (error)
    {
        logError("cannot clear " + key, error);
        return false;
    }
    return true;
}

wxString KeyringSecretProtector::whereKept()
{
    return "kept in the desktop's keyring";
}
