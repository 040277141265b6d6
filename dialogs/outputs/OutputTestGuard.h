// The interlocks of the panels' testing modes: test commands go out only while the ECU is connected and
// testing is on, testing starts only with the engine stopped, and every output switched on by hand is
// switched off again when testing ends, the panel goes away or the link is lost.
#pragma once
#include "data/QuorCommand.h"

#include <wx/string.h>

#include <functional>
#include <map>

class OutputTestGuard
{
public:
    /// What the guard needs to know of the engine and the link.
    struct EngineState
    {
        std::function<bool()> connected;
        /// Engine speed in rpm; a negative value means unknown and counts as running.
        std::function<double()> rpm;
    };
    /// Asks the user a yes/no question; true for yes.
    using Confirm = std::function<bool(const wxString& question)>;

    enum class Refusal
    {
        None,
        NotConnected,
        EngineRunning,
        NotConfirmed,
        TestingOff
    };

    /// The question asked before testing starts.
    static const wxString ENGINE_STOPPED_QUESTION;

    OutputTestGuard(CommandRequestBase* request, EngineState state, Confirm confirm);
    /// Switches off whatever is still on.
    ~OutputTestGuard();
    OutputTestGuard(const OutputTestGuard&) = delete;
    OutputTestGuard& operator=(const OutputTestGuard&) = delete;

    /// Turns testing on: refused unless connected, while the engine turns, or when the user does not
    /// confirm that the engine is stopped.
    Refusal start();
    /// Switches every output off and ends testing.
    void stop();
    bool isTesting() const { return m_testing; }

    /// Switches the output `key` on with `onCommand`; `offCommand` is remembered to switch it off. Refused
    /// (nothing sent) unless testing is on, the ECU connected and the engine stopped.
    Refusal switchOn(int key, const wxString& onCommand, const wxString& offCommand);
    /// Sends a command that switches nothing on for good (the ignition panel's single spark), under the same
    /// interlocks as switchOn.
    Refusal pulse(const wxString& command);
    /// Switches the output off when it is on; true when a command went out.
    bool switchOff(int key);
    /// Sends the off command of every output that is on.
    void switchOffAll();
    /// The link went away: everything on is switched off (the commands queue for the link) and testing ends.
    void linkLost();
    bool isOn(int key) const { return m_active.count(key) != 0; }
    size_t activeCount() const { return m_active.size(); }

    static wxString describe(Refusal refusal);

    /// The output channels panel's command for a row's saved code: bit 7 (the inversion) flipped while the
    /// output is switched on, as saved when off.
    static wxString outputChannelCommand(int savedCode, bool on);
    /// The ignition panel's pulse for a row: the row's h[2] index (8 - row) mod 8.
    static wxString ignitionCommand(int row);
    /// The injector panels' command for a group (0-7): bit 3 set switches it on.
    static wxString injectorGroupCommand(int group, bool on);

private:
    Refusal interlock() const;
    void send(const wxString& text);

    CommandRequestBase* m_request;
    EngineState m_state;
    Confirm m_confirm;
    bool m_testing = false;
    std::map<int, wxString> m_active;
};
