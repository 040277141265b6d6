/*
 * Draws a label made of one or more texts, each kept in m_levels under its level number and
 * painted in ascending order, so higher levels cover lower ones. ChangeLabel only edits the stored
 * texts; WriteLabel also draws at once, and SetLabel asks for a repaint. DrawWidget first settles
 * the size, which an autosize label takes from GetTextBox, then paints the background and border
 * and passes each level to drawLevel. Measuring and drawing both get their fonts through LoadFont
 * and its cache, and ShowsTextWhole repeats drawLevel's placement rules, so the two must be kept
 * in step.
 */
#include "canvas/bcLabel.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/BorderDrawers.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"

#include <wx/tokenzr.h>
#include <wx/window.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(bcLabel, BitmapCanvasWidgetBase);

namespace {
const wxColour kCleared(0, 0, 0, 0);

wxArrayString splitLines(const wxString& text)
{
    // Empty pieces count as lines (also the one after a final newline), so blank lines keep their place.
    return wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
}

wxString fontPath(const TextDesc& desc)
{
    return DirHelper::GetPath(DH_FONTS, true) + desc.m_fontFile;
}
} // namespace

bcLabel::bcLabel() = default;

bcLabel::bcLabel(BitmapCanvasParentBase* parent, int id, const wxString& text, const wxPoint& pos,
                 const wxSize& size, long style, bool draw)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    initLabel();
    // Without this a label made with the default size could have no area, and DrawWidget returns
    // early for sizes below 1 by 1.
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, 100), false);
    TextDesc desc = DefaultTextDesc;
    desc.m_text = text;
    desc.m_level = 0;
    // Stored directly and not through ChangeLabel, so level 0 exists even when the text is empty.
    m_levels[0] = desc;
    if (draw)
        DrawWidget();
}

bcLabel::bcLabel(BitmapCanvasParentBase* parent, int id, const TextDesc& desc, const wxPoint& pos,
                 const wxSize& size, long style, bool draw)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    initLabel();
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, 100), false);
    // The text goes to the level named in its description, so level 0 may stay unused.
    m_levels[desc.m_level] = desc;
    if (draw)
        DrawWidget();
}

bcLabel::bcLabel(BitmapCanvasParentBase* parent, const wxString& text, wxVariantIntHash& properties,
                 bool draw)
{
    // Has to come before drawing, which reads the size and style. There is no fallback to 100 by
    // 100 here.
    CreateBcWidget(parent, properties);
    initLabel();
    TextDesc desc = DefaultTextDesc;
    desc.m_text = text;
    desc.m_level = 0;
    m_levels[0] = desc;
    if (draw)
        DrawWidget();
}

bcLabel::~bcLabel() = default;

void bcLabel::initLabel()
{
    m_levels.clear();
    m_borderDrawer.reset();
}

// Texts

void bcLabel::ChangeLabel(TextDesc desc)
{
    // An empty text removes its level, and with it the stored font, colour and position.
    if (desc.m_text.empty())
        m_levels.erase(desc.m_level);
    else
        m_levels[desc.m_level] = desc;
}

void bcLabel::ChangeLabel(const wxString& text, unsigned char level)
{
    // Starts from the defaults, so changing a text this way also resets the level's font, colour,
    // alignment and position. To keep them, pass a changed copy of GetLabelDesc instead.
    TextDesc desc = DefaultTextDesc;
    desc.m_text = text;
    desc.m_level = level;
    ChangeLabel(desc);
}

void bcLabel::WriteLabel(TextDesc desc)
{
    ChangeLabel(desc);
    DrawWidget();
}

void bcLabel::WriteLabel(const wxString& text, unsigned char level)
{
    ChangeLabel(text, level);
    DrawWidget();
}

void bcLabel::SetLabel(TextDesc desc)
{
    ChangeLabel(desc);
    Refresh(true);
}

void bcLabel::SetLabel(const wxString& text, unsigned char level)
{
    ChangeLabel(text, level);
    Refresh(true);
}

TextDesc bcLabel::GetLabelDesc(unsigned char level) const
{
    const auto it = m_levels.find(level);
    // A level that does not exist yields the defaults, so the result does not tell whether the
    // level is there.
    return it != m_levels.end() ? it->second : DefaultTextDesc;
}

wxString bcLabel::GetLabel(unsigned char level) const
{
    const auto it = m_levels.find(level);
    return it != m_levels.end() ? it->second.m_text : wxString();
}

// Measurement and fonts

bool bcLabel::LoadFont(wxAgg2& canvas, const wxString& path, double height, double weight)
{
    // Each combination of file, height and weight is a separate entry; the same file at two
    // heights is loaded twice.
    const auto key = std::make_tuple(path, height, weight);
    auto it = m_fontCache.find(key);
    if (it == m_fontCache.end())
    {
        it = m_fontCache.emplace(key, wxAggFont()).first;
        it->second.loadFont(path, height, weight, 0);
    }
    // A file that failed once keeps failing without being read again.
    if (!it->second.isLoaded())
        return false;
    canvas.setCustomFont(&it->second);
    return true;
}

wxRect bcLabel::GetTextBox(const TextDesc& desc)
{
    // This small canvas serves only to measure with the font; nothing is drawn on it.
    wxAgg2 scratch(10, 10, kCleared);
    if (!LoadFont(scratch, fontPath(desc), desc.m_height, desc.m_weight))
        return wxRect(0, 0, 0, 0);
    wxRealRect all(-1, -1, 0, 0);
    wxRealRect piece(0, 0, 0, 0);
    bool measured = false;
    const wxArrayString lines = splitLines(desc.m_text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        piece = scratch.getTTFTextBound(lines[i], desc.m_position.x, desc.m_position.y + i * piece.height,
                                        desc.m_angle);
        if (piece.width > 0.001 || piece.height > 0.001)
        {
            all.Union(piece);
            measured = true;
        }
    }
    // A text without a single visible piece has no box; it must not add a pixel to the label's size.
    return measured ? all.GetOuterBox() : wxRect(0, 0, 0, 0);
}

wxRect bcLabel::GetTextBox(int level)
{
    // -1 asks for all levels together; another number is reduced to its low byte. Both answers
    // start at (0, 0), so callers get a size and not a place.
    if (level != -1)
    {
        const auto it = m_levels.find(static_cast<unsigned char>(level & 0xff));
        if (it == m_levels.end())
            return wxRect(0, 0, 0, 0);
        const wxRect box = GetTextBox(it->second);
        return wxRect(0, 0, box.width, box.height);
    }
    wxRect all(0, 0, 0, 0);
    // The union respects where the levels lie: boxes of 50 by 12 at (0, 0) and 80 by 12 at (0, 14)
    // give 80 by 26.
    for (const auto& entry : m_levels)
        all.Union(GetTextBox(entry.second));
    return wxRect(0, 0, all.width, all.height);
}

bool bcLabel::ShowsTextWhole()
{
    // Such a label takes its size from its texts when it is drawn, so nothing needs measuring.
    if (GetStyle() & BCL_AUTOSIZE)
        return true;
    const double inside = GetSize().width - GetSysDouble(2008) - GetSysDouble(2004);
    for (const auto& entry : m_levels)
    {
        const TextDesc& desc = entry.second;
        const wxRect box = GetTextBox(desc);
        // A blank text, or one whose font cannot be loaded, never counts as cut off.
        if (box.IsEmpty())
            continue;
        // As drawLevel places it: after the margin and the line, or centred, or against the right edge.
        const bool placedByOffset =
            !(desc.m_align & (wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT));
        const double need = placedByOffset ? box.x + box.width : box.width;
        // Only widths are compared, with half a pixel of tolerance. In a label 100 wide with a
        // margin of 4 and a line of 1, inside is 95; a text 86 wide at x = 10 needs 96 and does
        // not fit.
        if (need > inside + 0.5)
            return false;
    }
    return true;
}

void bcLabel::SetBorderDrawer(std::unique_ptr<BorderProviderBase> drawer)
{
    // The label takes ownership and destroys the drawer it had. Nothing is redrawn here.
    m_borderDrawer = std::move(drawer);
}

// Drawing

void bcLabel::DrawWidget()
{
    const long style = GetStyle();
    const double shadow = (style & BCL_SHADOW) ? 3.0 : 0.0;
    const double margin = GetSysDouble(2008);
    const double line = GetSysDouble(2004);

    wxRealSize size = GetSize();
    if (style & BCL_AUTOSIZE)
    {
        // Must run before the new size is set: GetRect still gives the old area, which has to be
        // repainted if the label shrinks.
        if (m_parent)
            m_parent->AddRefreshRect(GetRect());
        const wxRect text = GetTextBox(-1);
        // A text of 80 by 12 with a margin of 4, a line of 1 and a shadow gives 80 + 8 + 2 + 3 =
        // 93 by 25.
        size = wxRealSize(text.width + 2 * margin + 2 * line + shadow,
                          text.height + 2 * margin + 2 * line + shadow);
        SetProperty(BCW_SIZE, size, false);
    }
    const double width = size.width;
    const double height = size.height;
    if (!(width >= 1.0 && height >= 1.0))
        return;

    wxAgg2 canvas;
    // Rounded up so that a fractional size keeps its last column and row: a width of 93.4 gets 94
    // pixels.
    if (!canvas.Create(unsigned(std::ceil(width)), unsigned(std::ceil(height)), kCleared))
        return;

    canvas.getBrush()->SetStyle(wxAggBrush::SOLID);
    const double radius = GetSysDouble(2005);
    // A stroke lies half on each side of its path, so the frame is moved in by half a line. With a
    // width of 100, a line of 2 and no shadow it runs from 1 to 99 and the stroke fills 0 to 100.
    // The shadow's share is left free at the right and bottom.
    wxRealRect frame(line / 2, line / 2, width - line - shadow, height - line - shadow);

    const wxColour penColour = GetSysColor(2003);
    wxColour brushColour = GetSysColor(2000);
    if (style & BCL_TRANSPARENT)
    {
        wxWindow* window = GetWindowParent();
        brushColour = window ? window->GetBackgroundColour() : wxColour(0, 0, 0, 0);
    }
    canvas.setPen(penColour);
    canvas.setPenWidth(line);
    canvas.setBrush(brushColour);
    if (line < 0.001 || (style & BCL_NOBORDER))
        canvas.setTransparentPen();
    if (style & BCL_TRANSPARENT)
        canvas.setTransparentBrush();

    // The curved style wins when the border drawer style is set as well.
    if (style & BCL_CURVED)
        canvas.drawRoundedRectangle(frame, radius);
    else if (style & BCL_BORDERDRAWER)
    {
        // With the border drawer style but no drawer set, the texts are drawn without a frame or
        // background.
        if (m_borderDrawer)
            m_borderDrawer->Draw(canvas, frame);
    }
    else
    {
        if (style & BCL_NOBORDER)
            frame.MakeOuterBox();
        canvas.drawRectangle(frame.x, frame.y, frame.width, frame.height);
    }

    const wxColour lightShadow = GetSysColor(2014);
    const wxColour darkShadow = GetSysColor(2016);
    canvas.getPen()->SetStyle(0); // texts are drawn with the pen
    canvas.setPen(penColour);

    for (const auto& entry : m_levels) // ordered by level
        drawLevel(canvas, entry.second, width, margin, line, lightShadow, darkShadow);

    render(canvas);
}

void bcLabel::drawLevel(wxAgg2& canvas, const TextDesc& desc, double width, double margin, double line,
                        const wxColour& lightShadow, const wxColour& darkShadow)
{
    if (!LoadFont(canvas, fontPath(desc), desc.m_height, desc.m_weight))
    {
        // Only this level is given up; the caller goes on with the remaining ones.
        Logger::log(LOG_MESSAGE,
                    wxString("bcLabel::DrawWidget could not load font. text:") + desc.ToString());
        return;
    }
    const wxArrayString lines = splitLines(desc.m_text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const wxString& piece = lines[i];
        // Nothing is drawn for a blank line, but i still advances, so the lines below it keep
        // their distance.
        if (piece.empty())
            continue;
        const wxRealRect bound = canvas.getTTFTextBound(piece, 0, 0, desc.m_angle);
        const double w = bound.width;
        const double h = bound.height;
        double x = margin + line + desc.m_position.x;
        if (desc.m_align & (wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL))
            x = (width - w) / 2 + desc.m_position.x;
        if (desc.m_align & wxALIGN_RIGHT)
        {
            const double right = std::fabs(desc.m_position.x) < 0.001 ? width : desc.m_position.x;
            x = right - w - margin - line;
        }
        // The first line already lies one line height down: position 0, margin 4 and height 12
        // give 14, then 26.
        const double y = desc.m_position.y + margin / 2 + double(i + 1) * h;

        if (desc.m_style & TDS_SHADOW_LIGHT)
        {
            // Shadows go first, one pixel right and down, so that the text itself covers them.
            // With both styles set the dark one covers the light one.
            canvas.setPen(lightShadow);
            canvas.drawTTFText(x + 1, y + 1, piece, desc.m_angle);
        }
        if (desc.m_style & TDS_SHADOW_DARK)
        {
            canvas.setPen(darkShadow);
            canvas.drawTTFText(x + 1, y + 1, piece, desc.m_angle);
        }
        // Also resets the pen after a shadow, and the underline and strikethrough below reuse this
        // colour.
        canvas.setPen(desc.m_colour);
        canvas.drawTTFText(x, y, piece, desc.m_angle);
        if (desc.m_style & TDS_UNDERLINE)
        {
            const double yu = std::ceil(y) + 1.5;
            canvas.drawLine(x, yu, x + w, yu);
        }
        if (desc.m_style & TDS_STRIKETHROUGH)
        {
            // Half a line height above y, so the stroke crosses the letters: y = 26 and h = 12
            // give 21.5.
            const double ys = std::ceil(y - h / 2) + 1.5;
            canvas.drawLine(x, ys, x + w, ys);
        }
    }
}
