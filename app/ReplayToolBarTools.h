// The replay buttons of the main window's toolbars: Play (play and pause in one), Stop, Pause, the replay
// speed (x1, x2, x4) and repeat. Four of them work through the replay controller that the main window
// hands them once a log is open; it enables them by the names they register under.
#pragma once

#include "app/ToolBarTools.h"
#include "loghistory/LogPlayerIF.h"

#include <wx/image.h>

#include <map>

class FilePlayCommander;

/// What the replay buttons share: their pictures by state and the replay controller they registered with.
class ReplayToolBase : public QuorToolBarToolBase, public ReplayToolIF
{
public:
    ReplayToolBase(int winId, const wxString& registeredName);
    ~ReplayToolBase() override;

    /// Loads the state pictures, sets the normal and disabled ones, the help texts and the need.
    void Init() override;
    /// Need 28: takes the replay controller, registers with it, disables itself and shows its first look.
    bool SendObject(int need, wxObject* object, const wxString& text) override;

    void EnableTool(bool enable) override;

    FilePlayCommander* GetCommander() const { return m_commander; }
    /// The state whose picture the tool shows now.
    int GetShownState() const { return m_shownState; }

    /// The picture file of each state, in the icons folder; a missing file gives a drawn picture.
    struct StateFile
    {
        int state;
        const char* file;
    };

protected:
    virtual std::vector<StateFile> StateFiles() const = 0;
    /// States of the normal and the disabled picture after Init.
    virtual std::pair<int, int> InitStates() const = 0;
    /// State shown once the replay controller arrived; -1 keeps the picture.
    virtual int HandOverState() const = 0;
    virtual wxImage DrawnPicture(int state) const = 0;

    /// Shows the picture of a state as the normal one.
    void SetToolBmp(int state);

    FilePlayCommander* m_commander = nullptr;

private:
    wxString m_registeredName;
    std::map<int, wxImage> m_pictures;
    int m_shownState = -1;
};

class TbTbPlay : public ReplayToolBase
{
public:
    explicit TbTbPlay(int winId);
    /// Pauses a running replay, else starts or resumes it.
    void OnTool(wxCommandEvent& event) override;
    void SetStoppedLook() override;
    bool IsPlayTool() const override { return true; }

protected:
    std::vector<StateFile> StateFiles() const override;
    std::pair<int, int> InitStates() const override { return {1, 0}; }
    int HandOverState() const override { return 1; }
    wxImage DrawnPicture(int state) const override;
};

class TbTbStop : public ReplayToolBase
{
public:
    explicit TbTbStop(int winId);
    void OnTool(wxCommandEvent& event) override;

protected:
    std::vector<StateFile> StateFiles() const override;
    std::pair<int, int> InitStates() const override { return {1, 0}; }
    int HandOverState() const override { return -1; }
    wxImage DrawnPicture(int state) const override;
};

class TbTbLogPlaySpeed : public ReplayToolBase
{
public:
    explicit TbTbLogPlaySpeed(int winId);
    /// Steps the speed 1, 2, 4, 1 and hands it to the replay controller.
    void OnTool(wxCommandEvent& event) override;
    unsigned char GetSpeed() const { return m_speed; }

protected:
    std::vector<StateFile> StateFiles() const override;
    std::pair<int, int> InitStates() const override { return {1, 0}; }
    int HandOverState() const override { return 1; }
    wxImage DrawnPicture(int state) const override;

private:
    unsigned char m_speed = 1;
};

class TbTbLogRepeat : public ReplayToolBase
{
public:
    explicit TbTbLogRepeat(int winId);
    /// Switches repeat on or off.
    void OnTool(wxCommandEvent& event) override;
    bool GetRepeat() const { return m_repeat; }

protected:
    std::vector<StateFile> StateFiles() const override;
    std::pair<int, int> InitStates() const override { return {0, 0}; }
    int HandOverState() const override { return 0; }
    wxImage DrawnPicture(int state) const override;

private:
    bool m_repeat = false;
};

/// A button that stays disabled: pausing is done by the Play button.
class TbTbPause : public QuorToolBarToolBase
{
public:
    explicit TbTbPause(int winId) : QuorToolBarToolBase(winId) {}
    void Init() override;
    /// Need 9 (the toolbars were built or a tool was added) disables it.
    bool SendObject(int need, wxObject* object, const wxString& text) override;
};

/// Gives the toolbar factory its makers of "Play", "Stop", "Pause", "PlaySpeed" and "Repeat".
void RegisterReplayToolBarTools();
