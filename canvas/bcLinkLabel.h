// A hyperlink on a canvas host: an underlined label in the link colour that turns to the hover colour and
// the hand cursor under the pointer, shows the link's tip, and on a click opens a web address in the
// browser and queues a link event (with the link and the widget id) on itself for its listeners.
#pragma once

#include "canvas/bcEvents.h"
#include "canvas/bcLabel.h"

class bcToolTip;

class bcLinkLabel : public bcLabel
{
public:
    bcLinkLabel(BitmapCanvasParentBase* parent, const bcLinkInfo& link, int id = -1,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~bcLinkLabel() override;

    /// The colour shown from the next time the pointer enters.
    void SetHoverColor(const wxColour& colour);
    void SetLinkInfo(const bcLinkInfo& link);
    const bcLinkInfo& GetLinkInfo() const { return m_link; }
    /// The canvas tip made at the first enter with a tip text, owned by the host; null before.
    bcToolTip* GetCanvasTip() const { return m_tip; }

private:
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    TextDesc m_hoverDesc;
    TextDesc m_normalDesc;
    bcLinkInfo m_link;
    bool m_openBrowser = true;
    bool m_tipSet = false;
    bcToolTip* m_tip = nullptr;

    wxDECLARE_EVENT_TABLE();
};
