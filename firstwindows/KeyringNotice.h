// Tells in a status bar field of the main window while the desktop's keyring is asked about the proxy
// password and what it answered; a password it refused gets the question where it goes instead.
#pragma once

#include "config/QDPreferences.h"

#include <wx/event.h>

#include <deque>
#include <mutex>

class wxFrame;

class KeyringNotice : public wxEvtHandler
{
public:
    static const char* const ASKED_TO_KEEP;
    static const char* const ASKED_FOR;
    static const char* const KEPT;
    /// Kept in the owner-only secrets file, where no keyring answers.
    static const char* const KEPT_IN_FILE;
    static const char* const REFUSED;
    static const char* const NOT_KEPT;
    static const char* const NOT_GIVEN;

    /// Listens to the preference store for as long as it lives.
    explicit KeyringNotice(wxFrame* frame, int field = 0);
    ~KeyringNotice() override;
    KeyringNotice(const KeyringNotice&) = delete;
    KeyringNotice& operator=(const KeyringNotice&) = delete;

    /// While held (a question of the exit's about the keyring is open), a refusal is told in the field
    /// and asked about only once let go, instead of in a box under that question.
    void HoldQuestions(bool hold);
    /// Tells the news the store gave so far now, not at the next turn of the event loop (the window goes).
    void TellNow();

private:
    void told(QDPreferences::SecretNews news);
    void show(const wxString& text);

    wxFrame* m_frame;
    int m_field;
    /// What this notice last put in the field, so that it clears only its own text.
    wxString m_shown;
    bool m_holding = false;
    bool m_refusalHeld = false;
    /// The news of the keeper's thread, told on the GUI thread in order. The store's lock is held while
    /// one is added; this one is taken after it, never the other way round.
    std::mutex m_newsLock;
    std::deque<QDPreferences::SecretNews> m_news;
};
