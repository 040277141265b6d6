// A proxy password saved in Preferences > Network of the started program while the desktop's keyring asks
// the user (a keyring of the test's own that asks for a new keyring's password; the test holds its window
// unanswered), then File > Exit: the exit tells that the keyring has not stored the password, waits for it
// in a window of its own when asked to (bounded) and goes once the keyring has answered, or goes without it
// at the user's word. The next start, with a store of its own, reads the password the keyring stored, or the
// one kept before.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "common/ui/Helper.h"
#include "config/QDPreferences.h"
#include "firstwindows/KeyringNotice.h"
#include "firstwindows/QDPreferencesDialog.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EnvScope.h"
#include "tests/support/PrivateKeyring.h"

#include <gtest/gtest.h>

#include <wx/listbook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <deque>
#include <memory>
#include <thread>

namespace {

using mainframetest::MainFrameStart;
using mainframetest::whenModal;

const char* const kOldProxyPass = "old-Pass";
const char* const kNewProxyPass = "new-Pass";
const std::vector<std::string> kProxyPassItem{"application", "quordesk", "key", "/web/proxy_pass"};

class KeyringAtExit : public MainFrameStart
{
protected:
    KeyringAtExit()
    {
        // The exit's question about the keyring answered by the label of the button the user takes, in
        // turn; any other box is one the test did not ask for.
        m_previousBox = MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                                    const MsgDlgExtraButtonsObjArray& buttons) {
            bool keyringQuestion = false;
            for (size_t i = 0; i < buttons.GetCount(); ++i)
                keyringQuestion = keyringQuestion || buttons[i].GetLabel() == "Wait for the keyring";
            if (!keyringQuestion)
                return m_previousBox(text, caption, style, buttons);
            questions.push_back(text);
            const wxString answer = answers.empty() ? wxString("Cancel") : answers.front();
            if (!answers.empty())
                answers.pop_front();
            for (size_t i = 0; i < buttons.GetCount(); ++i)
                if (buttons[i].GetLabel() == answer)
                    return static_cast<int>(buttons[i].GetButtonId());
            ADD_FAILURE() << "the keyring's exit question has no button " << answer;
            return static_cast<int>(wxCANCEL);
        });
        m_previousWait = MainFrame::KeyringExitWaitMs();
    }
    ~KeyringAtExit() override
    {
        closeWindow();
        MyApp::SetMessageBox(m_previousBox);
        MainFrame::KeyringExitWaitMs() = m_previousWait;
    }

    /// The settings as an older release left them: the proxy password in the clear, the one a start reads
    /// until the keyring holds another.
    void writeOldSettings()
    {
        temp.write("config/qdsettings.ini",
                   std::string("[web]\nproxy_host=proxy.example\nproxy_pass=") + kOldProxyPass + "\n");
    }
    std::string ini() const { return TempDir::read(temp.file("config/qdsettings.ini")); }

    /// Preferences > Network, the proxy password typed and OK, as the user gives it.
    void saveProxyPassword(MainFrame* frame, const wxString& password)
    {
        bool saved = false;
        whenModal<QDPreferencesDialog>([&](QDPreferencesDialog& dialog) {
            wxListbook* book = dialog.GetListBook();
            for (size_t n = 0; book && n < book->GetPageCount(); ++n)
                if (book->GetPageText(n) == "Network")
                    book->SetSelection(n);
            auto* field = dynamic_cast<wxTextCtrl*>(dialog.FindItem(QDPreferences::PROXY_PASS_KEY));
            if (!field || !field->IsShownOnScreen())
            {
                ADD_FAILURE() << "the Network page shows no proxy password";
                dialog.EndModal(wxID_CANCEL);
                return;
            }
            field->ChangeValue(password);
            wxWindow* ok = dialog.FindWindow(QDPreferencesDialog::ID_OK);
            wxCommandEvent click(wxEVT_BUTTON, QDPreferencesDialog::ID_OK);
            click.SetEventObject(ok);
            ok->GetEventHandler()->ProcessEvent(click);
            saved = true;
        });
        wxCommandEvent open(wxEVT_MENU, idMenuPreferencesDlg);
        frame->ProcessWindowEvent(open);
        EXPECT_TRUE(saved) << "Preferences did not open";
    }

    /// File > Exit with `answers` to the keyring's question; whether the window went. While the exit waits,
    /// `whileWaiting` runs once the wait's window shows.
    bool exitAnswering(MainFrame* frame, std::deque<wxString> given, std::function<void()> whileWaiting = {})
    {
        answers = std::move(given);
        waitShown = false;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (top->IsShown() && top->GetLabel() == MainFrame::KEYRING_WAIT_TITLE && !waitShown)
                {
                    waitShown = true;
                    if (whileWaiting)
                        whileWaiting();
                }
        });
        watch.Start(20);
        frame->CallAfter([frame] {
            wxCommandEvent exit(wxEVT_MENU, MainFrame::ID_MENU_EXIT);
            frame->ProcessWindowEvent(exit);
        });
        const size_t before = questions.size();
        // The questions come from the exit's own call; the window goes after them, or stays.
        runEventLoopUntil([&] { return !wxTopLevelWindows.Find(frame) || answers.empty(); }, 60000);
        const bool gone = runEventLoopUntil([&] { return !wxTopLevelWindows.Find(frame); },
                                            questions.size() > before && answers.empty() ? 2000 : 60000);
        watch.Stop();
        return gone;
    }

    /// The proxy password as a worker of the started program (a web job) reads it: it waits for the keyring.
    static wxString workerReads()
    {
        wxString secret;
        std::thread([&] { secret = QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY); }).join();
        return secret;
    }

    std::vector<wxString> questions;
    std::deque<wxString> answers;
    bool waitShown = false;

private:
    MyApp::MessageBoxFn m_previousBox;
    int m_previousWait = 0;
};

} // namespace

TEST_F(KeyringAtExit, APasswordTheKeyringHasNotStoredIsWaitedForOrToldBeforeTheProgramGoes)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    struct Case
    {
        const char* name;
        const char* prompt;  ///< what the user answers in the keyring's window, once the test lets it
        bool answeredInWait; ///< the user answers it while the exit waits, else never before the program went
    };
    // In this order: a dismissed window leaves the keyring without a collection, so it asks again.
    const Case cases[] = {
        {"the keyring's window is never answered", "cancel", false},
        {"the keyring's window is answered while the exit waits", "password:keyring-pw", true}};
    // Spare answers for a password the daemon could not read (PrivateKeyring::answersLost).
    const int tries = 3;
    std::vector<std::string> prompts;
    for (const Case& c : cases)
        prompts.insert(prompts.end(), c.answeredInWait ? tries : 1, c.prompt);
    PrivateKeyring keyring(PrivateKeyring::KeyringThatAsks, prompts);
    ASSERT_TRUE(keyring.ok()) << keyring.failure();
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
    EnvScope noRuntime("XDG_RUNTIME_DIR");
    EnvScope ownerOnly("XDG_CONFIG_HOME", temp.file("xdg"));
    std::vector<wxString> refusals;
    struct Questions
    {
        explicit Questions(std::vector<wxString>& asked)
        {
            Helper::SetQuestion([&asked](wxWindow*, const wxString& text, const wxString&) {
                asked.push_back(text);
                return false;
            });
        }
        ~Questions() { Helper::SetQuestion(nullptr); }
    } refusalQuestions(refusals);
    ASSERT_FALSE(fillFirstRunRoot().empty());

    for (const Case& c : cases)
        for (int attempt = 1; attempt <= tries; ++attempt)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(attempt);
            writeOldSettings();
            questions.clear();
            refusals.clear();
            const int lost = keyring.answersLost();
            // The first start's store: the program's own is never destroyed, while a test's scope waits at
            // its end for the keyring's window, which the held prompts answer then at the latest.
            auto firstStore = std::make_unique<QDPreferences::Scope>();
            MainFrame* frame = start();
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(workerReads(), kOldProxyPass);
            // Held from the save that makes the keyring ask: the bound that ends a held window counts from
            // there, not through the program's start, which on a busy machine under the thread sanitizer can
            // take longer than the bound; the window was then dismissed by the bound, and the keyring refused
            // the password before the exit the row is about.
            auto held = std::make_unique<PrivateKeyring::HeldPrompts>(keyring);
            saveProxyPassword(frame, kNewProxyPass);
            auto status = [&] { return frame->GetStatusBar()->GetStatusText(0); };
            EXPECT_TRUE(runEventLoopUntil([&] { return status() == KeyringNotice::ASKED_TO_KEEP; }, 30000))
                << status();
            EXPECT_TRUE(QDPreferences::SecretStorePending());

            if (!c.answeredInWait)
            {
                // Cancel keeps the program; a wait of its bound ends in the question again, which names that
                // the keyring has still not stored it; then the user goes without it.
                EXPECT_FALSE(exitAnswering(frame, {"Cancel"})) << "Cancel closed the program";
                ASSERT_EQ(questions.size(), 1u);
                MainFrame::KeyringExitWaitMs() = 1500;
                EXPECT_TRUE(exitAnswering(frame, {"Wait for the keyring", "Exit without it"}));
                EXPECT_TRUE(waitShown) << "the exit did not show that it waits for the keyring";
                ASSERT_EQ(questions.size(), 3u);
                EXPECT_TRUE(questions[2].StartsWith("The desktop's keyring has still not stored the proxy "
                                                    "password you saved."))
                    << questions[2];
            }
            else
            {
                MainFrame::KeyringExitWaitMs() = 60000;
                EXPECT_TRUE(exitAnswering(frame, {"Wait for the keyring"}, [&] { held->answer(); }));
                EXPECT_TRUE(waitShown) << "the exit did not wait for the keyring";
                EXPECT_FALSE(held->answeredByTheBound())
                    << "the keyring's window was answered only by the bound";
                ASSERT_EQ(questions.size(), 1u);
            }
            ASSERT_FALSE(questions.empty());
            EXPECT_TRUE(
                questions[0].StartsWith("The desktop's keyring has not yet stored the proxy password "
                                        "you saved.\nIt stores it once its own window is answered.\nIf "
                                        "you exit now, the password is lost:\nthe next start uses the "
                                        "proxy password kept before."))
                << questions[0];
            closeWindow();
            // The program has gone: a window of the keyring's still open is dismissed (the keyring ends
            // its own after a while), and what the keyring still does cannot reach a program that went.
            held.reset();
            firstStore.reset();
            // A refusal is asked about before the program goes; one that came of an answer the daemon
            // could not read is tried again.
            if (c.answeredInWait && !refusals.empty() && keyring.answersLost() > lost && attempt < tries)
                continue;
            EXPECT_TRUE(refusals.empty()) << refusals[0] << keyring.log();
            const std::string saved = ini();
            EXPECT_EQ(saved.find(kNewProxyPass), std::string::npos) << saved;
            std::string kept;
            if (c.answeredInWait)
            {
                EXPECT_NE(saved.find(QDPreferences::PROTECTED_MARKER), std::string::npos) << saved;
                EXPECT_TRUE(keyring.lookUp(kProxyPassItem, kept)) << keyring.log();
                EXPECT_EQ(kept, kNewProxyPass);
            }
            else
            {
                EXPECT_NE(saved.find(std::string("proxy_pass=") + kOldProxyPass), std::string::npos) << saved;
                EXPECT_FALSE(keyring.lookUp(kProxyPassItem, kept)) << kept;
            }

            {
                // The next start, with a store of its own, as a new process has.
                QDPreferences::Scope nextStore;
                MainFrame* next = start();
                ASSERT_NE(next, nullptr);
                EXPECT_EQ(workerReads(), c.answeredInWait ? kNewProxyPass : kOldProxyPass);
                closeWindow();
            }
            break;
        }
}
