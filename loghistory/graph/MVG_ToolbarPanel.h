// The strip of controls at the top of the log graph: zoom buttons and the zoom box, the switch that couples
// the graph's cursor to the rest of the dashboard, "Update", and the buttons that open the graph's marker
// settings, profile, descriptor and theme editors, its search and the saving of the selected area. Every
// button but the switch becomes a named command of the graph; the graph fills and sets the zoom box and
// the switch through named commands of the panel and reads the switch when it needs it.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"

#include <wx/panel.h>
#include <wx/variant.h>

#include <vector>

class bcButton;
class MultiValueGraph;
class wxBitmapButton;
class wxBoxSizer;
class wxComboBox;

class MVG_ToolbarPanel : public wxPanel, public BitmapCanvasParentBase
{
public:
    enum
    {
        ID_ZOOM_IN = 3000,
        ID_ZOOM_OUT = 3001,
        ID_ZOOM_ORIGINAL = 3002,
        ID_ZOOM_SELECTION = 3003,
        ID_MARKERS = 3004,
        ID_UPDATE = 3005,
        ID_DESC_EDITOR = 3006,
        ID_THEME_EDITOR = 3007,
        ID_ZOOM_BOX = 3008,
        ID_REFRESH = 3009,
        ID_SEARCH = 3010,
        ID_PROFILES_EDITOR = 3011,
        ID_SAVE_SELECTED = 3012,
    };

    explicit MVG_ToolbarPanel(MultiValueGraph* graph);
    ~MVG_ToolbarPanel() override;

    /// A command of the graph: "refreshgauges" (bool), "zoomboxinit" (texts), "setzoom" (text),
    /// "enable_refresh_button" (bool), "setfocus_to_zoombox"; false for any other name.
    bool SendCommand(const wxString& name, const wxVariant& value);
    /// "refreshgauges": the switch's state as a bool; any other name a long 0.
    wxVariant GetValue(const wxString& name) const;
    void UpdateSize(const wxSize& size);
    /// The rows the strip takes at `width`: one where the tools and the zoom fit side by side, two (the
    /// zoom below, at the right) where they do not.
    int RowsFor(int width) const;

    bool RefreshGauges() const;
    /// The zoom box's selected entry (empty when none) and its entries.
    wxString ZoomText() const;
    std::vector<wxString> ZoomEntries() const;
    bcButton* GetRefreshButton() const { return m_refreshButton; }
    wxComboBox* GetZoomBox() const { return m_zoomBox; }

private:
    void OnText(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void FocusGraph();
    /// Puts the zoom beside the tools or below them, as RowsFor says for `width`.
    void Arrange(int width);

    wxBitmapButton* m_zoomInButton = nullptr;
    wxBitmapButton* m_zoomOutButton = nullptr;
    wxBitmapButton* m_zoomOriginalButton = nullptr;
    wxBitmapButton* m_zoomSelectionButton = nullptr;
    bcButton* m_refreshButton = nullptr;
    wxComboBox* m_zoomBox = nullptr;
    wxBoxSizer* m_tools = nullptr;
    wxBoxSizer* m_zoom = nullptr;
    wxBoxSizer* m_firstRow = nullptr;
    wxBoxSizer* m_secondRow = nullptr;
    MultiValueGraph* m_graph;
};
