/*
 * Gates hand-operated test commands behind a link and engine-speed check that runs again for each
 * switch-on or pulse. Each output switched on leaves its off command in a map, and stopping,
 * losing the link or destroying the guard drains that map. Off commands pass no interlock, so they
 * go out even when a new switch-on would be refused.
 */
#include "dialogs/outputs/OutputTestGuard.h"

#include "common/Logger.h"

const wxString OutputTestGuard::ENGINE_STOPPED_QUESTION =
    "Testing switches ECU outputs by hand.\nIs the engine stopped?";

OutputTestGuard::OutputTestGuard(CommandRequestBase* request, EngineState state, Confirm confirm)
    : m_request(request), m_state(std::move(state)), m_confirm(std::move(confirm))
{
}

OutputTestGuard::~OutputTestGuard()
{
    // The request object must outlive the guard, since this may still send through it.
    switchOffAll();
}

OutputTestGuard::Refusal OutputTestGuard::interlock() const
{
    if (!m_request || !m_state.connected || !m_state.connected())
        return Refusal::NotConnected;
    const double rpm = m_state.rpm ? m_state.rpm() : -1.0;
    // A missing rpm source gives -1, so an unknown speed refuses just as a turning engine does.
    if (rpm != 0.0)
        return Refusal::EngineRunning;
    return Refusal::None;
}

OutputTestGuard::Refusal OutputTestGuard::start()
{
    const Refusal r = interlock();
    if (r != Refusal::None)
        return r;
    // A repeated start while testing skips the question but not the interlocks.
    if (!m_testing && (!m_confirm || !m_confirm(ENGINE_STOPPED_QUESTION)))
        return Refusal::NotConfirmed;
    // The engine may have started while the question was open.
    const Refusal again = interlock();
    if (again != Refusal::None)
        return again;
    m_testing = true;
    return Refusal::None;
}

void OutputTestGuard::stop()
{
    switchOffAll();
    m_testing = false;
}

OutputTestGuard::Refusal OutputTestGuard::switchOn(int key, const wxString& onCommand,
                                                   const wxString& offCommand)
{
    if (!m_testing)
        return Refusal::TestingOff;
    const Refusal r = interlock();
    if (r != Refusal::None)
        return r;
    send(onCommand);
    // Switching the same key on again replaces its off command, so one key holds one entry.
    m_active[key] = offCommand;
    return Refusal::None;
}

OutputTestGuard::Refusal OutputTestGuard::pulse(const wxString& command)
{
    if (!m_testing)
        return Refusal::TestingOff;
    const Refusal r = interlock();
    if (r == Refusal::None)
        send(command);
    return r;
}

bool OutputTestGuard::switchOff(int key)
{
    auto found = m_active.find(key);
    if (found == m_active.end())
        return false;
    // Copied because the erase destroys the stored text. Erasing before sending means a repeated
    // call finds nothing, and the loop in switchOffAll comes to an end.
    const wxString off = found->second;
    m_active.erase(found);
    send(off);
    return true;
}

void OutputTestGuard::switchOffAll()
{
    while (!m_active.empty())
        switchOff(m_active.begin()->first);
}

void OutputTestGuard::linkLost()
{
    if (!m_active.empty())
        Logger::log(LOG_WARNING, wxString::Format("Output test: link lost with %d output(s) on; switching "
                                                  "them off",
                                                  static_cast<int>(m_active.size())));
    stop();
}

void OutputTestGuard::send(const wxString& text)
{
    if (m_request)
        m_request->request(std::make_unique<StringCommand>(text, 0, false));
}

wxString OutputTestGuard::describe(Refusal refusal)
{
    switch (refusal)
    {
    case Refusal::None:
        return wxString();
    case Refusal::NotConnected:
        return "Outputs can only be tested while the ECU is connected.";
    case Refusal::EngineRunning:
        return "Outputs cannot be tested while the engine is running.";
    case Refusal::NotConfirmed:
        return "Testing mode stays off.";
    case Refusal::TestingOff:
        return "Switch testing mode on first.";
    }
    return wxString();
}

wxString OutputTestGuard::outputChannelCommand(int savedCode, bool on)
{
    // Saved code 0x23 gives "Manmdha3bye" for on and "Manmdh23bye" for off; a saved 0xA3 gives the
    // reverse.
    unsigned int byte = static_cast<unsigned int>(savedCode) & 0xFF;
    if (on)
        byte ^= 0x80;
    return wxString::Format("Manmdh%02xbye", byte);
}

wxString OutputTestGuard::ignitionCommand(int row)
{
    // Row 0 gives 00, row 1 gives 07 and row 7 gives 01. The added 8 keeps the result positive for
    // rows above 8.
    return wxString::Format("Manmdn%02Xbye", static_cast<unsigned int>(((8 - row) % 8 + 8) % 8));
}

wxString OutputTestGuard::injectorGroupCommand(int group, bool on)
{
    // Group 2 sends digit a (2 + 8) for on and 2 for off; larger numbers wrap into 0 to 7.
    const unsigned int g = static_cast<unsigned int>(group) & 7;
    return on ? wxString::Format("Manmdh%x0bye", g + 8)
              : wxString::Format("Manmdh%d0bye", static_cast<int>(g));
}
