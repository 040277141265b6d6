// The toolbar tools of the gauge groups: the edit-mode switch, which blinks while the one edit mode of all
// dashboards is on and offers to save the layout, and the button of one group, which carries the group's
// short name, shows or hides it, and from its menu takes another group, sticks it, or adds and removes
// group buttons.
#pragma once

#include "app/ToolBarTools.h"
#include "descriptors/GaugeRecords.h"

#include <wx/timer.h>

class FrameLayoutHandler;
class GaugeGroupManager;
class GaugeGroupManagerIF;
class QuorGUICommandEvent;
class wxMenu;

class TbTbEditMode : public QuorToolBarToolBase
{
public:
    enum
    {
        ON = 0,
        ON_BLINK = 1,
        OFF = 2
    };
    static constexpr int BlinkPeriodMs = 1000;

    explicit TbTbEditMode(int winId);
    ~TbTbEditMode() override;

    void Init() override;
    /// Need 15: takes the group manager and follows its edit-mode announcements from then on.
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Inverts the manager's edit mode.
    void OnTool(wxCommandEvent& event) override;
    /// In edit mode: "Save gauges layout" and "... and switch to View mode".
    void OnToolR(wxCommandEvent& event) override;
    void OnMenu(wxCommandEvent& event);
    /// On: blinking between the two edit pictures; off: the view picture.
    void SetButton(bool on);

    bool IsBlinking() const { return m_timer.IsRunning(); }
    int GetSaveId() const { return m_saveId; }
    int GetSaveAndViewId() const { return m_saveAndViewId; }
    wxMenu* GetPopupMenu() const { return m_popupMenu.get(); }

private:
    void OnEditMode(QuorGUICommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    /// Saves every shown group; a failure is told to the user.
    void SaveLayout();

    GaugeGroupManagerIF* m_manager = nullptr;
    int m_saveId = wxID_NONE;
    int m_saveAndViewId = wxID_NONE;
    std::unique_ptr<wxMenu> m_popupMenu;
    wxTimer m_timer;

    wxDECLARE_ABSTRACT_CLASS(TbTbEditMode);
};

class TbTbGaugeGroup : public QuorToolBarToolBase
{
public:
    enum
    {
        SHOWN = 0,
        HIDDEN = 1
    };

    TbTbGaugeGroup(int winId, FrameLayoutHandler* handler);
    ~TbTbGaugeGroup() override;

    /// The group of the icon, as its layout row stores it.
    void SetGroupId(long id) { m_groupId = id; }
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Shows or hides the group through the manager.
    void OnTool(wxCommandEvent& event) override;
    void OnToolR(wxCommandEvent& event) override;
    void OnMenu(wxCommandEvent& event);

    /// Takes the manager and the group's record, draws the icon and builds the menu.
    void InitGaugeGroupMgr(GaugeGroupManager* manager);
    void SetGroupInfo(const GaugeGroupDesc& record) { m_record = record; }
    /// Another group for the icon; stored in the layout row when it is a real one.
    void ChangeGroup(const GaugeGroupDesc& record);
    void SetGroup(const GaugeGroupDesc& record);

    /// Where the short name's tiny text starts in a picture of `bitmapSize`.
    static wxPoint TextOrigin(const wxSize& textSize, const wxSize& bitmapSize);
    /// The tool tip: the name and its hot key.
    static wxString ShortHelpOf(const GaugeGroupDesc& record);

    const GaugeGroupDesc& GetRecord() const { return m_record; }
    long GetGroupId() const { return m_groupId; }
    wxMenu* GetPopupMenu() const { return m_popupMenu.get(); }
    wxMenu* GetGroupSubmenu() const { return m_groupMenu; }
    int GetAddId() const { return m_addId; }
    int GetRemoveId() const { return m_removeId; }
    int GetStickId() const { return m_stickId; }

private:
    /// Reads the record of the group id once the manager's store is open; draws, labels, builds the menu.
    void TakeRecord();
    void InitGGMenu();
    void DrawIconText();
    void ApplyLabel();
    void StickGroup();
    /// The record of a group, an empty one when the store has none or cannot answer.
    GaugeGroupDesc Lookup(const wxString& column, const wxVariant& value);

    int m_addId = wxID_NONE;
    int m_removeId = wxID_NONE;
    int m_stickId = wxID_NONE;
    long m_groupId = -1;
    GaugeGroupDesc m_record;
    GaugeGroupManager* m_manager = nullptr;
    std::unique_ptr<wxMenu> m_popupMenu;
    wxMenu* m_groupMenu = nullptr;
    FrameLayoutHandler* m_handler;

    wxDECLARE_ABSTRACT_CLASS(TbTbGaugeGroup);
};
