// How drawn texts look: TextDesc (one text with its font, colour and placement), StatusTextDesc (one field
// of the canvas status bar) and StateListViewItemTypeDesc (one state of a state list view), with the
// program-wide default descriptors.
#pragma once

#include <wx/colour.h>
#include <wx/geometry.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdint>

class wxObject;

/// Copies share nothing with the original (the colour is rebuilt from its channels), so a descriptor
/// may travel inside an event clone to another thread.
struct TextDesc
{
    TextDesc() = default;
    TextDesc(const TextDesc& other);
    TextDesc& operator=(const TextDesc& other);

    /// A readable multi-line dump for log lines.
    wxString ToString() const;

    bool operator==(const TextDesc& other) const;
    bool operator!=(const TextDesc& other) const { return !(*this == other); }

    wxString m_text;
    /// The layer of a multi-text label this text belongs to.
    std::uint8_t m_level = 0;
    int m_align = 0;
    wxColour m_colour = wxColour(0, 0, 0, 255);
    /// Boldness given to the font loader with the height.
    double m_weight = 0.0;
    /// Font height in pixels.
    double m_height = 12.0;
    /// Rotation in degrees.
    double m_angle = 0.0;
    /// TrueType file name inside the fonts folder.
    wxString m_fontFile = "arial.ttf";
    /// Start of the first line; further lines go below it.
    wxRealPoint m_position = wxRealPoint(0.0, 0.0);
    int m_style = 0;
};

class StatusTextDesc
{
public:
    StatusTextDesc() = default;
    StatusTextDesc(const StatusTextDesc& other);
    StatusTextDesc& operator=(const StatusTextDesc& other);
    virtual ~StatusTextDesc() = default;

    bool operator==(const StatusTextDesc& other) const;
    bool operator!=(const StatusTextDesc& other) const { return !(*this == other); }

    TextDesc m_textDesc;
    /// The status-bar field this belongs to; the bar keys its descriptors by it.
    int m_id = 0;
    /// Negative widths are shares of the free space.
    int m_width = 0;
    /// Invalid: the field has no background of its own.
    wxColour m_background;
    wxString m_iconFile;
    int m_style = 0;
    /// An extra canvas widget shown in the field, not owned; the bar places it after each layout.
    wxObject* m_widget = nullptr;
    int m_widgetX = 0;
    int m_widgetY = 2;
};

class StateListViewItemTypeDesc
{
public:
    /// No name, no image and the default text look: what a lookup of a missing state gives.
    StateListViewItemTypeDesc() = default;
    /// Loads the icon; a file that does not exist gives the 16 x 16 missing-image art.
    StateListViewItemTypeDesc(const wxString& iconFile, const wxColour& colour, const wxString& name,
                              const TextDesc& textDesc);
    virtual ~StateListViewItemTypeDesc() = default;

    wxImage m_image;
    wxString m_iconFile;
    wxColour m_colour;
    TextDesc m_textDesc;
    wxString m_name;
};

extern const TextDesc DefaultTextDesc;
extern const StatusTextDesc DefaultStatusTextDesc;
