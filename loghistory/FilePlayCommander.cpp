/*
 * Turns the replay controls into calls on one player and keeps the state that must outlive it.
 * Reset makes the player through the factory, so until then Play, Pause and Stop have none to act
 * on, while speed and repeat are remembered for the next one. The paused flag is kept here beside
 * the player's own running state, and both together decide whether Play resumes or starts afresh.
 * Slider events move the position, and a general event puts the controls back to their stopped
 * look.
 */
#include "loghistory/FilePlayCommander.h"

#include "loghistory/LogHistoryMgr.h"

#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"

wxIMPLEMENT_DYNAMIC_CLASS(FilePlayCommander, wxEvtHandler);

FilePlayCommander::FilePlayCommander()
{
    Bind(wxEVT_SLIDERPOS, &FilePlayCommander::OnSliderPos, this);
    Bind(wxEVT_GENERAL, &FilePlayCommander::OnGeneralEvent, this);
}

FilePlayCommander::FilePlayCommander(LogHistoryBase* history, wxEvtHandler* target, PlayerFactory factory)
    : m_history(history), m_target(target), m_factory(std::move(factory))
{
    Bind(wxEVT_SLIDERPOS, &FilePlayCommander::OnSliderPos, this);
    Bind(wxEVT_GENERAL, &FilePlayCommander::OnGeneralEvent, this);
    // The player reads the packets that a load or an empty is about to replace: it stops first.
    if (auto* mgr = dynamic_cast<LogHistoryMgr*>(history))
        mgr->setBeforeReplaceHook([this] { Stop(); });
}

// The hook goes first because it captures this object. The history is still used here, so it must
// outlive the commander.
FilePlayCommander::~FilePlayCommander()
{
    if (auto* mgr = dynamic_cast<LogHistoryMgr*>(m_history))
        mgr->setBeforeReplaceHook(nullptr);
    if (m_player && m_player->isRunning())
        m_player->stop();
    m_player.reset();
    m_tools.clear();
}

void FilePlayCommander::registerTool(const wxString& name, ReplayToolIF* tool)
{
    m_tools[name] = tool;
}

void FilePlayCommander::unregisterTool(ReplayToolIF* tool)
{
    for (auto& entry : m_tools)
        if (entry.second == tool)
        {
            // The entry stays with a null tool, so the pointer is no longer used while the name
            // remains known; enableNamed therefore tests the pointer as well as the name.
            entry.second = nullptr;
            return;
        }
}

bool FilePlayCommander::hasRecords() const
{
    return m_history && m_history->getHistoryCount(LOG_CLASS_REALTIME) != 0;
}

void FilePlayCommander::enableNamed(const wxString& name, bool enable, bool gated)
{
    // The gate holds back enabling only: a tool can be disabled whether or not there are records.
    if (gated && enable && !hasRecords())
        return;
    auto found = m_tools.find(name);
    if (found == m_tools.end())
        return;
    if (found->second)
        found->second->EnableTool(enable);
}

void FilePlayCommander::enablePlayTool(bool enable)
{
    if (enable && !hasRecords())
        return;
    if (m_tools.find("Play") == m_tools.end())
        return;
    enableNamed("Play", enable, true);
    enableRepeatTool(true);
}

void FilePlayCommander::enableStopTool(bool enable)
{
    enableNamed("Stop", enable, false);
}

void FilePlayCommander::enableSpeedTool(bool enable)
{
    enableNamed("PlaySpeed", enable, true);
}

void FilePlayCommander::enableRepeatTool(bool enable)
{
    enableNamed("Repeat", enable, true);
}

void FilePlayCommander::enableTools(bool enable)
{
    enablePlayTool(enable);
    enableStopTool(enable);
    enableSpeedTool(enable);
    // Repeat comes last because enablePlayTool switches it on whenever there are records, even
    // when Play is being disabled.
    enableRepeatTool(enable);
}

void FilePlayCommander::setStoppedBitmaps()
{
    auto found = m_tools.find("Play");
    if (found != m_tools.end() && found->second && found->second->IsPlayTool())
        found->second->SetStoppedLook();
    m_paused = false;
}

void FilePlayCommander::Reset()
{
    // The old player is stopped and destroyed before the factory makes the next, so two never
    // exist side by side.
    if (m_player)
    {
        if (m_player->isRunning())
            m_player->stop();
        m_player.reset();
    }
    setStoppedBitmaps();
    if (m_factory)
        m_player.reset(m_factory(this, m_history, m_target));
    // The tools keep showing the last speed and repeat: the new player follows them.
    if (m_player)
    {
        m_player->setSpeed(m_speed);
        m_player->setRepeat(m_repeat);
    }
    if (!hasRecords())
        enableTools(false);
    m_paused = false;
}

void FilePlayCommander::Play()
{
    if (m_player)
    {
        // A paused player still counts as running, so both tests are needed: resume goes on from
        // the pause, while a player that has ended is started again.
        if (m_paused && m_player->isRunning())
            m_player->resume();
        else
        {
            m_player->start(50);
            // A player begins each start with repeat off; the Repeat button's state is the one to follow.
            m_player->setRepeat(m_repeat);
        }
        m_paused = false;
    }
    enableStopTool(true);
}

void FilePlayCommander::Pause()
{
    if (m_player && !m_paused && m_player->isRunning())
    {
        m_player->pause();
        m_paused = true;
    }
}

void FilePlayCommander::Stop()
{
    if (m_player && m_player->isRunning())
        m_player->stop();
    setStoppedBitmaps();
}

bool FilePlayCommander::IsPlaying() const
{
    return m_player && m_player->isRunning() && !m_paused;
}

void FilePlayCommander::setReplaySpeed(const unsigned char& speed)
{
    // Kept even without a player, because Reset passes it to the next one.
    m_speed = speed;
    if (m_player)
        m_player->setSpeed(speed);
}

void FilePlayCommander::setRepeat(bool repeat)
{
    m_repeat = repeat;
    if (m_player)
        m_player->setRepeat(repeat);
}

void FilePlayCommander::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetString() == "SET_STOPPED")
        setStoppedBitmaps();
    event.Skip();
}

void FilePlayCommander::OnSliderPos(SliderPosEvent& event)
{
    // A negative position would wrap to a huge unsigned value in the cast, so it is ignored.
    if (m_player && event.GetPos() >= 0)
        m_player->setPosition(static_cast<unsigned>(event.GetPos()));
    event.Skip();
}
