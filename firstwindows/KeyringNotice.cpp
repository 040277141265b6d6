#include "firstwindows/KeyringNotice.h"

#include "firstwindows/QDPreferencesDialog.h"

#include <wx/frame.h>

const char* const KeyringNotice::ASKED_TO_KEEP =
    "Asking the desktop's keyring to keep the proxy password; answer its window";
const char* const KeyringNotice::ASKED_FOR = "Asking the desktop's keyring for the proxy password";
const char* const KeyringNotice::KEPT = "The proxy password is kept in the desktop's keyring";
const char* const KeyringNotice::REFUSED = "The desktop's keyring refused the proxy password";
const char* const KeyringNotice::NOT_GIVEN = "The desktop's keyring did not give the proxy password";

KeyringNotice::KeyringNotice(wxFrame* frame, int field) : m_frame(frame), m_field(field)
{
    // Told on the keeper's thread: the news crosses to the GUI thread as a queued call.
    QDPreferences::SetSecretListener(
        [this](QDPreferences::SecretNews news) { CallAfter([this, news] { told(news); }); });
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
        break;
    case News::LoadAsked:
        show(ASKED_FOR);
        break;
    case News::Stored:
        show(KEPT);
        break;
    case News::Loaded:
        // Nothing to tell once the password is there.
        if (m_frame && m_frame->GetStatusBar() && m_frame->GetStatusBar()->GetStatusText(m_field) == m_shown)
            show(wxString());
        break;
    case News::Unreadable:
        show(NOT_GIVEN);
        break;
    case News::Refused:
        show(REFUSED);
        // A later save may have been asked meanwhile; only a refusal that still stands is asked about.
        if (QDPreferences::SecretRefused())
            QDPreferencesDialog::AskWhereTheRefusedSecretGoes(m_frame);
        break;
    }
}
