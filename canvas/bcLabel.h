// The text widget of the canvas toolkit: up to 256 independent texts (one per level, each with its own
// font, colour, alignment, offset and decoration) drawn over each other inside an optional frame, with
// an optional size that follows the texts.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"
#include "drawing/TextDesc.h"
#include "drawing/wxAggObjects.h"

#include <map>
#include <tuple>

class BorderProviderBase;

enum bcLabelStyles
{
    BCL_AUTOSIZE = 0x01,
    BCL_SHADOW = 0x02,
    BCL_TRANSPARENT = 0x04,
    BCL_NOBORDER = 0x08,
    BCL_CURVED = 0x10,
    BCL_BORDERDRAWER = 0x20,
};

enum TextDecorationStyles
{
    TDS_UNDERLINE = 0x1,
    TDS_STRIKETHROUGH = 0x2,
    TDS_SHADOW_LIGHT = 0x4,
    TDS_SHADOW_DARK = 0x8,
};

class bcLabel : public BitmapCanvasWidgetBase
{
public:
    bcLabel();
    bcLabel(BitmapCanvasParentBase* parent, int id, const wxString& text,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER, bool draw = true);
    bcLabel(BitmapCanvasParentBase* parent, int id, const TextDesc& desc,
            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER, bool draw = true);
    bcLabel(BitmapCanvasParentBase* parent, const wxString& text, wxVariantIntHash& properties, bool draw);
    ~bcLabel() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    bool Focusable() override { return false; }

    /// Stores the text under its level, or removes the level when the text is empty; draws nothing.
    void ChangeLabel(TextDesc desc);
    void ChangeLabel(const wxString& text, unsigned char level = 0);
    /// As ChangeLabel, then redraws without asking the host to repaint.
    void WriteLabel(TextDesc desc);
    void WriteLabel(const wxString& text, unsigned char level = 0);
    /// As ChangeLabel, then redraws and repaints.
    void SetLabel(TextDesc desc);
    void SetLabel(const wxString& text, unsigned char level = 0);
    TextDesc GetLabelDesc(unsigned char level = 0) const;
    wxString GetLabel(unsigned char level = 0) const;
    bool HasLevel(unsigned char level) const { return m_levels.count(level) != 0; }

    /// The integer box of the text with its font, angle and offset; empty when the font does not load.
    wxRect GetTextBox(const TextDesc& desc);
    /// Width and height of one level (0-255) or of all of them (-1); x and y are always 0.
    wxRect GetTextBox(int level);
    /// Whether the text of every level is drawn whole within the label's width (its offset and margins
    /// counted); a label that sizes itself to its text always holds it.
    bool ShowsTextWhole();
    /// Makes the canvas draw with the cached font; false when that font does not load.
    bool LoadFont(wxAgg2& canvas, const wxString& path, double height, double weight);

    /// Takes the frame painter (may be null) in place of the old one.
    void SetBorderDrawer(std::unique_ptr<BorderProviderBase> drawer);
    BorderProviderBase* GetBorderDrawer() const { return m_borderDrawer.get(); }

private:
    void initLabel();
    void drawLevel(wxAgg2& canvas, const TextDesc& desc, double width, double margin, double line,
                   const wxColour& lightShadow, const wxColour& darkShadow);

    std::map<unsigned char, TextDesc> m_levels;
    // One font object per file, height and weight: a level at another size must not reuse the first
    // size loaded from the same file. Map nodes keep each font at a fixed place for borrowing canvases.
    std::map<std::tuple<wxString, double, double>, wxAggFont> m_fontCache;
    std::unique_ptr<BorderProviderBase> m_borderDrawer;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcLabel);
};
