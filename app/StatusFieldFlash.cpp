/*
 * Lights up one field of a canvas status bar and later returns it to its saved colours, with Flash
 * and Restore sharing a single set of remembered colours and one showing flag.
 */
#include "app/StatusFieldFlash.h"

#include "canvas/bcStatusBar.h"

const wxColour StatusFieldFlash::TEXT(255, 255, 255, 255);
const wxColour StatusFieldFlash::FIELD(200, 10, 10, 255);

bool StatusFieldFlash::Flash(wxStatusBar* bar, int field)
{
    auto* canvasBar = dynamic_cast<bcStatusBar*>(bar);
    if (!canvasBar)
        return false;
    StatusTextDesc desc = static_cast<const bcStatusBar*>(canvasBar)->GetStatus(static_cast<unsigned>(field));
    if (!m_flashing || m_field != field)
    {
        // There is room for one field's colours only: a flash on field 3 while field 1 is lit
        // first puts field 1 back.
        if (m_flashing)
            Restore(bar);
        m_text = desc.m_textDesc.m_colour;
        m_background = desc.m_background;
        m_field = field;
        m_flashing = true;
    }
    desc.m_id = field;
    desc.m_textDesc.m_colour = TEXT;
    desc.m_background = FIELD;
    canvasBar->SetStatus(desc, true);
    return true;
}

void StatusFieldFlash::Restore(wxStatusBar* bar)
{
    if (!m_flashing)
        return;
    // Cleared before the cast, so the flash counts as over even when the bar is of another kind.
    m_flashing = false;
    auto* canvasBar = dynamic_cast<bcStatusBar*>(bar);
    if (!canvasBar)
        return;
    // The field may have got a new text meanwhile (the logging state); only the colours go back.
    StatusTextDesc desc =
        static_cast<const bcStatusBar*>(canvasBar)->GetStatus(static_cast<unsigned>(m_field));
    desc.m_id = m_field;
    desc.m_textDesc.m_colour = m_text;
    desc.m_background = m_background;
    canvasBar->SetStatus(desc, true);
}
