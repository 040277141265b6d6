// The replay buttons of the main window's toolbars: Play (play and pause in one), Stop, Pause, the replay
// speed (x1, x2, x4) and repeat. Four of them work through the replay controller that the main window
// hands them once a log is open; it enables them by the names they register under.
#pragma once

#include "app/ToolBarTools.h"
#include "loghistory/LogPlayerIF.h"

class FilePlayCommander;

/// What the replay buttons share: the replay controller they registered with, under their name.
class ReplayToolBase : public QuorToolBarToolBase, public ReplayToolIF
{
public:
    ReplayToolBase(int winId, const wxString& registeredName);
    ~ReplayToolBase() override;

    /// Need 28: takes the replay controller, registers with it, disables itself and shows its first look.
    bool SendObject(int need, wxObject* object, const wxString& text) override;

    void EnableTool(bool enable) override;

    FilePlayCommander* GetCommander() const { return m_commander; }
    /// The state whose picture the tool shows now.
    int GetShownState() const { return GetCurrentIcon(); }

protected:
    /// Loads the pictures and sets the placed ones, the help texts and need 28.
    void InitReplayTool(int normalState, int disabledState, const wxString& shortHelp,
                        const wxString& longHelp);
    /// What a tool does once the replay controller arrived.
    virtual void HandedOver() {}

    FilePlayCommander* m_commander = nullptr;

private:
    wxString m_registeredName;
};

class TbTbPlay : public ReplayToolBase
{
public:
    enum
    {
        PLAY_INACTIVE = 0,
        PLAY = 1,
        PAUSE_INACTIVE = 2,
        PAUSE = 3
    };

    explicit TbTbPlay(int winId);
    void Init() override;
    /// Pauses a running replay, else starts or resumes it.
    void OnTool(wxCommandEvent& event) override;
    void SetStoppedLook() override;
    bool IsPlayTool() const override { return true; }

protected:
    void HandedOver() override { SetToolBmp(PLAY, true); }

    wxDECLARE_ABSTRACT_CLASS(TbTbPlay);
};

class TbTbStop : public ReplayToolBase
{
public:
    explicit TbTbStop(int winId);
    void Init() override;
    void OnTool(wxCommandEvent& event) override;

    wxDECLARE_ABSTRACT_CLASS(TbTbStop);
};

class TbTbLogPlaySpeed : public ReplayToolBase
{
public:
    explicit TbTbLogPlaySpeed(int winId);
    void Init() override;
    /// Steps the speed 1, 2, 4, 1 and hands it to the replay controller.
    void OnTool(wxCommandEvent& event) override;
    unsigned char GetSpeed() const { return m_speed; }

protected:
    /// A new controller plays at x1: the tool's speed and picture start there too.
    void HandedOver() override;

private:
    unsigned char m_speed = 1;

    wxDECLARE_ABSTRACT_CLASS(TbTbLogPlaySpeed);
};

class TbTbLogRepeat : public ReplayToolBase
{
public:
    explicit TbTbLogRepeat(int winId);
    void Init() override;
    /// Switches repeat on or off.
    void OnTool(wxCommandEvent& event) override;
    bool GetRepeat() const { return m_repeat; }

protected:
    /// A new controller does not repeat: the tool's flag and picture start off too.
    void HandedOver() override;

private:
    bool m_repeat = false;

    wxDECLARE_ABSTRACT_CLASS(TbTbLogRepeat);
};

/// A button that stays disabled: pausing is done by the Play button.
class TbTbPause : public QuorToolBarToolBase
{
public:
    explicit TbTbPause(int winId);
    void Init() override;
    /// Need 9 (the toolbars were built or a tool was added) disables it.
    bool SendObject(int need, wxObject* object, const wxString& text) override;

    wxDECLARE_ABSTRACT_CLASS(TbTbPause);
};
