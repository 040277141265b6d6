/*
 * Draws the separator as a list of segments, stroked once dark and once lighter after moving them
 * by a pixel, with the label's text on top. The label is measured first, because its box sets both
 * the widget's least height and the gap in the line.
 */
#include "canvas/bcStaticLine.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "common/Containers.h"
#include "common/DirHelper.h"
#include "drawing/DrawHelper.h"
#include "drawing/wxAgg2.h"

#include <algorithm>
#include <cmath>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(bcStaticLine, BitmapCanvasWidgetBase);

namespace {
const wxColour kLineCleared(0, 0, 0, 0);
const wxColour kDarkLine(62, 62, 62, 255);
constexpr int kLinePenSolid = 0;

RealPointArray lineSegment(double x1, double y1, double x2, double y2)
{
    RealPointArray points;
    points.Add(wxRealPoint(x1, y1));
    points.Add(wxRealPoint(x2, y2));
    return points;
}
} // namespace

bcStaticLine::bcStaticLine() = default;

bcStaticLine::bcStaticLine(BitmapCanvasParentBase* parent, int id, const wxPoint& pos, const wxSize& size,
                           long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    if (size == wxDefaultSize)
        SetProperty(BCW_SIZE, wxRealSize(100, 3), false);
    DrawWidget();
}

bcStaticLine::~bcStaticLine() = default;

void bcStaticLine::SetLabel(const wxString& text)
{
    m_label = text;
    Refresh(true);
}

void bcStaticLine::SetLabelPos(double pos)
{
    m_labelPos = pos;
    Refresh(true);
}

bool bcStaticLine::loadFont(wxAgg2& canvas)
{
    // Measuring and drawing both load the font here, so the gap cut into the line matches the text
    // drawn in it.
    return canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + GetSysString(2009), GetSysDouble(2010),
                             GetSysDouble(2011), 0);
}

wxRect bcStaticLine::GetTextBox()
{
    // This canvas only carries the font for measuring, so the text need not fit into its 10 x 10
    // pixels.
    wxAgg2 scratch(10, 10, kLineCleared);
    if (!loadFont(scratch))
        return wxRect(0, 0, 0, 0);
    return scratch.getTTFTextBound(m_label, 0, 0, 0).GetOuterBox();
}

void bcStaticLine::DrawWidget()
{
    wxRealSize size = GetSize();
    wxRect label(0, 0, 0, 0);
    if (!m_label.empty())
    {
        // The old rectangle is registered before the size may change below.
        if (m_parent)
            m_parent->AddRefreshRect(GetRect());
        label = GetTextBox();
        size.height = std::max(size.height, double(label.height));
        SetProperty(BCW_SIZE, size, false);
    }
    // Below one pixel there is nothing to show; the widget keeps what it showed last.
    if (!(size.width >= 1 && size.height >= 1))
        return;
    wxAgg2 canvas(unsigned(std::ceil(size.width)), unsigned(std::ceil(size.height)), kLineCleared);
    if (!canvas.IsCreated())
        return;

    const long style = GetStyle();
    std::vector<RealPointArray> segments;
    double p = 0;
    if (style & BCSL_HORIZONTAL)
    {
        // The half puts the line on a pixel's centre, which keeps a thin line sharp under
        // anti-aliasing. A height of 3 gives 1.5, a height of 18 gives 11.5.
        const double y = std::floor(0.66 * size.height) + 0.5;
        p = m_labelPos;
        // At a width of 200, 0.25 becomes 50, while 1 stays one pixel.
        if (p > 0.0001 && p < 1)
            p *= size.width;
        if (!m_label.empty())
        {
            segments.push_back(lineSegment(0, y, p, y));
            // With p 50, gap 3 and a label 40 wide, the text starts at 53 and the line resumes at
            // 96.
            segments.push_back(lineSegment(p + 2 * m_labelGap + label.width, y, size.width - 1, y));
        }
        else
            segments.push_back(lineSegment(0, y, size.width - 1, y));
    }
    else if (style & BCSL_VERTICAL)
    {
        const double x = std::floor(0.5 * size.width) + 0.5;
        segments.push_back(lineSegment(x, 0, x, size.height - 1));
    }

    canvas.getPen()->SetStyle(kLinePenSolid);
    canvas.setPen(kDarkLine);
    for (const RealPointArray& s : segments)
        canvas.drawLine(s, false);
    canvas.setPen(GetSysColor(2014));
    // This pass moves the segments themselves, so it must follow the dark one.
    for (RealPointArray& s : segments)
    {
        DrawHelper::OffsetPath(s, wxRealPoint(1, 1));
        canvas.drawLine(s, false);
    }

    // The lines stand also without the label's font.
    if (!m_label.empty() && loadFont(canvas))
    {
        const double tx = std::ceil(p + m_labelGap);
        const double ty = std::ceil(0.7 * label.height);
        // The shifted copy is drawn first, so that the text proper covers it where they overlap.
        canvas.setPen(GetSysColor(2014));
        canvas.drawTTFText(tx + 1, ty + 1, m_label, 0);
        canvas.setPen(GetSysColor(2012));
        canvas.drawTTFText(tx, ty, m_label, 0);
    }
    render(canvas);
}
