#include "firstwindows/KeyringNotice.h"

#include "config/ErrorPresenter.h"
#include "firstwindows/QDPreferencesDialog.h"

#include <wx/frame.h>

// Short enough for the status bar's first field; the message log has the longer line.
const char* const KeyringNotice::ASKED_TO_KEEP = "Keyring asked to keep the password";
const char* const KeyringNotice::ASKED_FOR = "Keyring asked for the password";
const char* const KeyringNotice::KEPT = "Password kept in the keyring";
const char* const KeyringNotice::KEPT_IN_FILE = "Password kept in the secrets file";
const char* const KeyringNotice::REFUSED = "Keyring refused the password";
const char* const KeyringNotice::NOT_KEPT = "Password not kept";
const char* const KeyringNotice::NOT_GIVEN = "Keyring gave no password";

KeyringNotice::KeyringNotice(wxFrame* frame, int field) : m_frame(frame), m_field(field)
{
    // Told on the keeper's thread: the news crosses to the GUI thread as a queued call.
    QDPreferences::SetSecretListener([this](QDPreferences::SecretNews news) {
        {
            std::lock_guard<std::mutex> lock(m_newsLock);
            m_news.push_back(news);
        }
        CallAfter([this] { TellNow(); });
    });
}

void KeyringNotice::TellNow()
{
    std::deque<QDPreferences::SecretNews> news;
    {
        std::lock_guard<std::mutex> lock(m_newsLock);
        news.swap(m_news);
    }
    for (QDPreferences::SecretNews n : news)
        told(n);
}

KeyringNotice::~KeyringNotice()
{
    QDPreferences::SetSecretListener(nullptr);
    // Calls already queued go with this handler.
    DeletePendingEvents();
}

void KeyringNotice::show(const wxString& text)
{
    if (m_frame && m_frame->GetStatusBar())
        m_frame->SetStatusText(text, m_field);
    m_shown = text;
}

void KeyringNotice::told(QDPreferences::SecretNews news)
{
    using News = QDPreferences::SecretNews;
    switch (news)
    {
    case News::StoreAsked:
        show(ASKED_TO_KEEP);
        ErrorPresenter::get().userLog(0,
                                      "The desktop's keyring is asked to keep the proxy password; where it "
                                      "opens a window of its own, the password is kept once you answer it.");
        break;
    case News::LoadAsked:
        show(ASKED_FOR);
        break;
    case News::Stored: {
        // Where no keyring answers, the store keeps it in the owner-only file: the user is told that file.
        const wxString where = QDPreferences::SecretKeptWhere();
        show(where == QDPreferences::OwnerOnlyFileWhere() ? KEPT_IN_FILE : KEPT);
        ErrorPresenter::get().userLog(0, "The proxy password is " + where + ".");
        break;
    }
    case News::Loaded:
        // Nothing to tell once the password is there.
        if (m_frame && m_frame->GetStatusBar() && m_frame->GetStatusBar()->GetStatusText(m_field) == m_shown)
            show(wxString());
        break;
    case News::Unreadable:
        show(NOT_GIVEN);
        ErrorPresenter::get().userLog(2,
                                      "The desktop's keyring did not give the proxy password: the proxy is "
                                      "used without it.");
        break;
    case News::Refused:
        // Where no keyring runs, the secrets file refused it: the keyring is not named.
        show(QDPreferences::SecretRefusal().empty() ? REFUSED : NOT_KEPT);
        if (m_holding)
            m_refusalHeld = true;
        // A later save may have been asked meanwhile; only a refusal that still stands is asked about.
        else if (QDPreferences::SecretRefused())
            QDPreferencesDialog::AskWhereTheRefusedSecretGoes(m_frame);
        break;
    }
}

void KeyringNotice::HoldQuestions(bool hold)
{
    m_holding = hold;
    if (hold || !m_refusalHeld)
        return;
    m_refusalHeld = false;
    if (QDPreferences::SecretRefused())
        QDPreferencesDialog::AskWhereTheRefusedSecretGoes(m_frame);
}
