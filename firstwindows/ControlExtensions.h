// Small extensions of toolkit classes used as building blocks by other windows: a bitmap with a depth
// and a name, a gauge that pulses by itself, a static text that hands its mouse events to its parent, and
// a plain socket client and control. The file-name combo box lives with the file selector in widgets.
#pragma once

#include "common/ui/wxGaugeEx.h"
#include "widgets/QuorFileSelector.h"
#include <wx/bitmap.h>

#include <wx/control.h>
#include <wx/gauge.h>
#include <wx/socket.h>
#include <wx/stattext.h>
#include <wx/timer.h>

/// One layer of a composed tool icon; holders key layers by depth.
class wxBitmapLayer : public wxBitmap
{
public:
    wxBitmapLayer() = default;
    explicit wxBitmapLayer(signed char depth) : m_depth(depth) {}
    wxBitmapLayer(const wxString& name, signed char depth) : m_depth(depth), m_name(name) {}
    wxBitmapLayer(signed char depth, const wxString& file, wxBitmapType type);
    wxBitmapLayer(signed char depth, const wxString& file, const wxString& name, wxBitmapType type);

    // The bitmap's own GetDepth is its colour depth, which drawing relies on; the layer's depth is apart.
    signed char GetLayerDepth() const { return m_depth; }
    void SetLayerDepth(signed char depth) { m_depth = depth; }
    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }

private:
    signed char m_depth = 0;
    wxString m_name;
};

/// A static text whose mouse events reach its parent in the parent's coordinates, so a parent that draws
/// its own content sees clicks on the text as clicks on itself.
class wxStaticTextEx : public wxStaticText
{
public:
    wxStaticTextEx(wxWindow* parent, wxWindowID id, const wxString& label,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                   const wxString& name = wxStaticTextNameStr);

private:
    void OnMouse(wxMouseEvent& event);

    wxWindow* m_parent;

    wxDECLARE_EVENT_TABLE();
};

/// A combo box that lists the folder components of the path typed into it.
class wxSocketClientEx : public wxSocketClient
{
public:
    explicit wxSocketClientEx(wxSocketFlags flags = wxSOCKET_NONE) : wxSocketClient(flags) {}
};

class wxStickControl : public wxControl
{
public:
    wxStickControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxControlNameStr)
        : wxControl(parent, id, pos, size, style, validator, name)
    {
    }
};
