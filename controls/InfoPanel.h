// Info panels: small captioned frames floating over their parent with an HTML page and a slider that sets
// how transparent the panel is while the mouse is elsewhere, and a registry that finds them by name.
#pragma once

#include <wx/frame.h>
#include <wx/hashmap.h>

class wxHtmlWindow;
class wxScrollEvent;

class InfoPanel : public wxFrame
{
public:
    /// Not shown; `flag` is kept for callers and has no effect.
    InfoPanel(wxWindow* parent, const wxString& html, const wxString& title, int id, const wxPoint& pinPoint,
              bool flag);

    void SetPinPoint(const wxPoint& point);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnSlider(wxScrollEvent& event);
    /// Raises the panel by its page's height or brings it back to its pin point; bound to no event.
    void OnButton(wxCommandEvent& event);

    wxHtmlWindow* m_html = nullptr;
    wxWindow* m_button = nullptr;
    wxPoint m_pinPoint;
    int m_height = 0;
    int m_alpha = 180;

private:
    wxDECLARE_EVENT_TABLE();
};

WX_DECLARE_STRING_HASH_MAP(InfoPanel*, InfoPanelHash);

class InfoPanelHelper
{
public:
    /// The panel registered under `name`, or null (no entry is made).
    static InfoPanel* GetPanel(const wxString& name);
    /// Registers or replaces; a null panel is stored like any other.
    static void SetPanel(InfoPanel* panel, const wxString& name);

    static InfoPanelHash m_panels;
};
