/*
 * Holds the idle speed by nudging the idle air controller's position when realtime data arrives.
 * refresh() feeds the speed into a ring of four samples, forms an integral and a differential
 * term, and sends the present position less a small whole step through commandRequest(); the
 * fraction left over waits in m_carry for the next update. Start() and Stop() pair the viewer's
 * registration with that of its symbols, and m_symbolsRegistered keeps the symbol calls balanced.
 */
#include "wizards/setup/IACControl.h"

#include "common/Logger.h"
#include "data/QuorCommand.h"

#include <cmath>

void IACHistory::add(int rpm, int ms)
{
    m_values[m_write] = rpm;
    m_times[m_write] = ms;
    m_write = getNextIdx(m_write);
    ++m_count;
}

// After an add, m_write is at the oldest of the four samples, so the one after it lies two
// intervals behind the newest: 950 at 100 ms and 1000 at 300 ms give 1000 * 50 / 200 = 250.
int IACHistory::getDelta() const
{
    if (m_count <= 3)
        return 0;
    const int newest = getPrevIdx(m_write);
    const int reference = getNextIdx(m_write);
    if (m_times[newest] == m_times[reference])
        return 0;
    return static_cast<int>(std::trunc(1000.0 * (m_values[newest] - m_values[reference]) /
                                       double(m_times[newest] - m_times[reference])));
}

IACControl::IACControl(RTDataMgrBase* manager, CommandRequestBase* channel, bool start) : m_channel(channel)
{
    m_mgr = manager;
    if (manager)
    {
        manager->requireChanged();
        if (start)
        {
            manager->RegisterViewer(this);
            require();
        }
    }
    Logger::log(LOG_MESSAGE, "IACControl() ctor END");
}

IACControl::~IACControl()
{
    unregisterSymbols();
    if (m_mgr && m_registered)
        m_mgr->UnRegisterViewer(this);
    onUnRegisterviewer();
}

void IACControl::Start()
{
    if (!m_mgr)
        return;
    m_mgr->RegisterViewer(this);
    require();
}

void IACControl::Stop()
{
    if (!m_mgr)
        return;
    m_mgr->UnRegisterViewer(this);
    unregisterSymbols();
    onUnRegisterviewer();
}

void IACControl::require()
{
    if (!m_mgr || m_symbolsRegistered)
        return;
    for (const wxString& name : m_required)
        m_mgr->registerSymbol(name);
    // The pressure decides whether a too fast engine may be slowed: without it in the table the loop
    // could only ever raise the position.
    m_mgr->registerSymbol(m_mapName);
    m_symbolsRegistered = true;
}

void IACControl::unregisterSymbols()
{
    if (!m_mgr || !m_symbolsRegistered)
        return;
    for (const wxString& name : m_required)
        m_mgr->unregisterSymbol(name);
    m_mgr->unregisterSymbol(m_mapName);
    m_symbolsRegistered = false;
}

void IACControl::commandRequest(int position)
{
    // The cast turns a negative position into a huge number, so one comparison covers both ends.
    if (static_cast<unsigned>(position) > 255 || !m_channel)
        return;
    m_channel->request(
        std::make_unique<StringCommand>(wxString::Format("Manmdi%02Xmbye", position), 0, false));
}

void IACControl::refresh(DoubleHash* values)
{
    for (const wxString& name : m_required)
        if (values->find(name) == values->end())
        {
            Logger::log(LOG_MESSAGE, "symbol not found: " + name);
            return;
        }
    const double speed = (*values)[m_rpmName];
    const double throttle = (*values)[m_throttleName];
    auto map = values->find(m_mapName);
    const double pressure = map == values->end() ? 0.0 : map->second;
    const double iac = (*values)[m_iacName];

    const int rpm = static_cast<int>(std::trunc(speed));
    // Added before the checks below, so the rate is current once the engine comes back to idle.
    m_history.Add(rpm);
    if (rpm < 300)
    {
        Logger::log(LOG_MESSAGE, "IACControl::refresh() no rpm");
        return;
    }
    if (throttle > 1.0)
    {
        Logger::log(LOG_MESSAGE, "IACControl::refresh() not ide mode");
        return;
    }
    int error = rpm - m_targetRpm;
    int rate = m_history.getDelta();
    if (error > 0)
    {
        if (pressure < 33.0)
            return;
        error >>= 1;
    }
    const double iTerm = error * m_integral;
    if (rate > 0)
        rate >>= 1;
    const double dTerm = rate * m_differential;
    const double sum = iTerm + dTerm + m_carry;
    // At a steady 850 rpm with target 1000 and no carry, the sum is -150 * 0.01 = -1.5: the step
    // is -1, -0.5 is carried, and position 40 becomes 41.
    int step = static_cast<int>(std::trunc(sum));
    m_carry = sum - step;
    Logger::log(LOG_MESSAGE,
                wxString::Format("IACControl::refresh() diff:%i, drpm/dt:%i, i:%.2f d:%.2f r:%.4f", error,
                                 rate, iTerm, dTerm, m_carry));
    // Clamped after the carry is taken, so the part cut off is dropped rather than saved up.
    if (step < -2)
        step = -2;
    else if (step >= 2)
        step = 1;
    if (step == 0)
        return;
    const int position = static_cast<int>(std::trunc(iac)) - step;
    // Position 0 would end the lock instead of moving the controller.
    if (position == 0)
        return;
    Logger::log(LOG_MESSAGE, wxString::Format("IACControl::refresh()IAC: %i", position));
    commandRequest(position);
}
