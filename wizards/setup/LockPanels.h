// The ECU lock panels: the idle air controller position, the ignition advance and the tachometer output
// forced from the PC, and the closed-loop idle panel that runs the PC-side idle loop; each releases its
// lock when it goes. The lock frame holds one panel beside an optional live gauge.
#pragma once

#include "data/STDataMgr.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <map>
#include <memory>

class CommandRequestBase;
class GaugeProperties;
class IACControl;
class QuorCommand;
class RTDataMgrBase;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxFlexGridSizer;
class wxTextCtrl;

/// Shared by the panels: the command channel, Enter, Tab and the Close button.
class LockPanelBase : public wxPanel
{
public:
    LockPanelBase(wxWindow* parent, CommandRequestBase* channel, const wxString& name);

protected:
    /// Hands one command to the channel; a release also waits out a link being set up again.
    void send(std::unique_ptr<QuorCommand> command, bool release);
    /// Tells, in a box and the log, that the `what` typed (`typed`) was not sent, the lock taking `range`.
    void refuse(const wxString& caption, const wxString& what, const wxString& typed, const wxString& range);
    /// The vertical sizer with the instruction text; the caller adds the rest.
    wxBoxSizer* startLayout(const wxString& instruction);
    wxTextCtrl* numberField(int id, long style = 0);
    wxStaticText* warning(const wxColour& colour);
    virtual void OnEnter(wxCommandEvent& event) = 0;

    CommandRequestBase* m_channel;

private:
    void OnCloseButton(wxCommandEvent& event);
    wxString m_name;
};

class IACLockPanel : public LockPanelBase
{
public:
    IACLockPanel(wxWindow* parent, CommandRequestBase* channel);
    ~IACLockPanel() override;
    void setAutoControl(IACControl* loop);
    void commandRequest(int value, bool release = false);
    wxTextCtrl* field() const { return m_field; }

private:
    void OnEnter(wxCommandEvent& event) override;
    wxTextCtrl* m_field;
    std::unique_ptr<IACControl> m_loop;
};

class IgnitionLockPanel : public LockPanelBase
{
public:
    IgnitionLockPanel(wxWindow* parent, CommandRequestBase* channel);
    ~IgnitionLockPanel() override;
    void ignitionRequest(int value, bool release = false);
    wxTextCtrl* field() const { return m_field; }

private:
    void OnEnter(wxCommandEvent& event) override;
    wxTextCtrl* m_field;
};

class TachometerLockPanel : public LockPanelBase
{
public:
    TachometerLockPanel(wxWindow* parent, CommandRequestBase* channel);
    ~TachometerLockPanel() override;
    void commandRequest(int value, bool release = false);
    wxComboBox* list() const { return m_list; }
    /// Ascending numeric order: -1 when b is the greater, else 1.
    static int CompareStringNum(const wxString& a, const wxString& b);

private:
    void OnEnter(wxCommandEvent& event) override;
    wxComboBox* m_list;
};

class IACControlPanel : public LockPanelBase
{
public:
    enum
    {
        ID_TARGET = 0,
        ID_INTEGRAL = 1,
        ID_DIFFERENTIAL = 2,
        ID_START = 3,
        ID_STOP = 4
    };
    /// With a configuration manager the loop stops when the ECU's link goes.
    IACControlPanel(wxWindow* parent, CommandRequestBase* channel, IACControl* loop,
                    STDataMgrBase* configuration = nullptr);
    ~IACControlPanel() override;
    void setAutoControl(IACControl* loop);
    void commandRequest(int value, bool release = false);
    void SendIACLockVal();
    IACControl* loop() const { return m_loop.get(); }
    wxTextCtrl* m_position;
    wxTextCtrl* m_target;
    wxTextCtrl* m_integral;
    wxTextCtrl* m_differential;
    wxButton* m_start;
    wxButton* m_stop;

private:
    /// Tells the panel when the ECU's link goes (on whatever thread reports it).
    struct LinkWatch : STDataViewerBase
    {
        explicit LinkWatch(IACControlPanel* panel) : panel(panel) {}
        void update() override {}
        void requestRead() override {}
        void updateModel() override {}
        void requestWrite() override {}
        void onLinkLost() override;
        IACControlPanel* panel;
    };
    void OnEnter(wxCommandEvent& event) override;
    /// Tells, in a box and the log, that the `what` typed (`typed`) was not taken, the loop keeping `kept`.
    void refuseSetting(const wxString& what, const wxString& typed, const wxString& kept);
    void OnButton(wxCommandEvent& event);
    void stopLoop();
    std::unique_ptr<IACControl> m_loop;
    LinkWatch m_watch{this};
};

class IgnitionLockFrame : public wxFrame
{
public:
    IgnitionLockFrame(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                      unsigned int gaugeColumns, long style);
    ~IgnitionLockFrame() override;
    void addPanel(wxPanel* panel);
    bool addGauge(GaugeProperties& properties);
    void SetDataMgrObj(RTDataMgrBase* manager) { m_manager = manager; }
    void unregisterViewer();

private:
    RTDataMgrBase* m_manager = nullptr;
    std::map<int, wxWindow*> m_gauges;
    wxFlexGridSizer* m_grid;
    wxBoxSizer* m_panels;
};
