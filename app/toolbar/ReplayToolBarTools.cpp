#include "app/toolbar/ReplayToolBarTools.h"

#include "canvas/bcToolBar.h"
#include "common/Logger.h"
#include "loghistory/FilePlayCommander.h"

wxIMPLEMENT_ABSTRACT_CLASS(TbTbPlay, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbStop, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbLogPlaySpeed, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbLogRepeat, QuorToolBarToolBase);
wxIMPLEMENT_ABSTRACT_CLASS(TbTbPause, QuorToolBarToolBase);

ReplayToolBase::ReplayToolBase(int winId, const wxString& registeredName)
    : QuorToolBarToolBase(winId), m_registeredName(registeredName)
{
}

ReplayToolBase::~ReplayToolBase()
{
    if (m_commander)
        m_commander->unregisterTool(this);
}

void ReplayToolBase::InitReplayTool(int normalState, int disabledState, const wxString& shortHelp,
                                    const wxString& longHelp)
{
    InitBmpRes();
    SetInitialBitmaps(normalState, disabledState);
    m_shortHelp = shortHelp;
    m_longHelp = longHelp;
    AddRequest(TBN_FILE_PLAY_COMMANDER);
}

bool ReplayToolBase::SendObject(int need, wxObject* object, const wxString&)
{
    if (need != TBN_FILE_PLAY_COMMANDER)
        return true;
    auto* commander = wxDynamicCast(object, FilePlayCommander);
    if (m_commander && m_commander != commander)
        m_commander->unregisterTool(this);
    m_commander = commander;
    if (!m_commander)
    {
        Logger::log(LOG_MESSAGE, "Cannot cast to FilePlayCommander");
        return false;
    }
    m_commander->registerTool(m_registeredName, this);
    EnableTool(false);
    HandedOver();
    return true;
}

void ReplayToolBase::EnableTool(bool enable)
{
    if (m_toolBar)
        m_toolBar->EnableTool(m_winId, enable);
}

// ---- play --------------------------------------------------------------------------------------------

TbTbPlay::TbTbPlay(int winId) : ReplayToolBase(winId, "Play")
{
    AddIconFile(PLAY, "tbPlayActive48.png");
    AddIconFile(PLAY_INACTIVE, "tbPlayInactive48.png");
    AddIconFile(PAUSE, "tbPauseActive48.png");
    AddIconFile(PAUSE_INACTIVE, "tbPauseInactive48.png");
}

void TbTbPlay::Init()
{
    InitReplayTool(PLAY, PLAY_INACTIVE, "Play", "On/Off play log");
}

void TbTbPlay::OnTool(wxCommandEvent&)
{
    if (m_commander)
    {
        // The controller knows whether a replay runs; the picture may be older than its end.
        if (m_commander->IsPlaying())
        {
            SetToolBmp(PLAY, true);
            m_shortHelp = "Play";
            m_commander->Pause();
        }
        else
        {
            SetToolBmp(PAUSE, true);
            m_shortHelp = "Pause";
            m_commander->Play();
        }
    }
    InitHelpStrings();
}

void TbTbPlay::SetStoppedLook()
{
    SetToolBmp(PLAY, true);
    m_shortHelp = "Play";
    // The tooltip says what the picture shows at once, not after the next click.
    InitHelpStrings();
}

// ---- stop --------------------------------------------------------------------------------------------

TbTbStop::TbTbStop(int winId) : ReplayToolBase(winId, "Stop")
{
    AddIconFile(1, "tbStopActive48.png");
    AddIconFile(0, "tbStopInactive48.png");
}

void TbTbStop::Init()
{
    InitReplayTool(1, 0, "Stop", "Stop log");
}

void TbTbStop::OnTool(wxCommandEvent&)
{
    if (m_commander)
        m_commander->Stop();
}

// ---- speed -------------------------------------------------------------------------------------------

TbTbLogPlaySpeed::TbTbLogPlaySpeed(int winId) : ReplayToolBase(winId, "PlaySpeed")
{
    AddIconFile(0, "tbPlaySpeedInactive48.png");
    AddIconFile(1, "tbPlaySpeed148.png");
    AddIconFile(2, "tbPlaySpeed248.png");
    AddIconFile(3, "tbPlaySpeed448.png");
}

void TbTbLogPlaySpeed::Init()
{
    InitReplayTool(1, 0, "Replay log speed", "Replay log speed");
}

void TbTbLogPlaySpeed::HandedOver()
{
    m_speed = 1;
    m_commander->setReplaySpeed(m_speed);
    SetToolBmp(1, true);
}

void TbTbLogPlaySpeed::OnTool(wxCommandEvent&)
{
    if (m_commander)
    {
        struct Step
        {
            unsigned char from, to;
            int state;
            const char* help;
        };
        static const Step steps[] = {{1, 2, 2, "Playing with speed x2"},
                                     {2, 4, 3, "Playing with speed x4"},
                                     {4, 1, 1, "Playing with speed x1"}};
        for (const Step& step : steps)
            if (step.from == m_speed)
            {
                m_speed = step.to;
                SetToolBmp(step.state, true);
                m_shortHelp = step.help;
                break;
            }
        m_commander->setReplaySpeed(m_speed);
    }
    InitHelpStrings();
}

// ---- repeat ------------------------------------------------------------------------------------------

TbTbLogRepeat::TbTbLogRepeat(int winId) : ReplayToolBase(winId, "Repeat")
{
    AddIconFile(0, "tbRepeatInactive48.png");
    AddIconFile(1, "tbRepeatActive48.png");
}

void TbTbLogRepeat::Init()
{
    InitReplayTool(0, 0, "Repeat on/off", "Repeat on/off");
}

void TbTbLogRepeat::HandedOver()
{
    m_repeat = false;
    m_commander->setRepeat(false);
    SetToolBmp(0, true);
}

void TbTbLogRepeat::OnTool(wxCommandEvent&)
{
    if (m_commander)
    {
        m_repeat = !m_repeat;
        SetToolBmp(m_repeat ? 1 : 0, true);
        m_commander->setRepeat(m_repeat);
    }
    m_shortHelp = "Repeat on/off";
    InitHelpStrings();
}

// ---- pause -------------------------------------------------------------------------------------------

TbTbPause::TbTbPause(int winId) : QuorToolBarToolBase(winId)
{
    AddIconFile(1, "tbPauseActive48.png");
    AddIconFile(0, "tbPauseInactive48.png");
}

void TbTbPause::Init()
{
    InitBmpRes();
    SetInitialBitmaps(1, 0);
    m_shortHelp = "Pause";
    m_longHelp = "Pause log replay";
    AddRequest(TBN_TOOLS_LOADED);
}

bool TbTbPause::SendObject(int need, wxObject*, const wxString&)
{
    if (need == TBN_TOOLS_LOADED && m_toolBar)
        m_toolBar->EnableTool(m_winId, false);
    return true;
}
