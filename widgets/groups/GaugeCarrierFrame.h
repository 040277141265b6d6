// The two plain carriers: a top-level frame that floats one dashboard item (or a log's own window), and a
// child panel that embeds one gauge in another window. Both give an embedded configuration editor its
// keyboard commands: Alt+R read, Alt+W write, Alt+B burn, G the 3-D view, Esc back to the parent.
#pragma once

#include "widgets/groups/GaugeCarrierBase.h"

#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/panel.h>

class wxKeyEvent;

/// The program's icon for the group windows; empty when its file is missing.
wxIcon GroupWindowIcon();

/// The key handling both carriers share; false when the key is to be passed on.
bool GaugeCarrierHandleKey(wxWindow* carrier, QuorControlBase* item, const wxKeyEvent& event);

/// Id of the command event (wxEVT_COMMAND_ENTER) a frame posts to itself after every close request, for
/// owners that watch their frame.
inline constexpr int GAUGE_CARRIER_FRAME_CLOSED_ID = 42;

class GaugeCarrierFrame : public wxFrame, public GaugeCarrierBase
{
public:
    GaugeCarrierFrame(wxWindow* parent, int id, const wxString& title, QuorContext* context,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxDEFAULT_FRAME_STYLE);
    ~GaugeCarrierFrame() override;

    wxString GetTheme() override;
    void connectKeyDownEvent(wxWindow* window) override;
    void ShowCarrier(bool show) override;
    void CloseCarrier() override;
    void CloseGauge(int id, bool refresh) override;
    void ResetMinMax() override;
    void SetFocusToItem(int id) override;
    void ProcessWidgetCommand(wxVariantHash& command) override;

    void OnChar(wxKeyEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnFrameClose(wxCloseEvent& event);

    /// A log's main window clears it: its item stays with the log's data after the frame goes.
    bool m_unregisterOnDestroy = true;

private:
    /// The window outline; false when the frame cannot take one.
    bool ApplyShape(const wxRegion& shape);

    wxDECLARE_EVENT_TABLE();
};

class GaugeCarrierPanel : public wxPanel, public GaugeCarrierBase
{
public:
    GaugeCarrierPanel(wxWindow* parent, QuorContext* context, int id = wxID_ANY,
                      const wxString& title = wxString());

    wxString GetTheme() override { return wxString(); }
    void connectKeyDownEvent(wxWindow* window) override;
    void ShowCarrier(bool) override {}
    /// Closes every item; in a notebook the panel's page (found by its title) is removed and hidden.
    void CloseCarrier() override;
    /// Hides the item and takes it off the realtime data; the window lives on until the panel goes.
    void CloseGauge(int id, bool refresh) override;
    void SetFocusToItem(int) override {}
    void ResetMinMax() override;

    void OnChar(wxKeyEvent& event);

    wxString m_pageTitle;
};
