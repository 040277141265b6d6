// Painted tables of the tuning assistants: a grid of coloured cells with optional axis labels, a count
// per cell that decides whether its value shows, forced texts and fills, per-cell text colours, a custom
// colour scale and a marker floating at an operating point given in axis units.
#pragma once
#include "common/EditorEvents.h"
#include "common/QuorMatrix.h"
#include "common/VariableData.h"

#include <wx/dcbuffer.h>
#include <wx/panel.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

/// The root every table panel shares, so that a table event can name its sender.
class TablePanel : public wxPanel
{
public:
    using wxPanel::wxPanel;
};

/// Colour of 0xRRGGBB.
inline wxColour rgbColour(uint32_t rgb)
{
    return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

template <typename T> class TablePanelBase : public TablePanel
{
public:
    TablePanelBase(wxWindow* parent, int width, int height, const std::vector<int>& xAxis,
                   const std::vector<int>& yAxis, bool showHeaders, bool greyBorders)
        : TablePanel(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height),
                     wxTAB_TRAVERSAL | wxWANTS_CHARS),
          m_greyBorders(greyBorders), m_showHeaders(showHeaders), m_xAxis(xAxis), m_yAxis(yAxis),
          m_rows(unsigned(yAxis.size())), m_cols(unsigned(xAxis.size()))
    {
        setMatrix(nullptr, false);
        setCountMatrix(nullptr, false);
        m_textColours = std::make_unique<QuorMatrix<wxColour>>(m_rows, m_cols, *wxBLACK);
        m_valueFormat = std::is_integral<T>::value ? "%d" : "%.0f";
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetMinSize(wxSize(width, height));
        Bind(wxEVT_PAINT, &TablePanelBase::onPaint, this);
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            Refresh(false);
            e.Skip();
        });
    }

    ~TablePanelBase() override
    {
        m_textColours.reset();
        if (m_ownMatrix)
            delete m_matrix;
        if (m_ownCountMatrix)
            delete m_countMatrix;
    }

    /// Shows another matrix. Null gives an owned matrix of zeros. One of the panel's shape is copied
    /// into an owned one with `copy`, else shown as it stands (it stays the caller's, who keeps it alive
    /// while the panel shows it). One of another shape is copied where its cells meet the panel's, the
    /// rest 0, and false is returned.
    bool setMatrix(QuorMatrix<T>* m, bool copy)
    {
        m_minMaxValid = false;
        m_fullRedraw = true;
        return replace(m_matrix, m_ownMatrix, m, copy);
    }
    /// The same for the counts that decide whether a cell shows its value.
    bool setCountMatrix(QuorMatrix<T>* m, bool copy)
    {
        return replace(m_countMatrix, m_ownCountMatrix, m, copy);
    }
    const QuorMatrix<T>* matrix() const { return m_matrix; }
    const QuorMatrix<T>* countMatrix() const { return m_countMatrix; }

    unsigned rows() const { return m_rows; }
    unsigned cols() const { return m_cols; }
    /// The value shown at a cell; 0 outside the matrix.
    T value(unsigned r, unsigned c) const { return m_matrix ? m_matrix->get(r, c) : T(0); }
    /// Writes into the matrix shown (the caller's, when it was handed over without copying).
    void setValue(unsigned r, unsigned c, T v)
    {
        if (m_matrix)
            m_matrix->set(r, c, v);
    }
    void setCount(unsigned r, unsigned c, T v)
    {
        if (m_countMatrix)
            m_countMatrix->set(r, c, v);
    }
    void setAllCounts(T v)
    {
        if (m_countMatrix)
            m_countMatrix->fill(v);
    }
    void setCellTextColor(unsigned r, unsigned c, const wxColour& colour)
    {
        if (r < m_rows && c < m_cols)
            m_textColours->set(r, c, colour);
    }
    void setAllTextColours(const wxColour& colour) { m_textColours->fill(colour); }
    /// The range of the matrix for the gradient.
    void GetTblMinMax()
    {
        if (!m_matrix)
            return;
        m_min = std::numeric_limits<T>::is_integer ? std::numeric_limits<T>::max() : T(9e9);
        m_max = std::numeric_limits<T>::is_integer ? std::numeric_limits<T>::lowest() : T(-9e9);
        for (unsigned r = 0; r < m_matrix->getRowCount(); ++r)
            for (unsigned c = 0; c < m_matrix->getColCount(); ++c)
            {
                const T v = m_matrix->get(r, c);
                m_min = std::min(m_min, v);
                m_max = std::max(m_max, v);
            }
        m_minMaxValid = true;
    }
    /// A non-empty text replaces the value; an empty one removes it.
    void forceCellValue(int r, int c, const wxString& text)
    {
        if (text.empty())
            m_forcedValues.erase(index(r, c));
        else
            m_forcedValues[index(r, c)] = text;
    }
    /// A colour replaces the scale's fill; the null colour removes it.
    void forceCellBackground(int r, int c, const wxColour& colour)
    {
        if (!colour.IsOk())
            m_forcedBackgrounds.erase(index(r, c));
        else
            m_forcedBackgrounds[index(r, c)] = colour;
    }
    /// Thresholds and 0xRRGGBB colours of the custom scale (a value between two stops is interpolated).
    void setCustomColors(const std::vector<double>& values, const std::vector<double>& colours)
    {
        m_customValues = values;
        m_customColours = colours;
        m_useCustomColours = true;
        Refresh(false);
    }
    /// Replaces both axes when their counts fit the table.
    void setHeaders(const std::vector<int>& x, const std::vector<int>& y)
    {
        if (x.size() != m_cols || y.size() != m_rows)
            return;
        m_xAxis = x;
        m_yAxis = y;
        Refresh(false);
    }

    /// The fill the cell shows: its forced fill, white below the minimum count, else the scale's colour.
    wxColour getCellBgColor(unsigned r, unsigned c) const
    {
        auto forced = m_forcedBackgrounds.find(int(r * m_cols + c));
        if (forced != m_forcedBackgrounds.end())
            return forced->second;
        if (count(r, c) < T(m_minCount))
            return *wxWHITE;
        return getCellBgColor(double(value(r, c)));
    }
    wxColour getCellBgColor(double v) const
    {
        if (m_useCustomColours)
            return customColour(v);
        static const unsigned char stops[5][3] = {
            {32, 64, 255}, {32, 128, 32}, {224, 224, 32}, {128, 64, 0}, {224, 128, 64}};
        if (!m_minMaxValid)
            const_cast<TablePanelBase*>(this)->GetTblMinMax();
        const double lo = double(m_min), hi = double(m_max);
        const float t = !(hi > lo) ? 0.0f : float((v - lo) / (hi - lo));
        if (t < 0)
            return *wxRED;
        const double p = double(t) * 4;
        const int i = std::min(4, int(p)), j = std::min(i + 1, 4);
        unsigned char channel[3];
        for (int k = 0; k < 3; ++k)
            channel[k] = (unsigned char)(stops[i][k] - int((p - i) * (stops[i][k] - stops[j][k])));
        return wxColour(channel[0], channel[1], channel[2]);
    }

    /// The drawing area of a cell in panel pixels.
    wxRect GetCellRect(int r, int c) const
    {
        const int h = m_showHeaders ? 1 : 0;
        return wxRect((c + h) * pitchX() + 1, (r + h) * pitchY() + 1, cellWidth(), cellHeight());
    }
    /// The cell under a pixel, invalid_cell over the labels or outside.
    cell getCellByCoord(int x, int y) const
    {
        if (m_showHeaders)
        {
            x -= pitchX();
            y -= pitchY();
        }
        if (x < 0 || y < 0 || pitchX() <= 0 || pitchY() <= 0)
            return invalid_cell;
        const int c = x / pitchX(), r = y / pitchY();
        if (c >= int(m_cols) || r >= int(m_rows))
            return invalid_cell;
        return cell{r, c};
    }

    /// The marker at axis values x (columns) and y (rows) in cell units; needs two points on each axis.
    void calcMarkerPos(int x, int y, unsigned& row, unsigned& col)
    {
        const int n = int(m_cols), m = int(m_rows);
        if (n < 2 || m < 2)
            return;
        const std::vector<int>& X = m_xAxis;
        const std::vector<int>& Y = m_yAxis;
        const int lo = X[0] - (X[1] - X[0]) / 2, hi = X[n - 1] + (X[n - 1] - X[n - 2]) / 2;
        if (x <= lo)
            m_markerX = 0, col = 0;
        else if (x < X[0])
            m_markerX = 0.5 * (x - lo) / (X[0] - lo), col = 0;
        else if (x < X[n - 1])
        {
            int i = 0;
            while (i + 1 < n && X[i + 1] <= x)
                ++i;
            m_markerX = i + 0.5 + double(x - X[i]) / (X[i + 1] - X[i]);
            col = unsigned(i + 1);
        }
        else if (x == X[n - 1])
            m_markerX = n - 0.5, col = unsigned(n);
        else if (x < hi)
            m_markerX = std::min(double(n), n - 0.5 * (hi - x) / (hi - X[n - 1])), col = unsigned(n);
        else
            m_markerX = n, col = unsigned(n - 1);
        const int top = Y[0] + (Y[0] - Y[1]) / 2, bottom = Y[m - 1] - (Y[m - 2] - Y[m - 1]) / 2;
        if (y >= top)
            m_markerY = 0, row = 0;
        else if (y > Y[0])
            m_markerY = 0.5 * (top - y) / (top - Y[0]), row = 0;
        else if (y > Y[m - 1])
        {
            int i = 0;
            while (i + 1 < m && Y[i + 1] >= y)
                ++i;
            m_markerY = std::min(double(m), i + 0.5 + double(Y[i] - y) / (Y[i] - Y[i + 1]));
            row = unsigned(i + 1);
        }
        else if (y == Y[m - 1])
            m_markerY = m - 0.5, row = unsigned(m);
        else if (y > bottom)
            m_markerY = std::min(double(m), m - 0.5 * (y - bottom) / (Y[m - 1] - bottom)), row = unsigned(m);
        else
            m_markerY = m, row = unsigned(m - 1);
    }
    void setMarker(int x, int y)
    {
        unsigned r = 0, c = 0;
        calcMarkerPos(x, y, r, c);
    }
    void showMarker(int x, int y)
    {
        setMarker(x, y);
        Refresh(false);
    }
    /// Repaints the cells of the set (keys row * cols + column); an empty set repaints nothing.
    void refreshCells(const IntSet& cells)
    {
        for (int key : cells)
            if (key >= 0 && unsigned(key) < m_rows * m_cols)
                RefreshRect(GetCellRect(key / int(m_cols), key % int(m_cols)).Inflate(1), false);
    }
    void refreshCell(int r, int c) { RefreshRect(GetCellRect(r, c).Inflate(1), false); }

    double m_markerX = -1;
    double m_markerY = -1;
    /// The next paint repaints everything.
    bool m_fullRedraw = true;
    double m_fixedFontSize = -1;
    unsigned m_minCount = 1;
    wxString m_naText = "N/A";
    wxString m_valueFormat;
    cell m_currentCell = invalid_cell;

protected:
    int index(int r, int c) const { return r * int(m_cols) + c; }
    T count(unsigned r, unsigned c) const { return m_countMatrix ? m_countMatrix->get(r, c) : T(0); }

    /// setMatrix's rules for either matrix.
    bool replace(QuorMatrix<T>*& current, bool& owned, QuorMatrix<T>* m, bool copy)
    {
        if (owned)
            delete current;
        current = nullptr;
        owned = true;
        const bool fits = m && m->getRowCount() == m_rows && m->getColCount() == m_cols;
        if (fits && !copy)
        {
            current = m;
            owned = false;
            return true;
        }
        current = new QuorMatrix<T>(m_rows, m_cols, T(0));
        if (m)
            for (unsigned r = 0; r < std::min(m_rows, m->getRowCount()); ++r)
                for (unsigned c = 0; c < std::min(m_cols, m->getColCount()); ++c)
                    current->set(r, c, m->get(r, c));
        return !m || fits;
    }
    int labelCells(unsigned n) const { return int(n) + (m_showHeaders ? 1 : 0); }
    int cellWidth() const { return (GetClientSize().x - 2 * labelCells(m_cols)) / labelCells(m_cols); }
    int cellHeight() const { return (GetClientSize().y - 2 * labelCells(m_rows)) / labelCells(m_rows); }
    int pitchX() const { return cellWidth() + 2; }
    int pitchY() const { return cellHeight() + 2; }

    wxColour customColour(double v) const
    {
        const size_t k = std::min(m_customValues.size(), m_customColours.size());
        if (k == 0)
            return *wxWHITE;
        auto colour = [this](size_t i) { return unsigned(int64_t(m_customColours[i])); };
        if (v <= m_customValues[0])
            return rgbColour(colour(0));
        if (v >= m_customValues[k - 1])
            return rgbColour(colour(k - 1));
        size_t j = 1;
        while (j < k && !(m_customValues[j] > v))
            ++j;
        const double t = (v - m_customValues[j - 1]) / (m_customValues[j] - m_customValues[j - 1]);
        const unsigned a = colour(j - 1), b = colour(j);
        unsigned out = 0;
        for (int shift : {16, 8, 0})
        {
            const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
            out |= unsigned(ca - int(t * (ca - cb))) << shift;
        }
        return rgbColour(out);
    }

    wxString cellText(unsigned r, unsigned c) const
    {
        auto forced = m_forcedValues.find(int(r * m_cols + c));
        if (forced != m_forcedValues.end())
            return forced->second;
        if (count(r, c) < T(m_minCount))
            return m_naText;
        if (std::is_integral<T>::value)
            return wxString::Format(m_valueFormat, int(value(r, c)));
        return wxString::Format(m_valueFormat, double(value(r, c)));
    }

    void drawBevel(wxDC& dc, const wxRect& box)
    {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(212, 208, 200)));
        dc.DrawRectangle(box);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawLine(box.GetLeft(), box.GetBottom(), box.GetLeft(), box.GetTop());
        dc.DrawLine(box.GetLeft(), box.GetTop(), box.GetRight(), box.GetTop());
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.DrawLine(box.GetRight(), box.GetTop(), box.GetRight(), box.GetBottom());
        dc.DrawLine(box.GetRight(), box.GetBottom(), box.GetLeft(), box.GetBottom());
    }

    /// The font height that fits the widest of two sample texts into a cell, bounded in its steps.
    double fitFont(wxDC& dc) const
    {
        if (m_fixedFontSize > 0)
            return m_fixedFontSize;
        double size = 6;
        for (int step = 0; step < 40; ++step)
        {
            wxFont font(wxFontInfo(size + 1).Family(wxFONTFAMILY_SWISS).Bold());
            dc.SetFont(font);
            const wxSize extent = dc.GetTextExtent("8888");
            if (extent.x > cellWidth() - 2 || extent.y > cellHeight() - 2)
                break;
            size += 1;
        }
        return size;
    }

    void onPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        const int h = m_showHeaders ? 1 : 0;
        dc.SetFont(wxFont(wxFontInfo(fitFont(dc)).Family(wxFONTFAMILY_SWISS).Bold()));
        if (m_showHeaders)
        {
            drawBevel(dc, wxRect(0, 0, pitchX(), pitchY()));
            for (unsigned c = 0; c < m_cols; ++c)
                drawLabel(dc, wxRect(int(c + 1) * pitchX(), 0, pitchX(), pitchY()), m_xAxis[c]);
            for (unsigned r = 0; r < m_rows; ++r)
                drawLabel(dc, wxRect(0, int(r + 1) * pitchY(), pitchX(), pitchY()), m_yAxis[r]);
        }
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(wxPen(wxColour(160, 160, 160)));
        dc.DrawRectangle(h * pitchX(), h * pitchY(), int(m_cols) * pitchX(), int(m_rows) * pitchY());
        for (unsigned r = 0; r < m_rows; ++r)
            for (unsigned c = 0; c < m_cols; ++c)
            {
                const wxRect box = GetCellRect(int(r), int(c));
                const wxColour fill = getCellBgColor(r, c);
                const bool current = m_currentCell == cell{int(r), int(c)};
                dc.SetBrush(wxBrush(fill));
                dc.SetPen(wxPen(current ? *wxBLACK : m_greyBorders ? wxColour(160, 160, 160) : fill));
                dc.DrawRectangle(box);
                const wxString text = cellText(r, c);
                dc.SetTextForeground(count(r, c) < T(m_minCount) &&
                                             m_forcedValues.count(index(int(r), int(c))) == 0
                                         ? wxColour(160, 160, 160)
                                         : m_textColours->get(r, c));
                const wxSize extent = dc.GetTextExtent(text);
                dc.DrawText(text, box.x + (box.width - extent.x) / 2, box.y + (box.height - extent.y) / 2);
            }
        if (m_markerX >= 0 && m_markerY >= 0 && m_rows && m_cols)
        {
            const unsigned mr = std::min(unsigned(m_markerY), m_rows - 1);
            const unsigned mc = std::min(unsigned(m_markerX), m_cols - 1);
            const wxColour f = getCellBgColor(mr, mc);
            const wxColour marker = count(mr, mc) < T(m_minCount)
                                        ? wxColour(160, 0, 160)
                                        : wxColour(255 - f.Red(), 255 - f.Green(), 255 - f.Blue());
            const int d = std::min(cellWidth(), cellHeight());
            dc.SetClippingRegion(h * pitchX(), h * pitchY(), int(m_cols) * pitchX(), int(m_rows) * pitchY());
            dc.SetBrush(wxBrush(marker));
            dc.SetPen(wxPen(marker));
            dc.DrawCircle(int(m_markerX * pitchX()) + h * pitchX(), int(m_markerY * pitchY()) + h * pitchY(),
                          int(d / 2.2));
            dc.DestroyClippingRegion();
        }
    }

    void drawLabel(wxDC& dc, const wxRect& box, int value)
    {
        drawBevel(dc, box);
        const wxString text = wxString::Format("%d", value);
        dc.SetTextForeground(*wxBLACK);
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, box.x + (box.width - extent.x) / 2, box.y + (box.height - extent.y) / 2);
    }

    bool m_greyBorders;
    bool m_showHeaders;
    std::vector<int> m_xAxis;
    std::vector<int> m_yAxis;
    unsigned m_rows;
    unsigned m_cols;
    QuorMatrix<T>* m_matrix = nullptr;
    QuorMatrix<T>* m_countMatrix = nullptr;
    bool m_ownMatrix = true;
    bool m_ownCountMatrix = true;
    std::unique_ptr<QuorMatrix<wxColour>> m_textColours;
    T m_min = T(0);
    T m_max = T(0);
    bool m_minMaxValid = false;
    std::map<int, wxString> m_forcedValues;
    std::map<int, wxColour> m_forcedBackgrounds;
    std::vector<double> m_customValues;
    std::vector<double> m_customColours;
    bool m_useCustomColours = false;
};

/// The table panel with its input: a left click or a navigation key moves the current cell, a right
/// click on a cell posts a table event (type 3) to the parent.
template <typename T> class TablePanelT : public TablePanelBase<T>
{
public:
    TablePanelT(wxWindow* parent, int width, int height, const std::vector<int>& xAxis,
                const std::vector<int>& yAxis, bool showHeaders, bool greyBorders)
        : TablePanelBase<T>(parent, width, height, xAxis, yAxis, showHeaders, greyBorders),
          m_eventTarget(parent)
    {
        this->Bind(wxEVT_LEFT_DOWN, &TablePanelT::onLeftClick, this);
        this->Bind(wxEVT_RIGHT_DOWN, &TablePanelT::onRightClick, this);
        this->Bind(wxEVT_KEY_DOWN, &TablePanelT::onKeyDown, this);
    }

    void sendEvent(int type, cell c)
    {
        if (!m_eventTarget)
            return;
        TableEvent event(type, c.row, c.col);
        const T v = this->value(unsigned(c.row), unsigned(c.col));
        if (std::is_integral<T>::value)
        {
            event.SetValue(wxVariant(long(v)));
            event.SetValueType(1);
        }
        else
        {
            event.SetValue(wxVariant(double(v)));
            event.SetValueType(2);
        }
        event.SetPanel(this);
        m_eventTarget->GetEventHandler()->AddPendingEvent(event);
    }

    cell m_lastCell = invalid_cell;

private:
    void moveTo(cell c)
    {
        this->m_currentCell = c;
        IntSet cells;
        cells.insert(m_lastCell.row < 0 ? -1 : m_lastCell.row * int(this->m_cols) + m_lastCell.col);
        cells.insert(c.row * int(this->m_cols) + c.col);
        this->refreshCells(cells);
        m_lastCell = c;
    }
    void onLeftClick(wxMouseEvent& event)
    {
        const cell c = this->getCellByCoord(event.GetX(), event.GetY());
        if (c != invalid_cell)
            moveTo(c);
        this->SetFocus();
        event.Skip();
    }
    void onRightClick(wxMouseEvent& event)
    {
        const cell c = this->getCellByCoord(event.GetX(), event.GetY());
        if (c != invalid_cell)
            sendEvent(TableEvent::TABLE_EVENT_RIGHT_CLICK, c);
        event.Skip();
    }
    void onKeyDown(wxKeyEvent& event)
    {
        const int key = event.GetKeyCode();
        if (key != WXK_END && key != WXK_HOME && key != WXK_LEFT && key != WXK_UP && key != WXK_RIGHT &&
            key != WXK_DOWN)
        {
            event.Skip();
            return;
        }
        cell c = this->m_currentCell;
        const int lastRow = int(this->m_rows) - 1, lastCol = int(this->m_cols) - 1;
        if (c == invalid_cell)
            c = cell{0, 0};
        else if (key == WXK_HOME)
            c = cell{0, 0};
        else if (key == WXK_LEFT)
            c.col = std::max(0, c.col - 1);
        else if (key == WXK_UP)
            c.row = std::max(0, c.row - 1);
        else if (key == WXK_RIGHT)
            c.col = std::min(lastCol, c.col + 1);
        else if (key == WXK_DOWN)
            c.row = std::min(lastRow, c.row + 1);
        else
            c = cell{lastRow, lastCol};
        moveTo(c);
        event.Skip();
    }

    wxWindow* m_eventTarget;
};
