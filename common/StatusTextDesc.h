// The description of one status-bar field: its text and how the drawing layer is to draw it (a bag of
// named look settings that only the drawing layer reads), and the program-wide default description.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/string.h>

class StatusTextDesc
{
public:
    StatusTextDesc() = default;
    explicit StatusTextDesc(const wxString& text, const wxVariantHash& look = wxVariantHash())
        : m_text(text.Clone()), m_look(look)
    {
    }
    StatusTextDesc(const StatusTextDesc& other) : m_text(other.m_text.Clone()), m_look(other.m_look) {}
    StatusTextDesc& operator=(const StatusTextDesc& other)
    {
        if (this != &other)
        {
            m_text = other.m_text.Clone();
            m_look = other.m_look;
        }
        return *this;
    }

    bool operator==(const StatusTextDesc& other) const
    {
        return m_text == other.m_text && m_look == other.m_look;
    }
    bool operator!=(const StatusTextDesc& other) const { return !(*this == other); }

    wxString m_text;
    wxVariantHash m_look;
};

extern const StatusTextDesc DefaultStatusTextDesc;
