// Painted tables of the tuning assistants: a grid of coloured cells with optional axis labels, a count
// per cell that decides whether its value shows, forced texts and fills, per-cell text colours, a custom
// colour scale and a marker floating at an operating point given in axis units.
#pragma once
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/QuorMatrix.h"
#include "common/VariableData.h"
#include "drawing/wxAgg2.h"

#include <wx/dcbuffer.h>
#include <wx/panel.h>
#include <wx/settings.h>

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
            m_fullRedraw = true;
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
        m_fullRedraw = true;
        Refresh(false);
    }
    /// Replaces both axes when their counts fit the table.
    void setHeaders(const std::vector<int>& x, const std::vector<int>& y)
    {
        if (x.size() != m_cols || y.size() != m_rows)
            return;
        m_xAxis = x;
        m_yAxis = y;
        m_fullRedraw = true;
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
    /// Moves the marker and repaints the cells around its old and its new place.
    void showMarker(int x, int y)
    {
        IntSet cells;
        for (const cell& c : m_markerCells)
            addCell(cells, c);
        unsigned row = 0, col = 0;
        calcMarkerPos(x, y, row, col);
        const int r = int(row), c = int(col);
        const int down = std::min(r + 1, int(m_rows) - 1), right = std::min(c + 1, int(m_cols) - 1);
        const cell block[9] = {{r, c},    {r - 1, c},    {r - 1, right}, {r, right},    {down, right},
                               {down, c}, {down, c - 1}, {r, c - 1},     {r - 1, c - 1}};
        for (int k = 0; k < 9; ++k)
        {
            m_markerCells[k] = block[k];
            addCell(cells, block[k]);
        }
        // The marker itself is drawn at every paint, also when no cell around it lies in the table.
        for (int key : cells)
            m_refreshCells.insert(key);
        Refresh(false);
    }
    /// Repaints the cells of the set (keys row * cols + column) at the next paint; an empty set asks for
    /// nothing. Sets asked for before that paint add up, and a full paint asked for stays asked for.
    void refreshCells(const IntSet& cells)
    {
        if (cells.empty())
            return;
        for (int key : cells)
            m_refreshCells.insert(key);
        Refresh(false);
    }
    void refreshCell(int r, int c)
    {
        if (r < 0 || c < 0 || unsigned(r) >= m_rows || unsigned(c) >= m_cols)
            return;
        m_refreshCells.insert(index(r, c));
        Refresh(false);
    }
    /// The largest font height below which the text fits the rectangle; the fixed size when one is set.
    virtual double CalcFontSize(const wxRect& rect, const wxString& text)
    {
        if (m_fixedFontSize > 0)
            return m_fixedFontSize;
        if (!m_agg || !m_agg->loadTTFont(m_fontFile, 1, 0, 0))
            return 0;
        // Heights grow the text, so halving the range finds the size; the bound also ends the search for
        // a text that does not grow.
        int lo = 0, hi = 201;
        while (hi - lo > 1)
        {
            const int mid = (lo + hi) / 2;
            m_agg->setFontHeight(mid);
            const wxRealRect box = m_agg->getTTFTextBound(text, 0, 0);
            if (box.width < rect.width && box.height < rect.height)
                lo = mid;
            else
                hi = mid;
        }
        return lo;
    }
    /// The image of the last full paint with the cells repainted since; null before the first paint.
    const wxBitmap* cachedImage() const { return m_cache.get(); }

    double m_markerX = -1;
    double m_markerY = -1;
    /// The next paint repaints everything.
    bool m_fullRedraw = true;
    double m_fixedFontSize = -1;
    unsigned m_minCount = 1;
    wxString m_naText = "N/A";
    wxString m_valueFormat;
    cell m_currentCell = invalid_cell;
    /// The TrueType font of labels and values, set at every full paint.
    wxString m_fontFile;
    double m_fontHeight = 0;

protected:
    int index(int r, int c) const { return r * int(m_cols) + c; }
    void addCell(IntSet& cells, const cell& c) const
    {
        if (c.row >= 0 && c.col >= 0 && unsigned(c.row) < m_rows && unsigned(c.col) < m_cols)
            cells.insert(index(c.row, c.col));
    }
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

    static wxColour grey() { return wxColour(160, 160, 160); }

    /// A raised rim on the canvas: shadow colour on the outer edges, white inside on the top and left.
    void draw3DBorder(double x, double y, double w, double h)
    {
        m_agg->saveState();
        m_agg->setPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
        m_agg->setPenWidth(1);
        m_agg->drawLine(x, y, x + w + 1, y);
        m_agg->drawLine(x, y, x, y + h + 1);
        m_agg->drawLine(x + w, y + h, x + w, y);
        m_agg->drawLine(x + w, y + h, x, y + h);
        m_agg->setPen(*wxWHITE_PEN);
        m_agg->drawLine(x + 1, y + 1, x + w, y + 1);
        m_agg->drawLine(x + 1, y + 1, x + 1, y + h);
        m_agg->restoreState();
    }

    /// Fits and loads the font; with labels, the label row and column.
    void draw3DCells()
    {
        m_fontFile = DirHelper::GetPath(DH_FONTS, true) + "arialbd.ttf";
        const wxRect cellRect(0, 0, cellWidth(), cellHeight());
        const double s1 =
            m_xAxis.empty() ? 0 : CalcFontSize(cellRect, wxString::Format("%d", m_xAxis.back()));
        const double s2 =
            m_yAxis.empty() ? 0 : CalcFontSize(cellRect, wxString::Format("%d", m_yAxis.front()));
        m_fontHeight = std::min(int(s1), int(s2));
        m_fontLoaded = m_fontHeight > 0 && m_agg->loadTTFont(m_fontFile, m_fontHeight, 0, 0);
        if (!m_showHeaders)
            return;
        const int px = pitchX(), py = pitchY(), cw = cellWidth(), ch = cellHeight();
        m_agg->setPenWidth(0.5);
        for (unsigned i = 0; i <= m_cols; ++i)
        {
            draw3DBorder(i * px, 0, px, py);
            m_agg->setPen(*wxBLACK);
            if (i == 0)
                continue;
            drawText(wxString::Format("%d", m_xAxis[i - 1]), i * px, 0, cw, ch);
            if (i < m_cols)
                m_agg->drawLine((i + 1) * px, py, (i + 1) * px, (m_rows + 1) * py - 1);
        }
        for (unsigned j = 1; j <= m_rows; ++j)
        {
            draw3DBorder(0, j * py, px, py);
            m_agg->setPen(*wxBLACK);
            drawText(wxString::Format("%d", m_yAxis[j - 1]), 0, j * py, cw, ch);
            if (j < m_rows)
                m_agg->drawLine(px, (j + 1) * py, (m_cols + 1) * px - 1, (j + 1) * py);
        }
    }

    /// A text centred on its box's drawing area of w x h pixels that starts at (x, y), in the pen colour.
    void drawText(const wxString& text, double x, double y, double w, double h)
    {
        if (text.empty() || !m_fontLoaded)
            return;
        const wxRealRect box = m_agg->getTTFTextBound(text, 0, 0);
        m_agg->drawTTFText(x + (w - box.width) * 0.5, y + (h + box.height) * 0.5, text);
    }

    /// One data cell at its box: fill, outline and text.
    void drawCell(unsigned r, unsigned c, const wxColour* outline)
    {
        const int h = m_showHeaders ? 1 : 0, px = pitchX(), py = pitchY();
        const double x = (c + h) * px, y = (r + h) * py;
        const wxColour fill = getCellBgColor(r, c);
        m_agg->setBrush(wxBrush(fill));
        m_agg->setPen(outline ? *outline : m_greyBorders ? grey() : fill);
        m_agg->drawRectangle(x, y, px, py);
        // A cell without enough data shows its text in grey, whatever the outline.
        m_agg->setPen(count(r, c) < T(m_minCount) ? grey() : m_textColours->get(r, c));
        drawText(cellText(r, c), x + 1, y + 1, cellWidth(), cellHeight());
    }

    /// The scale's range, the font height and the outline width of the data cells; false without a
    /// matrix or a canvas.
    bool prepareDataCells()
    {
        if (!m_matrix || !m_agg)
            return false;
        if (!m_minMaxValid)
            GetTblMinMax();
        if (m_fontLoaded)
            m_agg->setFontHeight(m_fontHeight);
        m_agg->setPenWidth(m_showHeaders ? 0.5 : 1.0);
        return true;
    }

    void drawData()
    {
        if (!prepareDataCells())
            return;
        for (unsigned r = 0; r < m_rows; ++r)
            for (unsigned c = 0; c < m_cols; ++c)
                drawCell(r, c, nullptr);
    }

    /// The whole table into a new canvas, kept as the cached image.
    void fullPaint(const wxSize& size)
    {
        m_cache.reset();
        m_agg = std::make_unique<wxAgg2>(unsigned(std::max(1, size.x)), unsigned(std::max(1, size.y)),
                                         wxColour(0, 0, 0, 0));
        m_agg->setBrush(*wxWHITE_BRUSH);
        m_agg->setPen(*wxWHITE_PEN);
        const int h = m_showHeaders ? 1 : 0, px = pitchX(), py = pitchY();
        draw3DBorder(0, 0, (m_cols + h) * px, (m_rows + h) * py);
        if (h)
            m_agg->drawRectangle(px + 1, py + 1, m_cols * px - 2, m_rows * py - 2);
        else
            m_agg->drawRectangle(0, 0, m_cols * px - 2, m_rows * py - 2);
        draw3DCells();
        drawData();
        m_cache.reset(m_agg->renderToBitmap(true));
        m_paintedSize = size;
        m_fullRedraw = false;
    }

    /// The cells asked for, into the canvas of the last full paint; the current cell outlined black.
    void renderSelectedCells()
    {
        if (!prepareDataCells())
            return;
        for (int key : m_refreshCells)
        {
            if (key < 0 || unsigned(key) / m_cols >= m_rows)
                continue;
            const unsigned r = unsigned(key) / m_cols, c = unsigned(key) % m_cols;
            const wxColour black = *wxBLACK;
            const wxColour border = grey();
            const bool current = m_currentCell == cell{int(r), int(c)};
            if (current || m_greyBorders)
                drawCell(r, c, current ? &black : &border);
            else
                drawCell(r, c, nullptr);
        }
        m_cache.reset(m_agg->renderToBitmap(true));
    }

    /// The marker over the data area: the inverse of its cell's fill, purple on a cell without data.
    void renderMarker(wxDC& dc)
    {
        if (!m_rows || !m_cols)
            return;
        const unsigned r = std::min(unsigned(m_markerY), m_rows - 1);
        const unsigned c = std::min(unsigned(m_markerX), m_cols - 1);
        wxColour colour;
        if (count(r, c) < T(m_minCount))
        {
            auto forced = m_forcedBackgrounds.find(index(int(r), int(c)));
            colour = forced != m_forcedBackgrounds.end() ? forced->second : wxColour(160, 0, 160, 160);
        }
        else
        {
            const wxColour f = getCellBgColor(r, c);
            colour = wxColour(255 - f.Red(), 255 - f.Green(), 255 - f.Blue(), 180);
        }
        const int d = std::min(cellWidth(), cellHeight());
        if (d < 1)
            return;
        wxAgg2 canvas(static_cast<unsigned>(d), static_cast<unsigned>(d), wxColour(0, 0, 0, 0));
        canvas.setBrush(wxBrush(colour));
        canvas.setPen(colour);
        canvas.drawCircle(d * 0.5, d * 0.5, d / 2.2);
        std::unique_ptr<wxBitmap> image(canvas.renderToBitmap(true));
        if (!image)
            return;
        const int h = m_showHeaders ? 1 : 0, px = pitchX(), py = pitchY();
        const double cx = m_markerX * px + h * px, cy = m_markerY * py + h * py;
        dc.SetClippingRegion(h * px, h * py, int(m_cols) * px, int(m_rows) * py);
        dc.DrawBitmap(*image, int(cx - d * 0.5), int(cy - d * 0.5), true);
        dc.DestroyClippingRegion();
    }

    void onPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
        const wxSize size = GetClientSize();
        if (m_fullRedraw || !m_cache || !m_agg || size != m_paintedSize)
            fullPaint(size);
        else if (!m_refreshCells.empty())
            renderSelectedCells();
        // The cache now holds every cell asked for.
        m_refreshCells.clear();
        if (m_cache)
            dc.DrawBitmap(*m_cache, 0, 0, true);
        if (m_markerX >= 0 && m_markerY >= 0)
            renderMarker(dc);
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
    cell m_markerCells[9] = {invalid_cell, invalid_cell, invalid_cell, invalid_cell, invalid_cell,
                             invalid_cell, invalid_cell, invalid_cell, invalid_cell};
    std::unique_ptr<wxAgg2> m_agg;
    std::unique_ptr<wxBitmap> m_cache;
    wxSize m_paintedSize;
    IntSet m_refreshCells;
    bool m_fontLoaded = false;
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
