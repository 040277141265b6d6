// FilePlayCommander: drives the replay of the log loaded in the main history - owns the current player
// and keeps the replay tools by name so that the program can start, pause, stop, seek and enable them.
// Everything here runs on the GUI thread; the player reports only by posted events.
#pragma once
#include "loghistory/LogPlayerIF.h"

#include <wx/event.h>

#include <functional>
#include <map>
#include <memory>

class GeneralEvent;
class LogHistoryBase;
class SliderPosEvent;

class FilePlayCommander : public wxEvtHandler
{
public:
    /// Makes a player over a history that posts its packets to `target` and its end to the commander.
    using PlayerFactory = std::function<LogPlayerIF*(FilePlayCommander*, LogHistoryBase*, wxEvtHandler*)>;

    FilePlayCommander();
    FilePlayCommander(LogHistoryBase* history, wxEvtHandler* target, PlayerFactory factory);
    ~FilePlayCommander() override;

    void registerTool(const wxString& name, ReplayToolIF* tool);
    void unregisterTool(ReplayToolIF* tool);
    void enablePlayTool(bool enable);
    void enableStopTool(bool enable);
    void enableSpeedTool(bool enable);
    void enableRepeatTool(bool enable);
    virtual void enableTools(bool enable);

    /// Stops and recreates the player over the main history, with the last speed and repeat.
    virtual void Reset();
    void Play();
    void Pause();
    virtual void Stop();
    bool IsPlaying() const;
    void setReplaySpeed(const unsigned char& speed);
    void setRepeat(bool repeat);
    void setStoppedBitmaps();

    void OnGeneralEvent(GeneralEvent& event);
    void OnSliderPos(SliderPosEvent& event);

    LogPlayerIF* getPlayer() const { return m_player.get(); }
    bool isPaused() const { return m_paused; }

private:
    bool hasRecords() const;
    void enableNamed(const wxString& name, bool enable, bool gated);

    LogHistoryBase* m_history = nullptr;
    wxEvtHandler* m_target = nullptr;
    PlayerFactory m_factory;
    std::unique_ptr<LogPlayerIF> m_player;
    std::map<wxString, ReplayToolIF*> m_tools;
    bool m_paused = false;
    bool m_repeat = false;
    unsigned char m_speed = 1;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(FilePlayCommander);
};
