// The toolbar tools of the gauge groups: the edit-mode switch, which follows the one edit mode of all
// dashboards, and the button of one group, which shows or hides it and stays pressed while it is shown.
#pragma once

#include "app/ToolBarTools.h"

class GaugeGroupManager;
class GaugeGroupManagerIF;
class QuorGUICommandEvent;

class TbTbEditMode : public QuorToolBarToolBase
{
public:
    explicit TbTbEditMode(int winId) : QuorToolBarToolBase(winId) {}

    /// Asks for the group manager.
    void Init() override;
    /// Takes the group manager (need 15) and follows its edit-mode changes from then on.
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Inverts the edit mode.
    void OnTool(wxCommandEvent& event) override;

    bool IsPressed() const { return m_pressed; }
    GaugeGroupManagerIF* GetManager() const { return m_manager; }

private:
    void OnGuiCommand(QuorGUICommandEvent& event);
    void SetPressed(bool pressed);

    GaugeGroupManagerIF* m_manager = nullptr;
    bool m_pressed = false;
};

class TbTbGaugeGroup : public QuorToolBarToolBase
{
public:
    /// `groupId` is the group's row id, the leading number of the tool's stored parameter.
    TbTbGaugeGroup(int winId, int groupId) : QuorToolBarToolBase(winId), m_groupId(groupId) {}

    /// Asks for the group manager and the notices of shown (16) and hidden (17) groups.
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Hides the group when it is shown, else shows it.
    void OnTool(wxCommandEvent& event) override;

    /// The group's name as the store has it now; empty without a manager or such a group.
    wxString GroupName();
    bool IsPressed() const { return m_pressed; }

private:
    bool IsShown(const wxString& name);
    void SetPressed(bool pressed);

    int m_groupId;
    GaugeGroupManager* m_manager = nullptr;
    bool m_pressed = false;
};

/// Gives the toolbar factory its makers of "EditMode" and "GaugeGroup".
void RegisterGroupToolBarTools();
