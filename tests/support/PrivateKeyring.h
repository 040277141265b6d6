// A session bus of a test's own (dbus-daemon with a configuration that starts no service by itself) and,
// when asked, the desktop's Secret Service on it: gnome-keyring-daemon with a fresh keyring, unlocked.
// Both end with the object, or with the test program if it dies; nothing of the user's session bus or
// keyring is touched. glib keeps one session bus connection per process for as long as libsecret holds
// it, so the tests of one program share one keyring (`shared()`) and point the session bus at it; a test
// with a bus of its own first lets the process's connection go (libsecret lets go of it through the default
// main context, which a program without a window loop has to run itself).
#pragma once

#include "tests/support/TempDir.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class PrivateKeyring
{
public:
    enum Service
    {
        NoService,       ///< the bus runs, no Secret Service is on it
        UnlockedKeyring, ///< gnome-keyring-daemon holds the bus's Secret Service name
        /// gnome-keyring-daemon runs, but no login keyring was ever made: the default collection is missing,
        /// as on a desktop whose session never unlocked one (a bus of its own: see above)
        KeyringWithoutLogin,
        /// as KeyringWithoutLogin, but the keyring asks the user for the new keyring's password, as a
        /// desktop's does: the test's prompter (tests/tools/KeyringPrompterMain.cpp) answers, in the order
        /// of `promptAnswers` ("password:<text>", "cancel"), once the test lets it
        KeyringThatAsks
    };

    /// Starts the bus (and the service) and waits, generously, until they answer; `ok()` tells whether
    /// they did and `failure()` why not.
    explicit PrivateKeyring(Service service, const std::vector<std::string>& promptAnswers = {});
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    /// Whether gnome-keyring-daemon and secret-tool are installed; without them only the bus can be had.
    static bool keyringInstalled();
    /// The test program's one unlocked keyring, started at the first call and ended with the program.
    static PrivateKeyring& shared();

    bool ok() const { return m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    /// The bus's address, for the program's keyring client.
    const std::string& address() const { return m_address; }

    /// Ends the Secret Service while the bus stays, as when the keyring daemon crashes; `ok()` is false
    /// until it is started again.
    void stopService();
    /// Starts it again over the same keyring; false (with `failure()`) when it does not answer.
    bool startService();

    /// Keeps the keyring's prompts unanswered, as a user who has not answered yet: their windows stay open
    /// (the prompter goes on answering the keyring on the bus, as a desktop's does, and only its answers
    /// wait); `answerPrompts` lets it answer them.
    void holdPrompts();
    void answerPrompts();

    /// Holds the keyring's prompts from its making to `answer()` (or its end), as a user who has not
    /// answered yet. Should the program wait for the keyring after all, the prompts are answered after a
    /// generous bound so that the test ends and tells: `answeredByTheBound()`.
    class HeldPrompts
    {
    public:
        explicit HeldPrompts(PrivateKeyring& keyring, std::chrono::seconds bound = std::chrono::seconds(60));
        ~HeldPrompts();
        HeldPrompts(const HeldPrompts&) = delete;
        HeldPrompts& operator=(const HeldPrompts&) = delete;
        void answer();
        bool answeredByTheBound() const { return m_byTheBound; }

    private:
        PrivateKeyring& m_keyring;
        std::mutex m_lock;
        std::condition_variable m_wake;
        bool m_answered = false;
        std::atomic<bool> m_byTheBound{false};
        std::thread m_bound;
    };

    /// Locks the keyring's default collection, as a desktop does after a while or at the screen lock: the
    /// next read makes the keyring ask for its password. False when the keyring refused.
    bool lockDefault() const;

    /// What the keyring daemon and the prompter wrote, for a failure's message.
    std::string log() const;
    /// How many of the prompter's answers the daemon could not read so far: now and then (about one new
    /// keyring in 250) its key exchange with the prompter makes a key that it then calls invalid ("Cannot
    /// import an invalid key"), and that prompt fails as if dismissed. A test that needs an answer to arrive
    /// gives the prompter spare ones, one for each window that may be asked again, and answers again when
    /// one was lost.
    int answersLost() const;

    /// What secret-tool (another client of the service) finds under the attributes, e.g.
    /// {"application", "quordesk", "key", "/web/proxy_pass"}; false when it finds nothing.
    bool lookUp(const std::vector<std::string>& attributes, std::string& secret) const;
    /// Removes every item under the attributes, with secret-tool.
    void clear(const std::vector<std::string>& attributes) const;

private:
    bool nameOwned(const std::string& name) const;
    void tellPrompter(char command);

    TempDir m_dir;
    pid_t m_bus = -1;
    pid_t m_keyring = -1;
    pid_t m_prompter = -1;
    int m_prompterInput = -1;
    std::string m_prompterName;
    bool m_login = true;
    std::string m_address;
    std::string m_failure;
};
