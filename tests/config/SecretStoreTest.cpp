// Where the proxy password is kept: in the desktop's keyring (a real gnome-keyring on a session bus of the
// test's own, read back with secret-tool) where a Secret Service runs, in the owner-only file where none
// does, and moved from an older installation's file into the keyring once one runs.
#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "config/KeyringSecretProtector.h"
#include "config/QDPreferences.h"
#include "config/SettingsText.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EnvScope.h"
#include "tests/support/PrivateKeyring.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace {
const std::vector<std::string> PROXY_PASS_ITEM{"application", "quordesk", "key", "/web/proxy_pass"};

struct SecretsFixture
{
    wxString folder() const { return folders.temp().file("xdg/QuorDesk"); }
    wxString secretsFile() const { return folder() + "/secrets"; }
    std::string ini() const { return TempDir::read(folders.config("qdsettings.ini")); }
    /// The program's own choice of store, over the session bus and the fixture's secrets file.
    std::unique_ptr<SecretProtector> desktop() const
    {
        return std::make_unique<DesktopSecretProtector>(std::make_unique<KeyringSecretProtector>(),
                                                        std::make_unique<FileSecretProtector>(folder()));
    }
    bool fileHolds(const wxString& key, wxString& secret) const
    {
        return FileSecretProtector(folder()).load(key, secret);
    }
    /// The proxy password as a worker (a web job) reads it: it waits for the keyring, as the GUI thread
    /// never does.
    static wxString workerReads()
    {
        wxString secret;
        std::thread([&] { secret = QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY); }).join();
        return secret;
    }
    /// Waits, generously, until the keyring has answered what the store asked.
    static bool keyringDone()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (QDPreferences::KeyringAsked() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !QDPreferences::KeyringAsked();
    }

    ConfigFolders folders;
};

/// Lets go of the session bus connection an earlier test's keyring left: glib keeps one per process while
/// anything holds it, and the keyring's link lets go of it only through the default main context, which
/// nothing else runs in this program. Without it a test would reach the bus of the test before it.
void releaseEarlierBuses()
{
    while (g_main_context_iteration(nullptr, FALSE))
    {
    }
}

// The shared keyring on the session bus, holding none of this program's items.
#define REQUIRE_KEYRING(keyring)                                                                             \
    if (!PrivateKeyring::keyringInstalled())                                                                 \
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";    \
    releaseEarlierBuses();                                                                                   \
    PrivateKeyring& keyring = PrivateKeyring::shared();                                                      \
    ASSERT_TRUE(keyring.ok() || keyring.startService()) << keyring.failure();                                \
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));                  \
    keyring.clear({"application", "quordesk"})
} // namespace

TEST(DesktopSecrets, TheProxyPasswordLivesInTheKeyringWhereAServiceRuns)
{
    REQUIRE_KEYRING(keyring);
    SecretsFixture f;
    const wxString password = wxString::FromUTF8("s3cr$t p\xC3\xA4ss=\n");
    {
        QDPreferences::Scope store(f.desktop());
        QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, password);
        ASSERT_TRUE(QDPreferences::Save());
        EXPECT_EQ(QDPreferences::SecretKeptWhere(), "kept in the desktop's keyring");
    }
    EXPECT_NE(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << f.ini();
    EXPECT_EQ(f.ini().find("s3cr"), std::string::npos) << f.ini();
    EXPECT_FALSE(wxFileName::FileExists(f.secretsFile()));
    std::string held;
    ASSERT_TRUE(keyring.lookUp(PROXY_PASS_ITEM, held));
    EXPECT_EQ(held, std::string(password.utf8_str()));

    {
        // A later run, with a connection of its own, reads it back from the keyring alone.
        QDPreferences::Scope store(f.desktop());
        EXPECT_EQ(f.workerReads(), password);
        EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), password);
        // Cleared by the user, it is gone from the keyring too.
        QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString());
        ASSERT_TRUE(QDPreferences::Save());
    }
    EXPECT_FALSE(keyring.lookUp(PROXY_PASS_ITEM, held)) << held;
    EXPECT_EQ(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << f.ini();
    QDPreferences::Scope store(f.desktop());
    EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "");
}

TEST(DesktopSecrets, AnOlderInstallationsSecretsFileMovesIntoTheKeyring)
{
    REQUIRE_KEYRING(keyring);
    struct Case
    {
        const char* name;
        bool otherSecret; ///< a line the move must leave in the file
    };
    for (const Case& c : {Case{"the password alone", false}, Case{"beside another secret", true}})
    {
        SCOPED_TRACE(c.name);
        SecretsFixture f;
        FileSecretProtector file(f.folder());
        ASSERT_TRUE(file.store(QDPreferences::PROXY_PASS_KEY, "from-the-file"));
        if (c.otherSecret)
            ASSERT_TRUE(file.store("/other/secret", "stays"));
        f.folders.temp().write("config/qdsettings.ini", "[web]\nproxy_pass=<protected>\nproxy_host=h\n");

        QDPreferences::Scope store(f.desktop());
        EXPECT_EQ(f.workerReads(), "from-the-file");
        std::string held;
        ASSERT_TRUE(keyring.lookUp(PROXY_PASS_ITEM, held));
        EXPECT_EQ(held, "from-the-file");
        wxString left;
        EXPECT_FALSE(f.fileHolds(QDPreferences::PROXY_PASS_KEY, left)) << left;
        EXPECT_EQ(wxFileName::FileExists(f.secretsFile()), c.otherSecret);
        EXPECT_EQ(f.fileHolds("/other/secret", left), c.otherSecret);
        EXPECT_EQ(QDPreferences::SecretKeptWhere(), "kept in the desktop's keyring");
    }
}

TEST(DesktopSecrets, WithoutASecretServiceTheOwnerOnlyFileHoldsIt)
{
    PrivateKeyring bareBus(PrivateKeyring::NoService);
    ASSERT_TRUE(bareBus.ok()) << bareBus.failure();
    TempDir nowhere;
    struct Case
    {
        const char* name;
        std::string address; ///< the session bus announced; empty: none
    };
    const Case cases[] = {
        {"no session bus announced", ""},
        {"a bus that cannot be reached", "unix:path=" + std::string(nowhere.file("no-bus").utf8_str())},
        {"a bus on which no Secret Service runs", bareBus.address()},
    };
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS");
    EnvScope noRuntime("XDG_RUNTIME_DIR");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.address.empty())
            sessionBus.set(wxString::FromUTF8(c.address));
        SecretsFixture f;
        {
            QDPreferences::Scope store(f.desktop());
            QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString("file-kept"));
            ASSERT_TRUE(QDPreferences::Save());
            EXPECT_EQ(QDPreferences::SecretKeptWhere(),
                      "kept in " + f.secretsFile() + ", readable only by you");
        }
        struct stat st;
        ASSERT_EQ(stat(f.secretsFile().fn_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(TempDir::read(f.secretsFile()).find("file-kept"), std::string::npos);
        EXPECT_EQ(f.ini().find("file-kept"), std::string::npos);
        QDPreferences::Scope store(f.desktop());
        EXPECT_EQ(f.workerReads(), "file-kept");
        // Cleared, the file goes with it.
        QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString());
        ASSERT_TRUE(QDPreferences::Save());
        ASSERT_TRUE(f.keyringDone());
        EXPECT_FALSE(wxFileName::FileExists(f.secretsFile()));
    }
}

TEST(DesktopSecrets, AKeyringThatStopsAnsweringKeepsEverythingWhereItWas)
{
    REQUIRE_KEYRING(keyring);
    SecretsFixture f;
    ASSERT_TRUE(FileSecretProtector(f.folder()).store(QDPreferences::PROXY_PASS_KEY, "from-the-file"));
    const std::string before = "[web]\nproxy_pass=<protected>\nproxy_host=h\n";
    f.folders.temp().write("config/qdsettings.ini", before);

    QDPreferences::Scope store(f.desktop());
    ASSERT_EQ(QDPreferences::SecretKeptWhere(), "kept in the desktop's keyring");
    keyring.stopService();
    // The move into the keyring fails: the file's copy stays and still serves.
    EXPECT_EQ(f.workerReads(), "from-the-file");
    wxString left;
    ASSERT_TRUE(f.fileHolds(QDPreferences::PROXY_PASS_KEY, left));
    EXPECT_EQ(left, "from-the-file");
    // A new password is not written to the weaker file unasked: the refusal is told, the rest saved, and
    // the new password is known until the program ends.
    QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString("new-one"));
    EXPECT_TRUE(QDPreferences::Save());
    ASSERT_TRUE(f.keyringDone());
    EXPECT_TRUE(QDPreferences::SecretRefused());
    EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "new-one");
    EXPECT_EQ(f.ini(), before);
    ASSERT_TRUE(f.fileHolds(QDPreferences::PROXY_PASS_KEY, left));
    EXPECT_EQ(left, "from-the-file");
}

TEST(DesktopSecrets, AKeyringWithoutALoginCollectionRefusesThePasswordAndTheRestIsSavedWithoutIt)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    releaseEarlierBuses();
    PrivateKeyring keyring(PrivateKeyring::KeyringWithoutLogin);
    ASSERT_TRUE(keyring.ok()) << keyring.failure();
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
    SecretsFixture f;
    {
        QDPreferences::Scope store(f.desktop());
        ASSERT_EQ(QDPreferences::SecretKeptWhere(), "kept in the desktop's keyring");
        QDPreferences::SetValue("/web/proxy_host", wxString("proxy.example"));
        QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString("typed-pass"));
        EXPECT_TRUE(QDPreferences::Save());
        ASSERT_TRUE(f.keyringDone());
        EXPECT_TRUE(QDPreferences::SecretRefused());
        EXPECT_NE(f.ini().find("proxy_host=proxy.example"), std::string::npos) << f.ini();
        EXPECT_EQ(f.ini().find("typed-pass"), std::string::npos) << f.ini();
        EXPECT_EQ(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << f.ini();
        EXPECT_FALSE(wxFileName::FileExists(f.secretsFile()));
        // Known until the program ends.
        EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "typed-pass");
        EXPECT_EQ(QDPreferences::OwnerOnlyFileWhere(),
                  "kept in " + f.secretsFile() + ", readable only by you");

        // At the user's word it goes to the owner-only file instead.
        ASSERT_TRUE(QDPreferences::KeepSecretInOwnerOnlyFile());
        EXPECT_FALSE(QDPreferences::SecretRefused());
        EXPECT_NE(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << f.ini();
        EXPECT_EQ(f.ini().find("typed-pass"), std::string::npos) << f.ini();
        wxString held;
        ASSERT_TRUE(f.fileHolds(QDPreferences::PROXY_PASS_KEY, held));
        EXPECT_EQ(held, "typed-pass");
        struct stat st;
        ASSERT_EQ(stat(f.secretsFile().fn_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The next run reads it from there while the keyring still refuses it.
    QDPreferences::Scope store(f.desktop());
    EXPECT_EQ(f.workerReads(), "typed-pass");
    EXPECT_EQ(QDPreferences::GetValue("/web/proxy_host"), "proxy.example");
}

// A desktop whose keyring has no login collection asks the user for a new keyring's password before it
// keeps anything. Until the user answers, nobody who saves or reads the preferences is held: the save
// returns, the GUI thread reads on; the answer is told when it comes, and the password is never kept in the
// clear meanwhile.
TEST(DesktopSecrets, AKeyringThatAsksTheUserHoldsNoSaveWhileItWaits)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    using News = QDPreferences::SecretNews;
    struct Case
    {
        const char* name;
        const char* answer; ///< the user's answer to the keyring's prompt
        News told;
    };
    // In this order: a dismissed prompt leaves the keyring without a collection, so it asks again.
    const Case cases[] = {{"the user dismisses the keyring's window", "cancel", News::Refused},
                          {"the user gives the keyring a password", "password:keyring-pw", News::Stored}};
    // Spare answers for a password the daemon could not read (PrivateKeyring::answersLost).
    const int tries = 3;
    std::vector<std::string> answers;
    for (const Case& c : cases)
        answers.insert(answers.end(), c.told == News::Stored ? tries : 1, c.answer);
    releaseEarlierBuses();
    PrivateKeyring keyring(PrivateKeyring::KeyringThatAsks, answers);
    ASSERT_TRUE(keyring.ok()) << keyring.failure();
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
    for (const Case& c : cases)
        for (int attempt = 1; attempt <= tries; ++attempt)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(attempt);
            const int lost = keyring.answersLost();
            PrivateKeyring::HeldPrompts prompts(keyring);
            SecretsFixture f;
            {
                QDPreferences::Scope store(f.desktop());
                std::mutex newsLock;
                std::vector<News> news;
                QDPreferences::SetSecretListener([&](News n) {
                    std::lock_guard<std::mutex> held(newsLock);
                    news.push_back(n);
                });
                QDPreferences::SetValue("/web/proxy_host", wxString("proxy.example"));
                QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString("typed-pass"));
                EXPECT_TRUE(QDPreferences::Save());
                EXPECT_FALSE(prompts.answeredByTheBound()) << "the save waited for the keyring's prompt";
                EXPECT_TRUE(QDPreferences::KeyringAsked());
                // The rest is saved at once; the password is nowhere yet but in memory.
                EXPECT_NE(f.ini().find("proxy_host=proxy.example"), std::string::npos) << f.ini();
                EXPECT_EQ(f.ini().find("typed-pass"), std::string::npos) << f.ini();
                EXPECT_EQ(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << f.ini();
                EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "typed-pass");
                {
                    std::lock_guard<std::mutex> held(newsLock);
                    EXPECT_EQ(news, std::vector<News>{News::StoreAsked});
                }
                prompts.answer();
                ASSERT_TRUE(f.keyringDone());
                if (c.told == News::Stored && QDPreferences::SecretRefused() &&
                    keyring.answersLost() > lost && attempt < tries)
                {
                    QDPreferences::SetSecretListener(nullptr);
                    continue;
                }
                {
                    std::lock_guard<std::mutex> held(newsLock);
                    EXPECT_EQ(news, (std::vector<News>{News::StoreAsked, c.told})) << keyring.log();
                }
                EXPECT_EQ(QDPreferences::SecretRefused(), c.told == News::Refused);
                EXPECT_EQ(f.ini().find(QDPreferences::PROTECTED_MARKER) != std::string::npos,
                          c.told == News::Stored)
                    << f.ini();
                EXPECT_EQ(f.ini().find("typed-pass"), std::string::npos) << f.ini();
                EXPECT_FALSE(wxFileName::FileExists(f.secretsFile()));
                std::string held;
                EXPECT_EQ(keyring.lookUp(PROXY_PASS_ITEM, held), c.told == News::Stored);
                if (c.told == News::Stored)
                    EXPECT_EQ(held, "typed-pass");
                QDPreferences::SetSecretListener(nullptr);
            }
            break;
        }
}

// A keyring that asks makes a new keyring of the one answer its window takes (a password, rated as it is
// typed, never a second question whether to store the passwords unencrypted); the answer after it is the
// next window's, here the unlock's once the keyring is locked. The keyring tests count their spare answers
// on it, one for each window. An answer the daemon could not read (PrivateKeyring::answersLost) spoils the
// count, so a fresh keyring is asked again.
TEST(DesktopSecrets, ANewKeyringTakesOneAnswerAndTheNextAnswerIsTheNextWindows)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    const int tries = 3;
    for (int attempt = 1; attempt <= tries; ++attempt)
    {
        SCOPED_TRACE(attempt);
        releaseEarlierBuses();
        PrivateKeyring keyring(PrivateKeyring::KeyringThatAsks,
                               {"password:keyring-pw", "password:keyring-pw"});
        ASSERT_TRUE(keyring.ok()) << keyring.failure();
        EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
        KeyringSecretProtector protector;
        const bool stored = protector.store(QDPreferences::PROXY_PASS_KEY, "typed-pass");
        std::string kept;
        const bool held = stored && keyring.lookUp(PROXY_PASS_ITEM, kept);
        const bool locked = held && keyring.lockDefault();
        wxString read;
        const bool loaded = locked && protector.load(QDPreferences::PROXY_PASS_KEY, read);
        if (!loaded && keyring.answersLost() > 0 && attempt < tries)
            continue;
        EXPECT_TRUE(stored) << keyring.log();
        EXPECT_TRUE(held) << keyring.log();
        EXPECT_EQ(kept, "typed-pass");
        EXPECT_TRUE(locked) << keyring.log();
        EXPECT_TRUE(loaded) << "the keyring's unlock found no answer left: " << keyring.log();
        EXPECT_EQ(read, "typed-pass");
        break;
    }
}

// A keyring that is locked asks the user for its password when the program reads the proxy password (at
// start-up, or when the proxy is used). The GUI thread does not wait for that answer: it reads no password
// until the keyring gave it; a worker that needs it waits, and both have it once the user answered.
TEST(DesktopSecrets, AKeyringThatAsksTheUserHoldsNoGuiReadWhileItWaits)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    using News = QDPreferences::SecretNews;
    // The new keyring's password, then the same to unlock it, with spare answers for one the daemon could
    // not read (PrivateKeyring::answersLost).
    const int tries = 3;
    releaseEarlierBuses();
    PrivateKeyring keyring(PrivateKeyring::KeyringThatAsks,
                           std::vector<std::string>(2 * tries, "password:keyring-pw"));
    ASSERT_TRUE(keyring.ok()) << keyring.failure();
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
    SecretsFixture f;
    {
        QDPreferences::Scope store(f.desktop());
        QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString("typed-pass"));
        for (int attempt = 1; attempt <= tries; ++attempt)
        {
            const int lost = keyring.answersLost();
            ASSERT_TRUE(QDPreferences::Save());
            ASSERT_TRUE(f.keyringDone());
            if (!QDPreferences::SecretRefused() || keyring.answersLost() == lost)
                break;
        }
        ASSERT_NE(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos)
            << f.ini() << keyring.log();
    }
    ASSERT_TRUE(keyring.lockDefault());
    const int lost = keyring.answersLost();
    PrivateKeyring::HeldPrompts prompts(keyring);

    // The next run.
    QDPreferences::Scope store(f.desktop());
    std::mutex newsLock;
    std::vector<News> news;
    QDPreferences::SetSecretListener([&](News n) {
        std::lock_guard<std::mutex> held(newsLock);
        news.push_back(n);
    });
    EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "");
    EXPECT_FALSE(prompts.answeredByTheBound()) << "the GUI thread waited for the keyring's prompt";
    EXPECT_TRUE(QDPreferences::KeyringAsked());
    // OK in the preferences meanwhile hands back the empty field the dialog showed: that erases nothing.
    QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString());
    EXPECT_TRUE(QDPreferences::Save());
    wxString workerRead;
    std::thread worker([&] { workerRead = QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY); });
    prompts.answer();
    worker.join();
    // An answer the daemon could not read: the next reader asks the keyring again.
    const bool answerLost = workerRead.empty() && keyring.answersLost() > lost;
    for (int attempt = 2; attempt <= tries && workerRead.empty() && keyring.answersLost() > lost; ++attempt)
        workerRead = f.workerReads();
    EXPECT_EQ(workerRead, "typed-pass") << keyring.log();
    ASSERT_TRUE(f.keyringDone());
    EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "typed-pass");
    if (!answerLost)
    {
        std::lock_guard<std::mutex> held(newsLock);
        EXPECT_EQ(news, (std::vector<News>{News::LoadAsked, News::Loaded}));
    }
    std::string kept;
    EXPECT_TRUE(keyring.lookUp(PROXY_PASS_ITEM, kept));
    EXPECT_EQ(kept, "typed-pass");
    EXPECT_NE(f.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << f.ini();
    QDPreferences::SetSecretListener(nullptr);
}

// A secrets file holding a byte that is no UTF-8 (a hand edit) changes only its own line: the other secrets
// are read, and a store writes every line back byte for byte. The whole file was unreadable: the proxy
// password could be neither read nor stored.
TEST(FileSecrets, ALineWithBytesThatAreNoUtf8ChangesOnlyItself)
{
    for (const std::string bad : {"\xFF", "\xF4\x90\x80\x80", "\xED\xA0\x80"})
    {
        SCOPED_TRACE(testing::PrintToString(bad));
        TempDir dir;
        // "p\u00e4ss" in hex, as the store writes it.
        const std::string before = "/web/proxy_pass=70c3a47373\nother" + bad + "=41\n";
        dir.write("QuorDesk/secrets", before);
        FileSecretProtector secrets(dir.file("QuorDesk"));
        wxString secret;
        ASSERT_TRUE(secrets.load("/web/proxy_pass", secret));
        EXPECT_EQ(secret, wxString::FromUTF8("p\xC3\xA4ss"));
        ASSERT_TRUE(secrets.store("/web/x", "y"));
        EXPECT_EQ(TempDir::read(dir.file("QuorDesk/secrets")),
                  "/web/proxy_pass=70c3a47373\nother" + bad + "=41\n/web/x=79\n");
    }
}

// Every line of the secrets file the store does not understand (a secret whose bytes are no UTF-8, a secret
// that is no hex, a line without "=") is written back byte for byte when another password is stored or
// erased, and the secret it names is not given out; a key that is no UTF-8 keeps its bytes and its secret.
// A secret the store could not decode was dropped at the next store.
TEST(FileSecrets, EveryLineNotUnderstoodIsWrittenBackAsItWas)
{
    struct Case
    {
        const char* name;
        std::string line; ///< the line not understood
        wxString key;     ///< the key it names
        const char* read; ///< what a load of the key gives; null: nothing
    };
    const Case cases[] = {
        {"a secret whose bytes are no UTF-8", "/web/bad=61ff62c3", "/web/bad", nullptr},
        {"a secret that is no hex", "/web/bad=zz41", "/web/bad", nullptr},
        {"a secret of an odd count of digits", "/web/bad=414", "/web/bad", nullptr},
        {"a secret with a blank amid its digits, ended by CR", "/web/bad=41 42\r", "/web/bad", nullptr},
        {"a key that is no UTF-8",
         "/web/b\xFF"
         "d=41",
         SettingsText::decode("/web/b\xFF"
                              "d"),
         "A"},
        {"a line without \"=\"", "zz-no-key", "zz-no-key", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // "p\u00e4ss" in hex, as the store writes it.
        const std::string kept = "/web/proxy_pass=70c3a47373\n";
        dir.write("QuorDesk/secrets", kept + c.line + "\n");
        FileSecretProtector secrets(dir.file("QuorDesk"));
        auto readsAsItShould = [&] {
            wxString secret;
            const bool read = secrets.load(c.key, secret);
            EXPECT_EQ(read, c.read != nullptr) << secret;
            if (read && c.read)
                EXPECT_EQ(secret, c.read);
        };
        readsAsItShould();
        ASSERT_TRUE(secrets.store("/web/x", "y"));
        EXPECT_EQ(TempDir::read(dir.file("QuorDesk/secrets")), kept + c.line + "\n/web/x=79\n");
        readsAsItShould();
        wxString secret;
        ASSERT_TRUE(secrets.load("/web/proxy_pass", secret));
        EXPECT_EQ(secret, wxString::FromUTF8("p\xC3\xA4ss"));
        // Erasing another secret keeps it too; a store under its key replaces it.
        ASSERT_TRUE(secrets.erase("/web/x"));
        EXPECT_EQ(TempDir::read(dir.file("QuorDesk/secrets")), kept + c.line + "\n");
        ASSERT_TRUE(secrets.store(c.key, "new"));
        ASSERT_TRUE(secrets.load(c.key, secret));
        EXPECT_EQ(secret, "new");
        EXPECT_EQ(TempDir::read(dir.file("QuorDesk/secrets")).find(c.line + "\n"), std::string::npos);
    }
}

// A secrets file over 64 KiB was never read: the proxy password was not stored, and the box blamed the
// desktop's keyring where none runs. It is written now, every line kept; a file too large to be a secrets
// file at all is left as it is, and the refusal names it.
TEST(FileSecrets, ALargeFileIsWrittenAndOneTooLargeIsRefusedNamingTheFile)
{
    TempDir dir;
    std::string large;
    for (int i = 0; large.size() < 70 * 1024; ++i)
        large += "/pad/" + std::to_string(i) + "=41424344\n";
    dir.write("QuorDesk/secrets", large);
    FileSecretProtector secrets(dir.file("QuorDesk"));
    ASSERT_TRUE(secrets.store(QDPreferences::PROXY_PASS_KEY, "p"));
    EXPECT_EQ(TempDir::read(dir.file("QuorDesk/secrets")), large + "/web/proxy_pass=70\n");
    wxString secret;
    ASSERT_TRUE(secrets.load(QDPreferences::PROXY_PASS_KEY, secret));
    EXPECT_EQ(secret, "p");
    EXPECT_TRUE(secrets.refusal().empty());

    const std::string tooLarge(AtomicFile::MAX_SETTINGS_BYTES + 1, '\n');
    dir.write("QuorDesk/secrets", tooLarge);
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_CONFIG, dir.path());
    {
        QDPreferences::Scope store(std::make_unique<FileSecretProtector>(dir.file("QuorDesk")));
        QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, "q");
        // The program log names what refused, as the user is told: no keyring runs here.
        Logger::initLog(dir.file("program.log"));
        EXPECT_TRUE(QDPreferences::Save()) << "the other preferences are saved";
        Logger::closeLog();
        EXPECT_TRUE(QDPreferences::SecretRefused());
        const wxString why = QDPreferences::SecretRefusal();
        EXPECT_NE(why.find(dir.file("QuorDesk/secrets")), wxString::npos) << why;
        EXPECT_EQ(why.Lower().find("keyring"), wxString::npos) << why;
        const wxString logged = wxString::FromUTF8(TempDir::read(dir.file("program.log")));
        EXPECT_NE(logged.find("the proxy password was not kept: " + why), wxString::npos) << logged;
        EXPECT_EQ(logged.Lower().find("keyring"), wxString::npos) << logged;
    }
    EXPECT_EQ(TempDir::read(dir.file("QuorDesk/secrets")), tooLarge);
}
