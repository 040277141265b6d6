// The log graph, part: its markers, tooltip, key panel and notes, and its paint with the pacing of it.
#include "loghistory/graph/MVG_ToolbarPanel.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "loghistory/graph/MultiValueGraphParts.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "descriptors/FlagDescStore.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/graph/HelpPanelText.h"
#include "loghistory/graph/LaneGeometry.h"
#include "loghistory/graph/LogGraphNavigation.h"
#include "loghistory/graph/NumValueBoxes.h"
#include "loghistory/graph/SelectionSaver.h"
#include "loghistory/graph/SummaryBar.h"
#include "loghistory/graph/TimeRulerLayout.h"
#include "loghistory/ui/SearchDialog.h"
#include "loghistory/ui/SearchResultDialog.h"
#include "widgets/GaugeType.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/WidgetFactory.h"

#include <memory>
#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

#include <algorithm>
#include <cmath>
#include <wx/checkbox.h>
#include <wx/sizer.h>

namespace {
// The lane layer over the background as an opaque picture: one integer blend per pixel here is far
// cheaper than handing a bitmap with alpha to the window system on every paint.
wxBitmap mvgOpaqueLanes(const wxImage& layer, const wxColour& bg)
{
    // The result has no alpha and is drawn without a mask. The background colour is part of the
    // pixels, so a picture made for one background can't be used with another.
    const int w = layer.GetWidth(), h = layer.GetHeight();
    wxImage out(w, h, false);
    unsigned char* d = out.GetData();
    const unsigned char* src = layer.GetData();
    const unsigned char* alpha = layer.HasAlpha() ? layer.GetAlpha() : nullptr;
    const unsigned back[3] = {bg.Red(), bg.Green(), bg.Blue()};
    // The product is formed in size_t, so a large layer can't overflow int.
    const size_t count = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < count; ++i)
    {
        // A layer without an alpha channel counts as fully opaque and is copied unchanged: (s *
        // 255 + 127) / 255 gives s again.
        const unsigned a = alpha ? alpha[i] : 255u;
        // Adding 127 rounds to the nearest value instead of cutting off. A source of 200 with
        // alpha 103 over black gives 20600 + 127, and divided by 255 that is 81, where plain
        // division would give 80. The largest sum, 65152, fits easily.
        for (int c = 0; c < 3; ++c)
            d[i * 3 + c] =
                static_cast<unsigned char>((src[i * 3 + c] * a + back[c] * (255u - a) + 127u) / 255u);
    }
    return wxBitmap(out, 24);
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Markers

void MultiValueGraph::InitMarkerDesc(const wxVariantHash& stored, bool loadFailed)
{
    struct Names
    {
        int kind;
        const char* title;
        const char* prefix;
        const char* key;
    };
    for (const Names& n :
         {Names{kUserMarker, "User marker", "summarybar_usermarker_", "showusermarker"},
          Names{kStaticMarker, "Static marker", "summarybar_staticmarker_", "showstaticmarker"}})
    {
        // Only the names of theme properties are kept here, not their values. The plain color and
        // width serve the summary bar and the graph variants serve the lanes, for example
        // summarybar_usermarker_graphcolor. They are looked up at each paint, so a new theme takes
        // effect without another call here.
        MarkerKind& m = m_markers[n.kind];
        m.title = n.title;
        m.color = wxString(n.prefix) + "color";
        m.width = wxString(n.prefix) + "width";
        m.graphColor = wxString(n.prefix) + "graphcolor";
        m.graphWidth = wxString(n.prefix) + "graphwidth";
        // If the stored settings could not be loaded, both kinds are shown. If they loaded but the
        // key is missing or null, the kind stays hidden.
        bool show = loadFailed;
        const auto it = stored.find(n.key);
        if (!loadFailed && it != stored.end() && !it->second.IsNull())
            it->second.Convert(&show);
        m.show = show;
    }
}

// Refills the record indices of each kind from the history. The old ones are cleared first even
// without a history, so markers of a log that is gone don't stay on the graph. Titles, colours and
// the show state are kept.
void MultiValueGraph::ReadMarkers()
{
    for (auto& kind : m_markers)
    {
        kind.second.indices.clear();
        if (!m_history)
            continue;
        IntArray list;
        m_history->getMarkers(list, static_cast<unsigned char>(kind.first));
        for (size_t i = 0; i < list.GetCount(); ++i)
            kind.second.indices.push_back(list[i]);
    }
}

void MultiValueGraph::ShowMarkers(int kind, bool show)
{
    // Looked up with find because indexing the map would add an empty marker kind for an unknown
    // number.
    const auto it = m_markers.find(kind);
    if (it == m_markers.end())
        return;
    it->second.show = show;
    m_needRepaint = true;
}

// Shows one check box per marker kind. The boxes belong to the dialog, which lives on the stack,
// so their values are read before this method returns. Cancelling leaves the show states
// untouched, as nothing is written before the answer.
void MultiValueGraph::OpenMarkerSettingsDialog()
{
    wxDialog dialog(this, wxID_ANY, "Show or hide markers:", wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    std::map<int, wxCheckBox*> boxes;
    for (const auto& kind : m_markers)
    {
        auto* box = new wxCheckBox(&dialog, wxID_ANY, kind.second.title);
        box->SetValue(kind.second.show);
        sizer->Add(box, 0, wxALL, 5);
        boxes[kind.first] = box;
    }
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    const int answer = m_markerDialogAnswer ? m_markerDialogAnswer(dialog) : dialog.ShowModal();
    if (answer != wxID_OK)
        return;
    for (const auto& box : boxes)
        m_markers[box.first].show = box.second->GetValue();
    m_needRepaint = true;
}

// Moves the cursor to a neighbouring marker of the kinds now shown; hidden kinds are no target.
// The indices are gathered kind by kind and so are not in order as a whole. A negative target
// means there is none in that direction, and the cursor stays.
void MultiValueGraph::JumpCursorToMarker(bool next)
{
    if (IsSlimData())
        return;
    std::vector<int> all;
    for (const auto& kind : m_markers)
        if (kind.second.show)
            all.insert(all.end(), kind.second.indices.begin(), kind.second.indices.end());
    const int target = loggraph::MarkerJumpTarget(all, m_cursor, next);
    if (target < 0)
        return;
    // The jump ends a selection. With the old anchor kept, the selected range would stretch to the
    // marker.
    m_anchor = -1;
    MoveCursorTo(target);
    m_needRepaint = true;
}

// The tooltip takes the theme's colours: the graph's background inside, its text colour for text and
// border. A theme without them keeps the tooltip's own, so that the text never vanishes.
void MultiValueGraph::InitToolTipper()
{
    const MultiGraphTheme& theme = Theme();
    wxVariantIntHash table;
    // The pointer hangs from the box's lower side down to the summary bar.
    table[TTP_ARROW_SIDE] = 2L;
    table[TTP_ARROW_SIZE] = 6.0;
    table[TTP_CORNER_STYLE] = 0L;
    table[TTP_ARROW_POSITION] = 0.5;
    table[TTP_BORDER_WIDTH] = 1.5;
    table[TTP_FONT_SIZE] = 11.0;
    table[TTP_CORNER_RADIUS] = 3.5;
    // Asking with an invalid colour as the default lets IsOk tell a missing theme colour from a
    // present one, so that the fallback can be chosen separately for each property.
    const wxColour fill = theme.GetColor("bgcolor", wxNullColour);
    const wxColour text = theme.GetColor("textcolor", wxNullColour);
    table[TTP_FILL_COLOR] = TTPColour(fill.IsOk() ? fill : wxColour(255, 255, 225));
    table[TTP_BORDER_COLOR] = TTPColour(text.IsOk() ? text : wxColour(60, 60, 60));
    table[TTP_TEXT_COLOR] = TTPColour(text.IsOk() ? text : wxColour(0, 0, 0));
    m_toolTip.SetProperties(table);
}

// The key list of the graph's hot-key profile, as it was when the graph was made: a label with a
// translucent white rounded box, titles on the left, their keys 5 pixels after the widest title.
void MultiValueGraph::DrawHelpPanel()
{
    HotKeyDescArray list;
    m_hotKeys->GetHotKeyList(list, nullptr);
    std::vector<std::pair<wxString, wxString>> bindings;
    for (size_t i = 0; i < list.GetCount(); ++i)
        bindings.emplace_back(list[i].m_title, list[i].m_keystring);
    // The text is kept as a member because FitHelpPanel and ScrollHelpPanel lay it out again and
    // again, without asking the hot keys anew.
    m_helpText = loggraph::BuildHelpPanelText(std::move(bindings));

    // The label is made once and reused by later calls, which replace its texts and set the same
    // properties again.
    if (!m_helpPanel)
        m_helpPanel = new bcLabel(&m_canvasHost, wxID_ANY, wxString(), wxPoint(0, 0), wxDefaultSize,
                                  BCL_AUTOSIZE | BCL_CURVED, false);
    m_helpPanel->SetProperty(BCS_BACKGROUND_COLOR, wxColour(255, 255, 255, 240), false);
    m_helpPanel->SetProperty(BCS_BORDER_COLOR, *wxBLACK, false);
    m_helpPanel->SetProperty(BCS_BORDER_WIDTH, 2.0, false);
    m_helpPanel->SetProperty(BCS_CORNER_RADIUS, 3.0, false);
    m_helpPanel->SetProperty(BCS_PADDING, 3.0, false);
    FitHelpPanel();
}

// The area the key list may cover, with a margin of 2 pixels on each side. For a client of 800 by
// 600, a caption of 20, a toolbar of 30 and the scrollbar in the caption, it starts at 2, 52 and
// measures 796 by 546. In a very small window the sizes stop at 0 and don't turn negative.
wxRect MultiValueGraph::GetHelpPanelRoom() const
{
    const wxSize c = GetClientSize();
    const int top = m_captionSize + (m_toolbar ? ToolbarHeight() : 0);
    const int bottom = m_scrollBarPos == 1 ? c.y - m_statusBarSize - m_scrollBarSize : c.y;
    return wxRect(2, top + 2, std::max(0, c.x - 4), std::max(0, bottom - top - 4));
}

wxSize MultiValueGraph::LayOutHelpPanel(double textHeight, int columns, int first, int count)
{
    constexpr int kColumnGap = 12;
    // Each column takes two text levels, titles on the even and keys on the odd one. All of them
    // are emptied first, or a layout with fewer columns would leave texts of an earlier, wider one
    // standing.
    for (int level = 0; level < 2 * kHelpColumnsMax; ++level)
        m_helpPanel->ChangeLabel(wxString(), static_cast<unsigned char>(level));
    // The escape character is switched off for the split, since wxSplit would otherwise treat a
    // backslash, which can be the name of a key, as an escape and miscount the lines.
    const int total = static_cast<int>(wxSplit(m_helpText.titles, '\n', '\0').size());
    loggraph::HelpPanelText shown = loggraph::HelpLines(m_helpText, first, count);
    if (count < total)
    {
        // The list goes on above or below: the last line says which lines these are and how to see more.
        shown.titles << "\n"
                     << wxString::Format("Lines %d-%d of %d: the wheel scrolls", first + 1,
                                         std::min(total, first + count), total);
        // The keys get an empty line to match the hint, so that both texts have the same number of
        // lines when they are split into columns.
        shown.keys << "\n";
    }
    TextDesc text;
    text.m_height = textHeight;
    text.m_colour = *wxBLACK;
    text.m_fontFile = "arial.ttf";
    double x = 0;
    int level = 0;
    for (const loggraph::HelpPanelText& column : loggraph::SplitHelpColumns(shown, columns))
    {
        TextDesc titles = text;
        titles.m_text = column.titles;
        titles.m_level = static_cast<std::uint8_t>(level++);
        titles.m_position.x = x;
        TextDesc keys = text;
        keys.m_text = column.keys;
        keys.m_level = static_cast<std::uint8_t>(level++);
        // The keys start 5 pixels after the widest title of their own column. With titles 120 wide
        // and keys 60 wide, the keys begin at 125 and the next column at 125 + 60 + 12 = 197.
        keys.m_position.x = x + m_helpPanel->GetTextBox(titles).width + 5;
        m_helpPanel->ChangeLabel(titles);
        m_helpPanel->ChangeLabel(keys);
        x = keys.m_position.x + m_helpPanel->GetTextBox(keys).width + kColumnGap;
    }
    // As the label sizes itself: the texts, the padding and the frame on both sides.
    const wxRect box = m_helpPanel->GetTextBox(-1);
    // The 10 is the padding of 3 and the border of 2 from DrawHelpPanel, on both sides. A change
    // of those values has to be made here and in FitHelpPanel, which subtracts the same 10.
    return wxSize(box.width + 10, box.height + 10);
}

// The largest text (13 down to 9 pixels) in the fewest columns that fits the room below the toolbar,
// where the graph paints alone: no line is cut and no child window draws over the list. Where even the
// smallest does not fit, the list keeps an 11-pixel text in as many columns as the width takes and shows
// the lines that fit, which the wheel scrolls.
void MultiValueGraph::FitHelpPanel()
{
    const wxRect room = GetHelpPanelRoom();
    // Remembered so that PaintHelpPanel can tell when the room has changed and the fit is out of
    // date.
    m_helpPanelRoom = room.GetSize();
    const int total = static_cast<int>(wxSplit(m_helpText.titles, '\n', '\0').size());
    bool fitted = false;
    // The height is the outer loop, so a larger text in more columns is preferred to a smaller one
    // in fewer. Each try lays out the whole list, and the first that fits ends both loops with its
    // height and columns stored.
    for (double height = 13; height >= 9 && !fitted; --height)
        for (int columns = 1; columns <= kHelpColumnsMax && !fitted; ++columns)
        {
            const wxSize size = LayOutHelpPanel(height, columns, 0, total);
            fitted = size.x <= room.width && size.y <= room.height;
            m_helpTextHeight = height;
            m_helpColumns = columns;
        }
    m_helpVisibleLines = total;
    if (!fitted)
    {
        constexpr double kScrolledHeight = 11;
        int columns = kHelpColumnsMax;
        // Columns are taken away until the width fits, but one is kept even where that is still
        // too wide.
        while (columns > 1 && LayOutHelpPanel(kScrolledHeight, columns, 0, total).x > room.width)
            --columns;
        // One column's line pitch, from the whole list laid out in it; one line is kept for the hint.
        const int perColumn = (total + columns - 1) / std::max(1, columns);
        // For 50 lines in 3 columns, one column holds 17. If the panel is 248 high, the pitch is
        // 238 / 17 = 14. A room 150 high then takes 140 / 14 = 10 rows, less one for the hint, so
        // 9 rows and 27 lines are shown. At least one row is kept, however low the room.
        const wxSize whole = LayOutHelpPanel(kScrolledHeight, columns, 0, total);
        const double pitch = static_cast<double>(whole.y - 10) / std::max(1, perColumn);
        const int rows = std::max(1, static_cast<int>((room.height - 10) / std::max(1.0, pitch)) - 1);
        m_helpVisibleLines = std::min(total, rows * columns);
        m_helpTextHeight = kScrolledHeight;
        m_helpColumns = columns;
    }
    // The number of visible lines may have grown since the list was scrolled, so the first line is
    // pulled back until the last page is full. With 50 lines and 27 visible, it is at most 23. A
    // list that fits starts at 0.
    m_helpFirstLine = std::clamp(m_helpFirstLine, 0, std::max(0, total - m_helpVisibleLines));
    // The tries above left the label in whatever state was measured last, so the chosen layout has
    // to be set once more before drawing.
    LayOutHelpPanel(m_helpTextHeight, m_helpColumns, m_helpFirstLine, m_helpVisibleLines);
    m_helpPanel->DrawWidget();
    m_helpPanel->Show(m_helpShown);
}

// Moves the visible part by a number of lines, negative for upwards, with the text height and
// columns of the last fit. The result is false when nothing moved: at either end, or when the
// whole list is visible, as the only possible first line is then 0.
bool MultiValueGraph::ScrollHelpPanel(int lines)
{
    const int total = static_cast<int>(wxSplit(m_helpText.titles, '\n', '\0').size());
    const int first = std::clamp(m_helpFirstLine + lines, 0, std::max(0, total - m_helpVisibleLines));
    if (first == m_helpFirstLine)
        return false;
    m_helpFirstLine = first;
    LayOutHelpPanel(m_helpTextHeight, m_helpColumns, m_helpFirstLine, m_helpVisibleLines);
    m_helpPanel->DrawWidget();
    m_changeFlags |= CHANGED_HELP_PANEL;
    m_needRepaint = true;
    return true;
}

wxRect MultiValueGraph::GetHelpPanelRect() const
{
    if (!m_helpPanel)
        return wxRect();
    const wxSize size = m_helpPanel->GetSize().Ceil();
    const wxSize c = GetClientSize();
    // In the middle of the graph, moved only as far as it takes to stay in the room below the toolbar.
    const wxRect room = GetHelpPanelRoom();
    // The panel is centred on the client area: 300 wide in 800 gives 250. The inner limit keeps
    // its right edge in the room, and the outer one wins if the panel is too wide, so its left
    // side stays visible. GetRight names the last pixel inside, hence the + 1.
    const int x = std::max(room.x, std::min((c.x - size.x) / 2, room.GetRight() + 1 - size.x));
    const int y = std::max(room.y, std::min((c.y - size.y) / 2, room.GetBottom() + 1 - size.y));
    return wxRect(x, y, size.x, size.y);
}

void MultiValueGraph::PaintHelpPanel(wxDC& dc)
{
    if (!m_helpPanel)
        return;
    // A resize is noticed here, at paint time. While the panel is hidden the refit is put off,
    // since trying the layouts takes many measurements.
    if (m_helpShown && GetHelpPanelRoom().GetSize() != m_helpPanelRoom)
        FitHelpPanel();
    m_helpPanel->Show(m_helpShown);
    m_helpPanel->SetPosition(GetHelpPanelRect().GetPosition());
    m_canvasHost.PaintWidgets(dc, wxRect(GetClientSize()));
}

// Prepares the tooltip of one record as a bitmap, which PaintMarkerToolTip later places. A
// negative index removes it. If the record can't be read or has no time, the previous bitmap
// stays.
void MultiValueGraph::DrawMarkerToolTip(int index)
{
    if (index < 0)
    {
        m_toolTipLayer = wxBitmap();
        return;
    }
    if (!m_history || index >= getHistoryLen())
        return;
    const std::unique_ptr<DoubleHash> record = mvgpart::fetchRecord(*m_history, index);
    if (!record)
        return;
    const auto time = record->find("time");
    if (time == record->end())
        return;
    // Times are stored in seconds and rounded to whole milliseconds, so 12.3456 becomes 12346.
    const int ms = static_cast<int>(std::lround(time->second * 1000.0));
    m_toolTip.SetProperty(TTP_TEXT,
                          wxString::Format("Idx: %i\nTime: ", index) + loggraph::FormatTimeSpan(ms, true));
    // The value -2000 means that no anchor was set; PaintMarkerToolTip uses the same default. The
    // text has to be set before this point, because CalcSize depends on it and the pointer's place
    // along the box depends on that width.
    const double x = m_toolTip.GetProperty(TTP_GRAPH_ANCHOR_X, -2000.0).GetDouble();
    m_toolTip.SetProperty(TTP_ARROW_POSITION,
                          loggraph::TooltipPointerFraction(x, m_toolTip.CalcSize().x, GetClientSize().x));
    // DrawBox hands over a new bitmap that has to be deleted here; the copy in m_toolTipLayer
    // shares its data by reference count. Without a bitmap the layer becomes invalid and nothing
    // is drawn.
    std::unique_ptr<wxBitmap> box(m_toolTip.DrawBox(wxVariant(), 0));
    m_toolTipLayer = box ? *box : wxBitmap();
}

// Each shown marker on screen is a line at its record's column right edge, across the lanes.
void MultiValueGraph::PaintMarkers(wxDC& dc, int first, int last)
{
    const MultiGraphTheme& theme = Theme();
    // Without a pen the rectangle is filled to exactly its width; an outline would add its own
    // pixels in another colour.
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const auto& kind : m_markers)
    {
        if (!kind.second.show)
            continue;
        // Fractions are rounded up to whole pixels, so a theme width of 1.5 draws 2.
        const int w = static_cast<int>(std::ceil(theme.GetDouble(kind.second.graphWidth, 1.0)));
        const wxColour fallback = kind.first == kUserMarker ? wxColour(0, 200, 255) : wxColour(255, 0, 255);
        const wxColour colour = theme.GetColor(kind.second.graphColor, fallback);
        if (w < 1 || !colour.IsOk())
            continue; // a theme width below one pixel hides this kind's lines
        dc.SetBrush(wxBrush(colour));
        for (const int i : kind.second.indices)
        {
            // The index range is tested first because it is cheaper than the position. A record
            // inside the range can still have no column of its own, which RecordX reports as a
            // negative value.
            if (i < first || i > last)
                continue;
            const int x = RecordX(i);
            if (x < 0)
                continue;
            // The line ends at the column's edge and grows to the left: with x at 300 and a width
            // of 2 it covers pixels 298 and 299. The cursor is placed the same way, so the two
            // coincide on the same record.
            dc.DrawRectangle(x - w, m_lanesArea.y, w, m_lanesArea.height + m_cellSeparator);
        }
    }
}

// Online, when the session's older records are gone (memory dropped them and no log file has them),
// the graph's first column says so rather than the graph beginning there unexplained.
void MultiValueGraph::PaintOlderNote(wxDC& dc)
{
    // The screen at the start: its first column is the first record's (or the first of its own records
    // at a resolution above one).
    if (!m_history || GetLeftIdx() > std::max(1, m_zoom.resolution))
        return;
    const wxString note = m_history->olderRecordsNote();
    if (note.empty())
        return;
    const wxColour colour(255, 160, 0);
    dc.SetPen(wxPen(colour, 2, wxPENSTYLE_SHORT_DASH));
    dc.DrawLine(m_lanesArea.x + 4, m_lanesArea.y, m_lanesArea.x + 4, m_lanesArea.GetBottom());
    dc.SetTextForeground(colour);
    dc.SetTextBackground(*wxBLACK);
    // A solid text background keeps the note readable over the curves. It is set back below,
    // because the same device context goes on to draw the ruler and other texts.
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    int y = m_lanesArea.y + m_lanesArea.height / 3;
    for (const wxString& line : wxSplit(note, '\n'))
    {
        dc.DrawText(line, m_lanesArea.x + 8, y);
        y += dc.GetCharHeight() + 1;
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

// ---------------------------------------------------------------------------------------------------
// Painting and pacing

void MultiValueGraph::SetClock(std::function<int64_t()> clock)
{
    // The pacer asks the clock through this object at each use, so the clock is stored first. A
    // new pacer is made with it, since times remembered from the old clock would mean nothing on
    // the new one.
    m_clock = std::move(clock);
    m_pacer = std::make_unique<loggraph::RepaintPacer>([this] { return m_clock(); });
}

// Asks the pacer whether a paint is due, giving it the wish for one, the change flags and what
// would be on screen now: the size and the first and last index. The result tells whether a paint
// was requested.
bool MultiValueGraph::RefreshTick()
{
    const wxSize c = GetClientSize();
    const loggraph::RepaintPacer::Painted now{c.x, c.y, GetLeftIdx(), GetRightIdx()};
    if (m_pacer->Tick(m_needRepaint, m_changeFlags, now) != loggraph::RepaintPacer::Action::Repaint)
        return false;
    // Refresh queues the paint and does not draw at once. The background is not erased beforehand
    // because PaintTo clears the whole area itself, and erasing it twice would flicker.
    Refresh(false);
    return true;
}

void MultiValueGraph::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == 2)
        RefreshTick();
}

void MultiValueGraph::OnPaint(wxPaintEvent&)
{
    // The drawing goes to a buffer and reaches the window in one piece. PaintTo takes any device
    // context, so the same picture can be drawn elsewhere than in the window.
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

void MultiValueGraph::PaintTo(wxDC& dc)
{
    // The order of the calls is the stacking order. The lanes come first because their picture is
    // opaque and would cover anything beneath, and the help panel and tooltip come last to lie
    // over the rest.
    const MultiGraphTheme& theme = Theme();
    const wxSize c = GetClientSize();
    const wxColour bg = theme.GetColor("bgcolor", wxColour(0, 0, 0));
    const wxColour fg = theme.GetColor("fgcolor", wxColour(255, 255, 255));
    dc.SetBackground(wxBrush(bg));
    dc.Clear();
    // With slim data there are no lanes to draw: a text centred in the window replaces the whole
    // graph, and it is kept in m_slimTextShown as the text last painted.
    if (IsSlimData())
    {
        const wxString text = GetSlimText();
        m_slimTextShown = text;
        const wxSize t = m_graphText.Measure(text);
        m_graphText.Draw(dc, text, (c.x - t.x) / 2, (c.y - t.y) / 2, fg);
        return;
    }
    PaintLanes(dc, bg);
    PaintTitles(dc, fg);
    PaintSelectionAndCursor(dc);
    PaintTimeRuler(dc, fg);
    const wxRect bar = PaintSummaryBar(dc, fg);
    // Status bar.
    SetStatusBarLayout();
    m_statusBar.DrawStatusBar(dc);

    PaintHelpPanel(dc);
    PaintMarkerToolTip(dc, bar);
}

void MultiValueGraph::PaintLanes(wxDC& dc, const wxColour& bg)
{
    const MultiGraphTheme& theme = Theme();
    const wxSize c = GetClientSize();
    // The lanes layer, then the lane separators over it.
    const wxImage& layer = m_lanes.Layer();
    if (layer.IsOk())
    {
        // The blended picture is reused from paint to paint, so moving the cursor costs no new
        // blend. As the background is blended in, a change of it needs the stale flag just as a
        // change of the layer does.
        if (!m_lanesPicture.IsOk() || m_lanesPictureStale)
        {
            m_lanesPicture = mvgOpaqueLanes(layer, bg);
            m_lanesPictureStale = false;
        }
        // The layer is aligned to the right edge: one 700 wide in a window of 800 starts at 100. A
        // layer wider than the window gets a negative start, and its left part falls outside.
        dc.DrawBitmap(m_lanesPicture, c.x - layer.GetWidth(), m_lanesArea.y, false);
    }

    const int lanes = static_cast<int>(Desc().m_nodes.size());
    dc.SetPen(wxPen(theme.GetColor("separatorcolor", wxColour(80, 80, 80))));
    // One line below each lane, the last included. The counter runs from 1 while LaneBounds takes
    // the lane from 0, hence the i - 1.
    for (int i = 1; i <= lanes; ++i)
    {
        const loggraph::LaneSpan span =
            loggraph::LaneBounds(m_lanesArea.height, lanes, i - 1, m_cellSeparator);
        dc.DrawLine(0, m_lanesArea.y + span.bottom + 1, c.x, m_lanesArea.y + span.bottom + 1);
    }
}

void MultiValueGraph::PaintTitles(wxDC& dc, const wxColour& fg)
{
    const wxSize c = GetClientSize();
    const int lanes = static_cast<int>(Desc().m_nodes.size());
    // Titles with the values of the cursor's record once the user chose one, else of the record the
    // program shows.
    const DoubleHash* atCursor = nullptr;
    int shownIndex = m_cursor;
    if (m_cursorChosen)
    {
        // If no column stands on the cursor's record, there are no values, and the titles show the
        // symbol names without numbers.
        for (const auto& col : m_lanes.Columns())
            if (col->recordIndex == m_cursor)
                atCursor = col->GetValues();
    }
    else
    {
        atCursor = ProgramValues();
        shownIndex = m_programIndex;
    }
    // Copied, because the source is a lane column or the cached program record, and either can
    // change after this paint.
    m_titleValuesShown = atCursor ? *atCursor : DoubleHash();
    // The caption names the moment of those values at its right end, so that a title beside a gauge
    // showing another record (the replay going on while the graph keeps its cursor) says which it shows.
    m_infoTextShown.clear();
    if (atCursor)
    {
        const auto t = atCursor->find("time");
        if (t != atCursor->end())
        {
            m_infoTextShown =
                loggraph::CurrentTimeText(static_cast<int>(std::lround(t->second * 1000.0)), shownIndex);
            // The text ends 5 pixels before the right edge and is centred in the caption's height;
            // a text higher than the caption starts at 0.
            const wxSize size = m_graphText.Measure(m_infoTextShown);
            m_graphText.Draw(dc, m_infoTextShown, c.x - size.x - 5, std::max(0, (m_captionSize - size.y) / 2),
                             fg);
        }
    }
    int lane = 0;
    // Rebuilt at each paint so that GetHoverSymbolByPos hits the titles where they were drawn
    // last.
    m_titleRects.clear();
    for (const MultiGraphDescNode& node : Desc().m_nodes)
    {
        const loggraph::LaneSpan span =
            loggraph::LaneBounds(m_lanesArea.height, lanes, lane++, m_cellSeparator);
        int x = 5;
        for (const wxVariantHash& stored : node.m_symbols)
        {
            const auto nameIt = stored.find("name");
            if (nameIt == stored.end())
                continue;
            const wxString name = nameIt->second.MakeString();
            // The number format and unit of the symbol's gauge descriptor, as the lanes were configured.
            wxVariantHash entry(stored);
            // What the profile's entry sets itself has priority; the descriptor's texts only fill
            // in keys it lacks.
            for (const auto& [key, value] : m_entryTexts[name])
                if (entry.find(key) == entry.end())
                    entry[key] = value;
            const wxColour colour = mvgpart::mvgReadColour(entry, "color");
            wxString text = name;
            if (atCursor)
            {
                const auto v = atCursor->find(name);
                const auto fmt = entry.find("numformat");
                const auto unit = entry.find("unit");
                // A symbol missing from this record keeps its bare name, so a gap is not mistaken
                // for a zero. The format falls back to %g, the unit to an empty text, and an
                // absent scale is passed on as absent instead of as 1.
                if (v != atCursor->end())
                {
                    double scale = 1.0;
                    const bool scaled = mvgpart::mvgReadDouble(entry, "scale", scale);
                    const auto off = m_offsets.find(name);
                    text +=
                        " " + loggraph::ValueBoxText(
                                  v->second, fmt == entry.end() ? wxString("%g") : fmt->second.MakeString(),
                                  unit == entry.end() ? wxString() : unit->second.MakeString(),
                                  scaled ? std::optional<double>(scale) : std::nullopt,
                                  off == m_offsets.end() ? 0 : off->second);
                }
            }
            const auto stat = m_overallStats.find(name);
            if (stat != m_overallStats.end())
            {
                double max = 0, min = 0;
                // The whole-log maximum and minimum are added as a pair; if either can't be read,
                // neither is shown.
                if (mvgpart::mvgReadDouble(stat->second, "max", max) &&
                    mvgpart::mvgReadDouble(stat->second, "min", min))
                {
                    const auto fmt = entry.find("numformat");
                    text +=
                        " " + loggraph::ValueBoxStatText(
                                  max, min, fmt == entry.end() ? wxString("%g") : fmt->second.MakeString());
                }
            }
            // Each lane's titles share a single line, so a line break from a format or unit
            // becomes a space.
            text.Replace("\n", " ");
            if (name == m_selectedSymbol)
                text = "> " + text;
            const wxRect drawn =
                m_graphText.Draw(dc, text, x, m_lanesArea.y + span.top + 2, colour.IsOk() ? colour : fg);
            // The drawn rectangle serves twice: as the hit area for the popup, and to place the
            // next title 12 pixels after this one.
            m_titleRects.emplace_back(name, drawn);
            x += drawn.width + 12;
        }
    }
}

void MultiValueGraph::PaintSelectionAndCursor(wxDC& dc)
{
    const MultiGraphTheme& theme = Theme();
    // Selected area, then the cursor at its column's right edge.
    const auto sel = GetSelection();
    if (sel.first >= 0)
    {
        // RecordX is negative for a record without a column on screen, so an end beyond the
        // visible range is moved to the lane area's edge. With records 100 to 200 visible, a
        // selection of 50 to 150 is shaded from the left edge, while one of 50 to 80 leaves the
        // right end at -1 and draws nothing.
        int x1 = RecordX(sel.first), x2 = RecordX(sel.second);
        if (x1 < 0)
            x1 = sel.first < GetLeftIdx() ? m_lanesArea.x : -1;
        if (x2 < 0)
            x2 = sel.second > GetRightIdx() ? m_lanesArea.GetRight() : -1;
        if (x1 >= 0 && x2 >= x1)
        {
            // An image needs at least one pixel each way, and a selection within one column has no
            // width of its own.
            wxImage shade(std::max(1, x2 - x1), std::max(1, m_lanesArea.height));
            const wxColour sc = theme.GetColor("selectcolor", wxColour(60, 120, 255));
            shade.SetRGB(wxRect(0, 0, shade.GetWidth(), shade.GetHeight()), sc.Red(), sc.Green(), sc.Blue());
            shade.InitAlpha();
            // The shade is about a third opaque, 80 of 255, so the curves stay visible under it.
            std::fill(shade.GetAlpha(), shade.GetAlpha() + shade.GetWidth() * shade.GetHeight(),
                      static_cast<unsigned char>(80));
            dc.DrawBitmap(wxBitmap(shade, 32), x1, m_lanesArea.y, true);
        }
    }
    PaintMarkers(dc, GetLeftIdx(), GetRightIdx());
    PaintOlderNote(dc);
    // The cursor is drawn after the shade, the markers and the note, so it stays visible where
    // they coincide. A negative position means the cursor's record is off screen.
    const int cx = RecordX(m_cursor);
    if (cx >= 0)
    {
        const int w = static_cast<int>(m_cursorWidth);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(theme.GetColor("cursorcolor", wxColour(255, 255, 0))));
        dc.DrawRectangle(cx - w, m_lanesArea.y, w, m_lanesArea.height + m_cellSeparator);
    }
}

void MultiValueGraph::PaintTimeRuler(wxDC& dc, const wxColour& fg)
{
    const MultiGraphTheme& theme = Theme();
    const wxSize c = GetClientSize();
    // Time ruler.
    std::vector<int> times;
    for (const auto& col : m_lanes.Columns())
    {
        const DoubleHash* values = col->GetValues();
        // A column without values or time contributes 0 and is not left out, because
        // LayoutRulerTicks gets only the first column's position and has to find the others by
        // their place in the list.
        int ms = 0;
        if (values)
        {
            const auto t = values->find("time");
            if (t != values->end())
                ms = static_cast<int>(std::lround(t->second * 1000));
        }
        times.push_back(ms);
    }
    // Without columns there is no first one to take the starting position from, and the ruler
    // stays blank.
    if (!m_lanes.Columns().empty())
    {
        const int rulerY = m_captionSize + ToolbarHeight();
        dc.SetPen(wxPen(fg));
        for (const loggraph::RulerTick& tick : loggraph::LayoutRulerTicks(
                 times, m_lanes.Columns().front()->x, c.x, theme.GetInt("timeruler_majordiv", 5)))
        {
            // The tick is a short line at the ruler's lower end, and its label stands 2 pixels to
            // the right at the ruler's top.
            dc.DrawLine(static_cast<int>(tick.x), rulerY + m_timeRulerSize - 4, static_cast<int>(tick.x),
                        rulerY + m_timeRulerSize);
            m_graphText.Draw(dc, tick.label, static_cast<int>(tick.x) + 2, rulerY, fg);
        }
    }
}

wxRect MultiValueGraph::PaintSummaryBar(wxDC& dc, const wxColour& fg)
{
    const MultiGraphTheme& theme = Theme();
    // Summary bar.
    loggraph::SummaryBarState s;
    const wxRect bar = GetSummaryBarRect();
    s.width = bar.width;
    s.height = bar.height;
    s.barTop = bar.y;
    s.records = getHistoryLen();
    // A negative cursor is drawn at the first record. The anchor is passed on as it is, since -1
    // has its own meaning there: no selection.
    s.cursor = std::max(0, m_cursor);
    s.anchor = m_anchor;
    s.cursorColour = theme.GetColor("cursorcolor", wxColour(255, 255, 0));
    s.frameColour = fg;
    s.selectColour = theme.GetColor("selectcolor", wxColour(60, 120, 255));
    s.hoverIndex = m_hoverMarker;
    for (size_t i = 0; i < m_searchResults.GetCount(); ++i)
        s.searchHits.emplace_back(m_searchResults[i].begin, m_searchResults[i].end);
    // Hidden kinds are left out altogether, so they yield no hit rectangles either, and the mouse
    // can't find them on the bar.
    for (const auto& kind : m_markers)
        if (kind.second.show)
            s.markers.push_back(
                {theme.GetColor(kind.second.color,
                                kind.first == kUserMarker ? wxColour(0, 200, 255) : wxColour(255, 0, 255)),
                 theme.GetDouble(kind.second.width, 1.0), kind.second.indices});
    const loggraph::SummaryBarImage summary = loggraph::DrawSummaryBar(s);
    if (summary.image.IsOk())
        dc.DrawBitmap(wxBitmap(summary.image, 32), bar.x, bar.y, true);
    // The hit rectangles come in the bar image's own horizontal coordinates and are moved by the
    // bar's left edge to match mouse positions. They are replaced at each paint, so they belong to
    // the bar last drawn.
    m_summaryHits = summary.hitRects;
    for (auto& hit : m_summaryHits)
        hit.second.x += bar.x;
    return bar;
}

void MultiValueGraph::PaintMarkerToolTip(wxDC& dc, const wxRect& bar)
{
    const wxSize c = GetClientSize();
    // The marker tooltip last, over everything, its pointer on the marker's tick.
    if (m_toolTipLayer.IsOk())
    {
        // With an anchor the bitmap is shifted until its pointer lies on it: an anchor at 400 and
        // a pointer 30 pixels into the box give a left edge of 370. Without one the box is centred
        // in the window.
        const double ax = m_toolTip.GetProperty(TTP_GRAPH_ANCHOR_X, -2000.0).GetDouble();
        const wxPoint tip = m_toolTip.GetArrowPoint();
        const int x = ax == -2000.0 ? (c.x - m_toolTipLayer.GetWidth()) / 2 : static_cast<int>(ax) - tip.x;
        // The box stands on the summary bar's upper edge. If it is higher than the space above, it
        // starts at the window's top and covers part of the bar.
        dc.DrawBitmap(m_toolTipLayer, x, std::max(0, bar.y - m_toolTipLayer.GetHeight()), true);
    }
}
