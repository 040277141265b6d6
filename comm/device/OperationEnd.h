// OperationEnd: how an operation over the link ends when it stops short, whatever the link did — its progress
// window gone, then exactly one box that names the command as its menu does, says why and what was kept —
// and the bound of its own that ends an operation the link has stopped telling anything.
#pragma once

#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>

class OperationEnd : public wxEvtHandler
{
public:
    /// How long an operation waits for the next word of the link (an answer, a step of progress, an end)
    /// before it ends itself: far above the slowest step of a slow ECU (a mode switch that tries every rate).
    static constexpr int SilenceBoundMs = 60000;
    /// Sets that bound for the whole process (tests shorten it); 0 or less restores SilenceBoundMs.
    static void setSilenceBound(int ms);
    static int silenceBound();

    /// "<command> was not finished: <why>; <kept>".
    static wxString text(const wxString& command, const wxString& why, const wxString& kept);
    /// Tells it once, without an operation object: a line of the user's log and one error box.
    static void tell(const wxString& command, const wxString& why, const wxString& kept);
    /// The link's end as the user reads it, with how far the operation got ("after 12 of 34 reads"); `done`
    /// and `total` left out when `total` is 0.
    static wxString linkLost(unsigned done = 0, unsigned total = 0, const wxString& steps = "reads");
    /// The reason told when the link had lost the ECU the operation was given for (and looked for one) as
    /// its next step was to go, `stepsWent` whether one of its steps went before: the link tells nothing of
    /// it, the operation's end does.
    static wxString linkLostBeforeItsStep(bool stepsWent);
    /// Whether `why` is one of linkLostBeforeItsStep's.
    static bool isLostBeforeItsStep(const wxString& why);
    /// The reason told when another ECU answers than the one the operation was given for.
    static wxString anotherEcuAnswers(const wxString& answers, const wxString& givenFor);

    /// `command` as its menu names it ("Dev > Save EEPROM cfg"). The bound starts with start().
    explicit OperationEnd(const wxString& command);
    ~OperationEnd() override;
    OperationEnd(const OperationEnd&) = delete;
    OperationEnd& operator=(const OperationEnd&) = delete;

    const wxString& command() const { return m_command; }
    /// What ending short does before the box: close the progress window (the box must take the keyboard)
    /// and give the link back.
    void onEnd(std::function<void()> close) { m_close = std::move(close); }
    /// Why the bound ends it, and what was kept then: asked when it passes. The words may end it themselves
    /// (notFinished), as an owner does that raises its box from a window of its own; nothing more is told.
    void whenSilent(std::function<void(wxString& why, wxString& kept)> words) { m_silent = std::move(words); }
    /// The bound runs from now: the operation has begun, or the link told it something.
    void heard();
    /// Ends the operation short, once: onEnd's closing, then the one box. False when it had ended already
    /// (nothing is told again).
    bool notFinished(const wxString& why, const wxString& kept);
    /// The operation ended otherwise (done, or told by the link itself): the bound stops, nothing is told.
    void finished();
    bool ended() const { return m_ended; }

private:
    void onSilence(wxTimerEvent& event);

    wxString m_command;
    std::function<void()> m_close;
    std::function<void(wxString&, wxString&)> m_silent;
    wxTimer m_bound;
    bool m_ended = false;
};
