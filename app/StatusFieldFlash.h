// The short flash of a status-bar field (white on red) that confirms a log marker, and its undoing.
#pragma once

#include <wx/colour.h>

class wxStatusBar;

class StatusFieldFlash
{
public:
    static const wxColour TEXT;
    static const wxColour FIELD;

    /// Paints the field of a canvas status bar; false for any other bar. A flash while one is showing
    /// keeps the colours it will put back.
    bool Flash(wxStatusBar* bar, int field);
    /// Puts the field's own colours back; its text stays as it is now.
    void Restore(wxStatusBar* bar);
    bool IsFlashing() const { return m_flashing; }

private:
    bool m_flashing = false;
    int m_field = 0;
    wxColour m_text;
    wxColour m_background;
};
