/*
 * Holds the cell values and axis labels of a table, turns them into the points of a wire-frame
 * surface and paints that surface with the layers above it. Value, label, rotation and size
 * changes raise m_rebuildBackground, and the next Render redraws the cached bitmap before
 * PaintOverlay draws markers, axes and text over it. Rebuilding the bitmap also computes
 * m_fullTransform, which the axes reuse, so the overlay has to come second. SetDimension clears
 * the table and therefore comes first, then the labels, then the values, because each point is
 * computed from the labels held at that moment.
 */
#include "widgets/table3d/TableEditor3D.h"

#include "common/Logger.h"
#include "hotkeys/HotKeyManager.h"
#include "widgets/QuorControlBase.h"
#include "widgets/table/UserConfigGaugeBase.h"
#include "widgets/table3d/TableEditor3DParams.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(TableEditor3D, wxControl);

wxBEGIN_EVENT_TABLE(TableEditor3D, TableEditorControlBase)
    EVT_PAINT(TableEditor3D::OnPaint)
    EVT_SIZE(TableEditor3D::OnSize)
    EVT_KEY_DOWN(TableEditor3D::OnKeyDown)
    EVT_RIGHT_DOWN(TableEditor3D::OnMouseRightClick)
    EVT_SET_FOCUS(TableEditor3D::OnSetFocus)
    EVT_KILL_FOCUS(TableEditor3D::OnKillFocus)
wxEND_EVENT_TABLE()

TableEditor3D::TableEditor3D()
{
    // m_hasWindow stays false on this path, so the destructor writes no parameters, and no hot-key
    // manager is made.
    Init();
}

TableEditor3D::TableEditor3D(wxWindow* parent, EditManagerIF* editManager, GaugeDescManager* descMgr,
                             int gaugeId, const wxString& name, int id, const wxPoint& pos,
                             const wxSize& size, int)
    : TableEditorControlBase(parent, id, pos, size, wxWANTS_CHARS | wxNO_BORDER)
{
    CreateBcParent(this);
    m_editManager = editManager;
    m_gaugeId = gaugeId;
    m_name = name;
    m_descMgr = descMgr;
    m_hasWindow = true;
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    RegisterHotKeys();
    m_hotKeys = std::make_unique<wxHotKeyManager>(this);
    Init();
    // Comes after Init, whose setDefault would overwrite the loaded rotation, eye and zoom, and
    // after the gauge id, name and description manager it reads are set.
    loadParams();
}

void TableEditor3D::Init()
{
    setDefault();
    m_surface = std::make_unique<Surface3D>();
    m_rebuildBackground = true;
    // Needs the surface created above, because it hands the floor height to it. With the default
    // range 0..1 the y scale becomes 1.5.
    setRangeY();
    m_helpImageStale = false;
    m_rowDigits = m_colDigits = m_tableDigits = 0;
    m_autoFollow = false;
}

void TableEditor3D::setDefault()
{
    m_rotationX = m_rotationY = 0;
    m_rows = m_cols = 0;
    m_values.init(0, 0, 0.0);
    m_highlight.init(0, 0, 0);
    m_colLabels.init(1, 0, 0.0);
    m_rowLabels.init(1, 0, 0.0);
    m_cursorRow = m_cursorCol = 0;
    // -1 stands for no highlight origin, since 0 is a valid row and column.
    m_originRow = m_originCol = -1;
    m_anythingHighlighted = false;
    m_helpShown = false;
    m_markedX = m_markedY = m_targetValue = 0;
    m_markedPoint = m_targetPoint = Point3D();
    m_useTargetMarker = false;
    m_smallStep = 1.0;
    m_largeStep = 10.0;
    m_minCorner = Point3D(0, 0, 0);
    m_axisMax = m_scale = Point3D(1, 1, 1);
    m_zoom = 1.0;
    m_cellsMin = m_rowHeaderMin = m_colHeaderMin = m_rangeMin = 0;
    m_cellsMax = m_rowHeaderMax = m_colHeaderMax = m_rangeMax = 1;
    m_centring = Matrix();
    Basic3DMath::translate(&m_centring, -0.5, -0.5, -0.5);
    m_axes.setAxisColour(Axis3D::AXIS_X, wxColour(0, 128, 255));
    m_axes.setAxisColour(Axis3D::AXIS_Y, wxColour(255, 255, 0));
    m_axes.setAxisColour(Axis3D::AXIS_Z, wxColour(255, 128, 128));
    m_eyeX = m_eyeY = 0;
    m_eyeZ = 1.5;
}

TableEditor3D::~TableEditor3D()
{
    if (m_hasWindow)
        saveParams();
}

// The owner serves both as parent window and as edit manager; as a child window the view is
// deleted with its parent. Without an owner the result is null.
TableEditorControlBase* TableEditor3D::CreateFor(UserConfigGaugeBase* owner, GaugeDescManager* descs)
{
    if (!owner)
        return nullptr;
    return new TableEditor3D(owner, owner, descs, owner->m_gaugeProperties.m_id,
                             owner->m_gaugeProperties.m_symbolName, wxID_ANY, wxDefaultPosition,
                             wxDefaultSize, 0);
}

// ---- parameters

void TableEditor3D::loadParams()
{
    TableEditor3DParams p;
    // A gauge id of -1 means there is none, so the parameters are looked up by the view's name;
    // saveParams makes the same choice.
    if (m_gaugeId == -1)
        TableEditor3DConfigHelper::loadParams(m_name, p);
    else
        TableEditor3DSQLHelper::loadParams(m_gaugeId, m_descMgr, p);
    TableEditor3DConfigHelper::loadGlobalParams(p);
    // Stored values are outside input: a turn comes back within one full turn (the cursor moves rely on
    // it), a zoom that is not above 0 as 1, an unknown moving mode as the relative one.
    auto turn = [](double a) {
        if (!std::isfinite(a))
            return 0.0;
        // fmod keeps the sign of its first argument, so a negative angle needs one turn added: -1
        // becomes 5.2831853, while 7 becomes 0.7168147.
        const double r = std::fmod(a, FullTurn);
        return r < 0 ? r + FullTurn : r;
    };
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    m_cursorMovingMode = p.cursorMovingMode == 1 ? 1 : 0;
    m_rotationX = turn(p.rotationX);
    m_rotationY = turn(p.rotationY);
    m_eyeX = finite(p.cameraEyeX);
    m_eyeY = finite(p.cameraEyeY);
    m_zoom = std::isfinite(p.zoom) && p.zoom > 0 ? p.zoom : 1.0;
    m_axes.visible = p.showAxes;
    m_cursorLabelAlign = TE3D_Align::getWxAlign(p.cursorLabelAlign);
    m_markedLabelAlign = TE3D_Align::getWxAlign(p.markedLabelAlign);
    m_fontSize = p.fontSize;
    m_trail.enabled = p.trailEnabled;
    m_trail.maxLength = std::clamp(p.trailLength, 1, Trail3D::MaxLength);
    m_trail.sensitivity = p.trailSensitivity;
    m_trail.lineWidth = p.trailLineWidth;
    // The colour is packed with red in the high byte: 0x00FFFF gives red 0, green 255, blue 255.
    m_trail.trailColour = wxColour((p.trailLineColor >> 16) & 0xFF, (p.trailLineColor >> 8) & 0xFF,
                                   p.trailLineColor & 0xFF, 255);
}

void TableEditor3D::saveParams()
{
    TableEditor3DParams p;
    p.rotationX = m_rotationX;
    p.rotationY = m_rotationY;
    p.cameraEyeX = m_eyeX;
    p.cameraEyeY = m_eyeY;
    p.zoom = m_zoom;
    p.showAxes = m_axes.visible;
    if (m_gaugeId == -1)
        TableEditor3DConfigHelper::saveParams(m_name, p);
    else
        TableEditor3DSQLHelper::saveParams(m_gaugeId, m_descMgr, p);
}

// Stores the angles, in radians, without reducing them, so the caller keeps them within one full
// turn as loadParams does for stored ones.
void TableEditor3D::SetRotation(double x, double y)
{
    m_rotationX = x;
    m_rotationY = y;
    m_rebuildBackground = true;
}

// ---- the grid interface

void TableEditor3D::SetDimension(unsigned int rows, unsigned int cols)
{
    // 32 is accepted and 33 refused. The return comes before any member changes, so a refused call
    // leaves the previous table in place.
    if (rows > MaxSize || cols > MaxSize)
    {
        Logger::log(1, wxString::Format("3-D table %s: %u x %u cells refused, at most %u x %u", m_name, rows,
                                        cols, MaxSize, MaxSize));
        return;
    }
    m_rows = rows;
    m_cols = cols;
    m_colLabels.init(1, cols, 0.0);
    m_rowLabels.init(1, rows, 0.0);
    m_values.init(rows, cols, 0.0);
    // Values and accepted values both restart at 0, so no cell counts as modified right after a
    // resize.
    m_accepted.init(rows, cols, 0.0);
    m_highlight.init(rows, cols, 0);
    m_surface->setSize(rows, cols);
    setRangeY();
    m_rebuildBackground = true;
}

bool TableEditor3D::SetSmallStepValue(double step)
{
    m_smallStep = step;
    return true;
}

bool TableEditor3D::SetLargeStepValue(double step)
{
    m_largeStep = step;
    return true;
}

// Also replaces the lower end of the shown range, so the surface's floor and the y scale follow
// the new limit.
void TableEditor3D::SetCellsMinValue(double value)
{
    m_cellsMin = m_rangeMin = value;
    setRangeY();
}

void TableEditor3D::SetCellsMaxValue(double value)
{
    m_cellsMax = m_rangeMax = value;
    setRangeY();
}

// Leaves m_accepted alone, so the cell counts as modified until it is accepted or gets its
// accepted value back. A position outside the table changes nothing and returns false.
bool TableEditor3D::SetCellValue(int row, int col, double value)
{
    if (!inTable(row, col))
        return false;
    m_values.set(unsigned(row), unsigned(col), value);
    createSurfacePoint(unsigned(row), unsigned(col));
    m_rebuildBackground = true;
    return true;
}

double TableEditor3D::GetCellValue(int row, int col)
{
    return inTable(row, col) ? m_values.get(unsigned(row), unsigned(col)) : 0.0;
}

// Compares the doubles exactly, without a tolerance, so even a change too small for the shown
// digits counts.
bool TableEditor3D::WasCellModified(int row, int col) const
{
    return inTable(row, col) &&
           m_values.get(unsigned(row), unsigned(col)) != m_accepted.get(unsigned(row), unsigned(col));
}

bool TableEditor3D::AreCellsModified() const
{
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c)
            if (WasCellModified(int(r), int(c)))
                return true;
    return false;
}

void TableEditor3D::AcceptAllModifiedCells()
{
    for (unsigned r = 0; r < m_rows; ++r)
        for (unsigned c = 0; c < m_cols; ++c)
            m_accepted.set(r, c, m_values.get(r, c));
}

void TableEditor3D::AcceptSingleModifiedCell(int row, int col)
{
    if (inTable(row, col))
        m_accepted.set(unsigned(row), unsigned(col), m_values.get(unsigned(row), unsigned(col)));
}

bool TableEditor3D::SetColLabelValue(int col, double value)
{
    if (col < 0 || unsigned(col) >= m_cols)
        return false;
    m_colLabels.set(unsigned(col), value);
    // A column label decides the x of every point in its column, so each row's point there is
    // computed again; a row label does the same for z.
    for (unsigned r = 0; r < m_rows; ++r)
        createSurfacePoint(r, unsigned(col));
    m_rebuildBackground = true;
    return true;
}

bool TableEditor3D::SetRowLabelValue(int row, double value)
{
    if (row < 0 || unsigned(row) >= m_rows)
        return false;
    m_rowLabels.set(unsigned(row), value);
    for (unsigned c = 0; c < m_cols; ++c)
        createSurfacePoint(unsigned(row), c);
    m_rebuildBackground = true;
    return true;
}

void TableEditor3D::LoadFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getRowCount(); ++i)
        for (unsigned j = 0; j < matrix.getColCount(); ++j)
            SetCellValue(int(i), int(j), matrix.get(i, j));
}

void TableEditor3D::LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    // Header matrices hold one row with an entry per label, hence the column count here even for
    // row labels. Entries beyond the table are refused by SetRowLabelValue and dropped.
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetRowLabelValue(int(i), matrix.get(i));
}

void TableEditor3D::LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetColLabelValue(int(i), matrix.get(i));
}

// ---- surface and transform

void TableEditor3D::createSurfacePoint(unsigned row, unsigned col)
{
    // A surface needs two labels on each axis to span a range, so a thinner table gets no points
    // here.
    if (m_cols < 2 || m_rows < 2)
        return;
    const double firstCol = m_colLabels.get(0);
    const double lastCol = m_colLabels.get(m_cols - 1);
    const double firstRow = m_rowLabels.get(0);
    const double lastRow = m_rowLabels.get(m_rows - 1);
    // x and z are fractions of the largest label, taken to be the last column's and the first
    // row's; y stays the raw cell value. For column labels 1000 to 5000, label 3000 gives x = 0.6.
    const Point4D p(safeRatio(m_colLabels.get(col), lastCol), m_values.get(row, col),
                    safeRatio(m_rowLabels.get(row), firstRow), 1);
    m_minCorner.x = safeRatio(firstCol, lastCol);
    m_minCorner.z = safeRatio(lastRow, firstRow);
    // Stretches the label range to 0..1 once the corner is subtracted. With labels 1000 to 5000
    // the corner is 0.2 and the scale 1.25, so 0.6 becomes (0.6 - 0.2) * 1.25 = 0.5. Equal end
    // labels would divide by zero, so they take scale 1.
    m_scale.x = lastCol != firstCol ? lastCol / (lastCol - firstCol) : 1.0;
    m_scale.z = firstRow != lastRow ? firstRow / (firstRow - lastRow) : 1.0;
    m_surface->setPoint(row, col, p);
}

// Row and column must lie inside the surface, because getPoint indexes its array without a check.
Point3D TableEditor3D::NormalisedPoint(int row, int col) const
{
    const Point4D* p = m_surface->getPoint(unsigned(row), unsigned(col));
    return Point3D((p->x - m_minCorner.x) * m_scale.x, (p->y - m_minCorner.y) * m_scale.y,
                   (p->z - m_minCorner.z) * m_scale.z);
}

void TableEditor3D::setRangeY()
{
    const double span = m_rangeMax - m_rangeMin;
    // The shown range becomes 1.5 units high: for 0..6000 the scale is 0.00025 and the value 3000
    // lands at 0.75. An empty range takes 1 to avoid dividing by zero.
    m_scale.y = span != 0.0 ? 1.5 / span : 1.0;
    m_minCorner.y = m_rangeMin;
    m_axisMax.y = m_rangeMax;
    m_surface->setMinY(m_rangeMin);
}

void TableEditor3D::updateSurface(wxDC& dc, const wxSize& size)
{
    m_camera.viewport = Basic3D::Rectangle{0, 0, double(size.x), double(size.y)};
    m_camera.projectionReferencePoint = Point3D(m_eyeX, m_eyeY, m_eyeZ);
    m_camera.zoom = m_zoom > 0 ? m_zoom : 1.0;
    const Matrix view = m_camera.createViewMatrix();
    Matrix toCorner, scale, rotY, rotX;
    Basic3DMath::translate(&toCorner, -m_minCorner.x, -m_minCorner.y, -m_minCorner.z);
    Basic3DMath::scale(&scale, m_scale);
    Basic3DMath::rotateY(&rotY, m_rotationY);
    Basic3DMath::rotateX(&rotX, m_rotationX);
    // The leftmost matrix acts first. Corner and scale bring x and z to 0..1, then the centring
    // shifts them to -0.5..0.5 so that both rotations turn the surface about its middle; rotating
    // earlier would swing it around its corner.
    m_fullTransform = toCorner * scale * m_centring * rotY * rotX * view;
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // This colour ends up in the cached bitmap, so showing or hiding the help takes effect only
    // after a rebuild.
    m_surface->setColour(m_helpShown ? wxColour(128, 128, 128) : wxColour(255, 255, 255));
    m_surface->render(dc, size.x, size.y, &m_fullTransform);
}

// Only the flag decides whether to redraw; the bitmap's size is not compared with the requested
// one, which is why OnSize has to raise the flag.
void TableEditor3D::updateBackBuffer(const wxSize& size)
{
    if (!m_rebuildBackground)
        return;
    // A window can have a client size of 0, for which no valid bitmap exists, so each side is at
    // least 1 pixel.
    m_background.reset(new wxBitmap(std::max(size.x, 1), std::max(size.y, 1)));
    wxMemoryDC dc(*m_background);
    updateSurface(dc, size);
    // Releases the bitmap from the memory DC before Render draws it into another one.
    dc.SelectObject(wxNullBitmap);
    m_rebuildBackground = false;
}

void TableEditor3D::RebuildBackground(const wxSize& size)
{
    m_rebuildBackground = true;
    updateBackBuffer(size);
}

void TableEditor3D::updateAxes(wxDC& dc, const wxSize& size)
{
    // Works in the surface's coordinates before normalisation, so the same transform fits both.
    // The x and z axes end at 1, the largest label divided by itself, and the y axis at the top of
    // the shown range.
    m_axes.setCenter(Point4D(m_minCorner.x, m_minCorner.y, m_minCorner.z, 1));
    m_axes.setAxisLength(Axis3D::AXIS_X, m_axisMax.x);
    m_axes.setAxisLength(Axis3D::AXIS_Y, m_axisMax.y);
    m_axes.setAxisLength(Axis3D::AXIS_Z, m_axisMax.z);
    m_axes.render(dc, size.x, size.y, &m_fullTransform);
}

// ---- painting

SelectableWidgetBase* TableEditor3D::GetSelectableWidgetBase()
{
    // Gives null when there is no parent, when it is not a panel or when the panel is not
    // selectable, so callers test the result.
    return dynamic_cast<SelectableWidgetBase*>(dynamic_cast<wxPanel*>(GetParent()));
}

// Later layers cover earlier ones, which puts the help on top. The stale flag is cleared only
// after renderHelp has run.
void TableEditor3D::PaintOverlay(wxDC& dc, const wxSize& size)
{
    updateHighlightedPoints(dc, size);
    updateLoadMarker(dc, size);
    updateAxes(dc, size);
    renderText(dc);
    renderHelp(dc, size);
    m_helpImageStale = false;
}

void TableEditor3D::Render(wxDC& dc, const wxSize& size)
{
    updateBackBuffer(size);
    if (m_background && m_background->IsOk())
        dc.DrawBitmap(*m_background, 0, 0, true);
    PaintOverlay(dc, size);
}

void TableEditor3D::OnPaint(wxPaintEvent&)
{
    // A paint handler must create its paint DC even if it draws nothing, or the system keeps
    // asking for a repaint.
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    Render(dc, size);
    if (SelectableWidgetBase* selectable = GetSelectableWidgetBase())
        if (selectable->IsSelected() && selectable->GetSelectionBitmap() &&
            selectable->GetSelectionBitmap()->IsOk())
            dc.DrawBitmap(*selectable->GetSelectionBitmap(), 0, 0, false);
    PaintWidgets(dc);
}

void TableEditor3D::OnSize(wxSizeEvent& event)
{
    m_rebuildBackground = true;
    m_helpImageStale = true;
    if (SelectableWidgetBase* selectable = GetSelectableWidgetBase())
        selectable->DrawSelectionBitmap(this);
    // No background erase is needed, because the next paint covers the client area with the
    // rebuilt bitmap.
    Refresh(false);
    event.Skip();
}

void TableEditor3D::OnSetFocus(wxFocusEvent& event)
{
    // The sink is optional; it receives 0 when focus arrives and 1 when it leaves. Skipping the
    // event lets wxWidgets do its own focus handling.
    if (m_focusSink)
        m_focusSink->OnFocusMsg(0);
    event.Skip();
}

void TableEditor3D::OnKillFocus(wxFocusEvent& event)
{
    if (m_focusSink)
        m_focusSink->OnFocusMsg(1);
    event.Skip();
}
