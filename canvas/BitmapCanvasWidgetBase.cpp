/*
 * Gives a widget without a native window its state, its rendered look and its movement. Id, flags,
 * rectangle and look values live in one map of variants, which the setters write before they
 * redraw or ask the host window for a repaint. A rendered canvas passes through render and
 * renderImage, which keep the image, the bitmap the host paints, and a backup of the opacity that
 * fades are computed from. A single timer drives sliding and fading together. The widget joins its
 * host's list on creation and leaves it on destruction.
 */
#include "canvas/BitmapCanvasWidgetBase.h"

#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/bcToolTip.h"
#include "canvas/bcWrapper.h"
#include "common/wxVariantHelper.h"
#include "drawing/DrawHelper.h"
#include "drawing/wxAgg2.h"

#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_ABSTRACT_CLASS(BitmapCanvasWidgetBase, wxEvtHandler);

wxBEGIN_EVENT_TABLE(BitmapCanvasWidgetBase, wxEvtHandler)
    EVT_TIMER(BitmapCanvasWidgetBase::kSlideTimerId, BitmapCanvasWidgetBase::OnSlideTimer)
    EVT_ENTER_WINDOW(BitmapCanvasWidgetBase::OnEnterWin)
    EVT_LEAVE_WINDOW(BitmapCanvasWidgetBase::OnLeaveWin)
wxEND_EVENT_TABLE()

namespace {
// Share of the remaining distance covered per tick when the widget has no BCW_SLIDE_FACTOR of its
// own.
constexpr double kDefaultSlideFactor = 0.4;
// Ticks are counted from 0 and tested with "greater than", so a slide gets at most 100 steps,
// about two seconds at the 20 ms interval.
constexpr int kMaxSlideTicks = 99;
constexpr int kTipShowMs = 5000;
constexpr int kTipDelayMs = 500;
} // namespace

BitmapCanvasWidgetBase::BitmapCanvasWidgetBase() : m_slideTarget(0, 0) {}

BitmapCanvasWidgetBase::BitmapCanvasWidgetBase(BitmapCanvasParentBase* parent, int id, const wxPoint& pos,
                                               const wxSize& size, int zindex, long style)
    : m_slideTimer(this, kSlideTimerId), m_slideTarget(0, 0)
{
    // The host's add callback runs inside this call, before any derived part is constructed;
    // virtual calls on the widget then reach only the versions of this class.
    CreateBcWidget(parent, id, pos, size, zindex, style);
}

BitmapCanvasWidgetBase::BitmapCanvasWidgetBase(BitmapCanvasParentBase* parent, wxVariantIntHash& props)
    : m_slideTimer(this, kSlideTimerId), m_slideTarget(0, 0)
{
    CreateBcWidget(parent, props);
}

BitmapCanvasWidgetBase::~BitmapCanvasWidgetBase()
{
    // Stopped first, so no tick works on a widget that is being taken apart.
    m_slideTimer.Stop();
    m_image.reset();
    m_bitmap.reset();
    m_disabledBitmap.reset();
    m_alphaBackup.clear();
    // Takes the widget out of painting, event routing and focus before its memory goes.
    if (m_parent)
        m_parent->RemoveWidget(this);
    if (WindowTipperAgg* tip = m_toolTip.get())
        tip->Destroy();
    if (m_wrapper)
    {
        // The member is emptied first, so it does not point at the wrapper while that is told to
        // let go of the widget and then deleted.
        bcWrapper* wrapper = m_wrapper;
        m_wrapper = nullptr;
        wrapper->ForgetWidget();
        delete wrapper;
    }
}

void BitmapCanvasWidgetBase::initState()
{
    m_slideInterval = 20;
    m_slideTarget = wxDefaultPosition;
    m_slideTicks = 0;
    m_alpha = 100;
    m_alphaTarget = 100;
    m_slideKinds = 0;
}

void BitmapCanvasWidgetBase::CreateBcWidget(BitmapCanvasParentBase* parent, int id, const wxPoint& pos,
                                            const wxSize& size, int zindex, long style)
{
    m_image.reset();
    m_bitmap.reset();
    m_disabledBitmap.reset();
    m_alphaBackup.clear();
    m_wrapper = nullptr;
    m_eventHandler = nullptr;
    m_style = style;
    // -1 asks for a new id, which is then stored like a given one, so lookups by id work for both.
    if (id == -1)
        id = wxNewId();
    m_props[BCW_ID] = wxVariant(long(id));
    m_props[BCW_SHOWN] = wxVariant(true);
    m_props[BCW_ENABLED] = wxVariant(true);
    // Id and flags are written before the widget is listed, position, size and z-index only after.
    // The host's add callback may therefore search by id, but must not rely on the geometry.
    m_parent = parent;
    if (m_parent)
        m_parent->AddWidget(this);
    m_props[BCW_POSITION] = wxVariantHelper::ToVariant(wxRealPointEx(pos.x, pos.y));
    m_props[BCW_SIZE] = wxVariantHelper::ToVariant(wxRealSize(size.x, size.y));
    // Takes the host's next counter value, so later widgets lie above earlier ones; without a host
    // it is 0.
    if (zindex == -1)
        zindex = m_parent ? m_parent->GetNewZindex() : 0;
    m_props[BCW_ZINDEX] = wxVariant(long(zindex));
    initState();
}

void BitmapCanvasWidgetBase::CreateBcWidget(BitmapCanvasParentBase* parent, wxVariantIntHash& props)
{
    const wxRealSize size = wxVariantHelper::GetRealSize(props[BCW_SIZE]);
    const wxRealPointEx pos = wxVariantHelper::GetRealPointEx(props[BCW_POSITION]);
    // Searched with find on purpose: an index lookup would insert an empty entry, and the loop
    // below would copy that over the id assigned during creation.
    const auto idEntry = props.find(BCW_ID);
    const int id = idEntry != props.end() ? int(bcVariant::ToLong(idEntry->second)) : -1;
    CreateBcWidget(parent, id, wxPoint(int(pos.x), int(pos.y)), wxSize(int(size.width), int(size.height)), -1,
                   0);
    // Laid over the state just created, so given values win: a position of 10.7 was truncated to
    // 10 for the call above and becomes 10.7 again here, and a given z-index replaces the assigned
    // one.
    for (const auto& entry : props)
        m_props[entry.first] = entry.second;
}

bool BitmapCanvasWidgetBase::Focusable()
{
    return true;
}

// Drawing comes before the repaint request, so the host finds the new bitmap when it paints.
void BitmapCanvasWidgetBase::Refresh(bool redraw)
{
    if (redraw)
        DrawWidget();
    if (m_parent)
        m_parent->RefreshWindow(GetRect());
}

void BitmapCanvasWidgetBase::Update(bool redraw)
{
    if (redraw)
        DrawWidget();
    // Carries out repaints that are already pending and marks nothing itself; a change that has
    // not been marked through Refresh does not show.
    if (m_parent)
        m_parent->UpdateWindow();
}

void BitmapCanvasWidgetBase::Show(bool show)
{
    m_props[BCW_SHOWN] = wxVariant(show);
    // Asks by rectangle, because the repaint by id passes over hidden widgets and the place just
    // given up would keep its old pixels.
    if (m_parent)
        m_parent->RefreshWindow(GetRect());
}

void BitmapCanvasWidgetBase::Hide()
{
    Show(false);
}

void BitmapCanvasWidgetBase::Enable(bool enable)
{
    const bool old = GetPropBool(BCW_ENABLED, false);
    // Stored before drawing, so DrawWidget sees the new state. Setting the same state again ends
    // here without a redraw.
    m_props[BCW_ENABLED] = wxVariant(enable);
    if (old == enable)
        return;
    DrawWidget();
    // Has to follow DrawWidget, as the grey version is derived from the image rendered last.
    if (!enable)
        CreateDisabledImage();
    if (m_parent)
        m_parent->RefreshWindow(GetRect());
}

void BitmapCanvasWidgetBase::Disable()
{
    Enable(false);
}

bool BitmapCanvasWidgetBase::IsShown()
{
    return GetPropBool(BCW_SHOWN, false);
}

bool BitmapCanvasWidgetBase::IsEnabled()
{
    return GetPropBool(BCW_ENABLED, false);
}

void BitmapCanvasWidgetBase::SetAlpha(int percent, bool refresh)
{
    // Needs a rendered image with an alpha channel and its backup; otherwise nothing changes, the
    // stored percentage included.
    if (!m_image || !m_image->IsOk() || !m_image->HasAlpha() || m_alphaBackup.empty())
        return;
    unsigned char* alpha = m_image->GetAlpha();
    // One alpha byte per pixel; the smaller of both sizes keeps the loops inside the image and the
    // backup alike.
    const size_t count = std::min(m_alphaBackup.size(), size_t(m_image->GetWidth()) * m_image->GetHeight());
    if (percent >= 100)
    {
        std::copy(m_alphaBackup.begin(), m_alphaBackup.begin() + count, alpha);
        m_alpha = 100;
    }
    else
    {
        const int c = std::max(percent, 0);
        for (size_t i = 0; i < count; ++i)
        {
            // Computed from the backup, not from the image, so repeated fades lose nothing: a
            // saved 200 becomes 100 at 50 percent and is 200 again at 100 percent. Pixels saved as
            // 0 are transparent at any percentage and are left alone.
            const unsigned char saved = m_alphaBackup[i];
            if (saved >= 1)
                alpha[i] = static_cast<unsigned char>(std::clamp(int(saved * c * 0.01), 0, 255));
        }
        m_alpha = short(c);
    }
    // The bitmap is a separate copy of the pixels, so it has to be rebuilt before the change can
    // show.
    CopyCanvasToBitmap();
    if (refresh)
        RefreshParent();
}

short BitmapCanvasWidgetBase::GetAlpha()
{
    return m_alpha;
}

void BitmapCanvasWidgetBase::SetFocus()
{
    // Only a request: the host refuses it while the widget is disabled, hidden or not focusable.
    if (m_parent)
        m_parent->SetWidgetFocus(this);
}

bool BitmapCanvasWidgetBase::IsFocused()
{
    return m_parent && m_parent->GetFocusedWidget() == this;
}

void BitmapCanvasWidgetBase::SetToolTip(const wxString& text, bool bcTip)
{
    if (bcTip)
    {
        // Created on first use and reused afterwards. It needs a host, so without one the text is
        // dropped.
        if (!m_bcToolTip && m_parent)
            m_bcToolTip = new bcToolTip(m_parent, wxString());
        if (m_bcToolTip)
            m_bcToolTip->SetTipMessage(text);
        return;
    }
    if (!m_toolTip)
        m_toolTip = new WindowTipperAgg(GetWindowParent(), -1, wxDefaultPosition);
    m_toolTip->SetMessage(text);
    // Kept here as well, since GetToolTipMsg answers from this copy.
    m_toolTipMsg = text;
}

void BitmapCanvasWidgetBase::SetToolTip(WindowTipperAgg* tip)
{
    // Setting the present tip again must not destroy it, so this test precedes the clean-up.
    // SetBcToolTip guards its own tip the same way.
    if (m_toolTip.get() == tip)
        return;
    if (WindowTipperAgg* old = m_toolTip.get())
        old->Destroy();
    m_toolTip = tip;
    // The text of a tip made elsewhere is not known here.
    m_toolTipMsg.clear();
}

void BitmapCanvasWidgetBase::SetBcToolTip(bcToolTip* tip)
{
    if (m_bcToolTip == tip)
        return;
    delete m_bcToolTip;
    m_bcToolTip = tip;
}

wxRealPointEx BitmapCanvasWidgetBase::GetToolTipPosition()
{
    // The default value stands for "no place of its own": OnEnterWin then puts the tip near the
    // mouse. Any other value is an offset from the widget's position.
    return wxDefaultRealPointEx;
}

WindowTipperAgg* BitmapCanvasWidgetBase::GetToolTip()
{
    return m_toolTip.get();
}

wxString BitmapCanvasWidgetBase::GetToolTipMsg()
{
    // Covers the window tip only; the text of a bcToolTip is not reported.
    return m_toolTip ? m_toolTipMsg : wxString();
}

void BitmapCanvasWidgetBase::SetEventHandler(wxEvtHandler* handler)
{
    // Not owned: the destructor leaves it alone, so it has to stay alive as long as it is set
    // here.
    m_eventHandler = handler;
}

void BitmapCanvasWidgetBase::DropEvent(wxEvent& event)
{
    // The event goes to both receivers, the handler and the host window. Both queue a clone, so
    // the caller may pass a local object.
    if (m_eventHandler)
        m_eventHandler->AddPendingEvent(event);
    if (wxWindow* window = GetWindowParent())
        static_cast<wxEvtHandler*>(window)->AddPendingEvent(event);
}

void BitmapCanvasWidgetBase::RefreshParent()
{
    // Repaints the whole window, unlike Refresh, which marks only this widget's rectangle.
    if (m_parent)
        m_parent->RefreshWindow(-1);
}

void BitmapCanvasWidgetBase::CreateDisabledImage()
{
    if (!m_image || !m_image->IsOk())
        return;
    // Converts into a new image, so m_image keeps its colours.
    wxImage grey = m_image->ConvertToGreyscale(0.299, 0.587, 0.114);
    DrawHelper::Brightness(grey, 1.3);
    m_disabledBitmap = std::make_unique<wxBitmap>(grey, -1);
}

// Property store

void BitmapCanvasWidgetBase::SetProperty(int key, bool value, bool refresh)
{
    // The overloads only wrap their value in a variant; storing and redrawing are left to
    // SetPropertyV.
    SetPropertyV(key, wxVariant(value), refresh);
}

void BitmapCanvasWidgetBase::SetProperty(int key, long value, bool refresh)
{
    SetPropertyV(key, wxVariant(value), refresh);
}

void BitmapCanvasWidgetBase::SetProperty(int key, double value, bool refresh)
{
    SetPropertyV(key, wxVariant(value), refresh);
}

void BitmapCanvasWidgetBase::SetProperty(int key, const wxString& value, bool refresh)
{
    SetPropertyV(key, wxVariant(value), refresh);
}

void BitmapCanvasWidgetBase::SetProperty(int key, const wxColour& value, bool refresh)
{
    SetPropertyV(key, bcVariant::FromColour(value), refresh);
}

void BitmapCanvasWidgetBase::SetProperty(int key, const wxRealSize& value, bool refresh)
{
    SetPropertyV(key, wxVariantHelper::ToVariant(value), refresh);
}

void BitmapCanvasWidgetBase::SetProperty(int key, const wxRealPointEx& value, bool refresh)
{
    SetPropertyV(key, wxVariantHelper::ToVariant(value), refresh);
}

void BitmapCanvasWidgetBase::SetPropertyV(int key, const wxVariant& value, bool refresh)
{
    m_props[key] = value;
    // Marks only the rectangle valid now. Position and size therefore belong in SetPosition and
    // SetSize, which repaint the old place as well.
    if (refresh)
        Refresh(true);
}

void BitmapCanvasWidgetBase::SetProperties(wxVariantIntHash props, bool refresh)
{
    // Entries are merged: keys missing from `props` keep their values. All are written before the
    // single redraw.
    for (const auto& entry : props)
        m_props[entry.first] = entry.second;
    if (refresh)
        Refresh(true);
}

namespace {
const wxVariant* find(const wxVariantIntHash& props, int key)
{
    // Works on a const map and adds nothing, so reading a property never makes it look as if the
    // widget held it.
    const auto found = props.find(key);
    return found == props.end() ? nullptr : &found->second;
}
} // namespace

bool BitmapCanvasWidgetBase::GetPropBool(int key, bool def) const
{
    const wxVariant* v = find(m_props, key);
    return v ? bcVariant::ToBool(*v) : def;
}

long BitmapCanvasWidgetBase::GetPropLong(int key, long def) const
{
    const wxVariant* v = find(m_props, key);
    // `def` stands in only for a missing key. With the text "abc" stored, GetPropLong(key, 7)
    // gives 0, the conversion's default, not 7. The other typed getters treat `def` the same way.
    return v ? bcVariant::ToLong(*v) : def;
}

double BitmapCanvasWidgetBase::GetPropDouble(int key, double def) const
{
    const wxVariant* v = find(m_props, key);
    return v ? bcVariant::ToDouble(*v) : def;
}

wxString BitmapCanvasWidgetBase::GetPropString(int key, const wxString& def) const
{
    const wxVariant* v = find(m_props, key);
    return v ? bcVariant::ToString(*v) : def;
}

wxColour BitmapCanvasWidgetBase::GetPropColor(int key, const wxColour& def) const
{
    const wxVariant* v = find(m_props, key);
    return v ? bcVariant::ToColour(*v) : def;
}

wxSize BitmapCanvasWidgetBase::GetPropSize(int key, const wxSize& def) const
{
    const wxVariant* v = find(m_props, key);
    return v ? wxSize(wxVariantHelper::GetSizeEx(*v)) : def;
}

wxPoint BitmapCanvasWidgetBase::GetPropPoint(int key, const wxPoint& def) const
{
    const wxVariant* v = find(m_props, key);
    return v ? wxPoint(wxVariantHelper::GetPointEx(*v)) : def;
}

wxRealSize BitmapCanvasWidgetBase::GetPropRealSize(int key, const wxRealSize& def) const
{
    const wxVariant* v = find(m_props, key);
    return v ? wxVariantHelper::GetRealSize(*v) : def;
}

wxRealPoint BitmapCanvasWidgetBase::GetPropRealPoint(int key, const wxRealPoint& def) const
{
    const wxVariant* v = find(m_props, key);
    if (!v)
        return def;
    const wxRealPointEx p = wxVariantHelper::GetRealPointEx(*v);
    return wxRealPoint(p.x, p.y);
}

bool BitmapCanvasWidgetBase::GetSysBool(int key) const
{
    // The widget's own value takes precedence over the profile, even when it does not convert, so
    // the default passed along does not matter here. The other GetSys methods follow the same
    // order.
    return HasProp(key) ? GetPropBool(key, false) : BitmapCanvasSystemSettings::GetBool(key);
}

long BitmapCanvasWidgetBase::GetSysLong(int key) const
{
    return HasProp(key) ? GetPropLong(key, -1) : BitmapCanvasSystemSettings::GetLong(key);
}

double BitmapCanvasWidgetBase::GetSysDouble(int key) const
{
    return HasProp(key) ? GetPropDouble(key, -1.0) : BitmapCanvasSystemSettings::GetDouble(key);
}

wxString BitmapCanvasWidgetBase::GetSysString(int key) const
{
    return HasProp(key) ? GetPropString(key, wxString()) : BitmapCanvasSystemSettings::GetString(key);
}

wxColour BitmapCanvasWidgetBase::GetSysColor(int key) const
{
    return HasProp(key) ? GetPropColor(key, wxNullColour) : BitmapCanvasSystemSettings::GetColor(key);
}

wxSize BitmapCanvasWidgetBase::GetSysSize(int key) const
{
    return HasProp(key) ? GetPropSize(key, wxDefaultSize) : BitmapCanvasSystemSettings::GetSize(key);
}

wxPoint BitmapCanvasWidgetBase::GetSysPoint(int key) const
{
    return HasProp(key) ? GetPropPoint(key, wxDefaultPosition) : BitmapCanvasSystemSettings::GetPoint(key);
}

wxRealSize BitmapCanvasWidgetBase::GetSysRealSize(int key) const
{
    return HasProp(key) ? GetPropRealSize(key, wxDefaultRealSize)
                        : BitmapCanvasSystemSettings::GetRealSize(key);
}

wxRealPoint BitmapCanvasWidgetBase::GetSysRealPoint(int key) const
{
    return HasProp(key) ? GetPropRealPoint(key, wxRealPoint(0, 0))
                        : BitmapCanvasSystemSettings::GetRealPoint(key);
}

// Style and z-index

void BitmapCanvasWidgetBase::SetStyle(long style)
{
    m_style = style;
    Refresh(true);
}

void BitmapCanvasWidgetBase::SetStyleFlag(long flags)
{
    if (m_style & flags)
        return;
    m_style |= flags;
    Refresh(true);
}

void BitmapCanvasWidgetBase::DelStyleFlag(long flags)
{
    // None of the flags is set, so nothing would change and the redraw is spared.
    if (!(m_style & flags))
        return;
    m_style &= ~flags;
    Refresh(true);
}

void BitmapCanvasWidgetBase::SetZindex(int zindex, bool refresh)
{
    // No list needs sorting here: PaintWidgets reads the z-index each time it paints.
    m_props[BCW_ZINDEX] = wxVariant(long(zindex));
    if (refresh)
        RefreshParent();
}

void BitmapCanvasWidgetBase::SwapZindex(BitmapCanvasWidgetBase* other)
{
    // Both values are read before either is written; with 3 and 7, writing first would leave the
    // same number in both. Only the second call repaints, and it covers the whole window.
    const long mine = GetPropLong(BCW_ZINDEX, 0);
    const long theirs = other->GetPropLong(BCW_ZINDEX, 0);
    other->SetZindex(int(mine), false);
    SetZindex(int(theirs), true);
}

int BitmapCanvasWidgetBase::zindex_compare(BitmapCanvasWidgetBase** a, BitmapCanvasWidgetBase** b)
{
    const long za = (*a)->GetPropLong(BCW_ZINDEX, 0);
    const long zb = (*b)->GetPropLong(BCW_ZINDEX, 0);
    // Compares instead of subtracting, since a difference of two long values may overflow or be
    // cut when returned as int. The id breaks ties, which gives equal z-indexes a fixed order.
    if (za != zb)
        return za < zb ? -1 : 1;
    const long ia = (*a)->GetPropLong(BCW_ID, 0);
    const long ib = (*b)->GetPropLong(BCW_ID, 0);
    if (ia != ib)
        return ia < ib ? -1 : 1;
    return 0;
}

// Geometry

wxRealPointEx BitmapCanvasWidgetBase::GetPosition() const
{
    const wxVariant* v = find(m_props, BCW_POSITION);
    return v ? wxVariantHelper::GetRealPointEx(*v) : wxRealPointEx();
}

wxRealSize BitmapCanvasWidgetBase::GetSize() const
{
    const wxVariant* v = find(m_props, BCW_SIZE);
    return v ? wxVariantHelper::GetRealSize(*v) : wxRealSize();
}

wxRect BitmapCanvasWidgetBase::GetRect() const
{
    const wxRealPointEx pos = GetPosition();
    const wxRealSize size = GetSize();
    // Cuts fractions off: position 10.7 and width 20.5 give 10 and 20. Painting and hit tests use
    // these whole pixels; GetRRect keeps the fractions.
    return wxRect(int(pos.x), int(pos.y), int(size.width), int(size.height));
}

wxRealRect BitmapCanvasWidgetBase::GetRRect() const
{
    const wxRealPointEx pos = GetPosition();
    const wxRealSize size = GetSize();
    return wxRealRect(pos.x, pos.y, size.width, size.height);
}

wxPoint BitmapCanvasWidgetBase::GetScreenPosition() const
{
    // Rounds up, unlike GetRect, which truncates. Without a window the result stays in canvas
    // coordinates.
    wxPoint result = GetPosition().Ceil();
    if (wxWindow* window = GetWindowParent())
        result += window->GetScreenPosition();
    return result;
}

wxWindow* BitmapCanvasWidgetBase::GetWindowParent() const
{
    return m_parent ? m_parent->GetWindow() : nullptr;
}

void BitmapCanvasWidgetBase::refreshMoved(const wxRect& before, const wxRealSize& beforeSize)
{
    // Expects the new geometry to be stored already and the old one to be passed in, then repaints
    // the box around both, so the place left behind is cleaned up too.
    wxRect after = GetRect();
    const wxRealSize size = GetSize();
    // A grown side covers its last, partly painted pixel too.
    if (size.width > beforeSize.width)
        after.width = int(std::ceil(size.width));
    if (size.height > beforeSize.height)
        after.height = int(std::ceil(size.height));
    if (m_parent)
        m_parent->RefreshWindow(wxRect(before).Union(after));
}

void BitmapCanvasWidgetBase::SetPosition(const wxRealPoint& pos)
{
    // Read before the property is overwritten, or the old place would be lost. A pure move keeps
    // the bitmap, so nothing is redrawn.
    const wxRect before = GetRect();
    const wxRealSize beforeSize = GetSize();
    m_props[BCW_POSITION] = wxVariantHelper::ToVariant(wxRealPointEx(pos));
    refreshMoved(before, beforeSize);
}

void BitmapCanvasWidgetBase::SetPosition(double x, double y)
{
    SetPosition(wxRealPoint(x, y));
}

void BitmapCanvasWidgetBase::SetPosition(const wxPoint& pos)
{
    SetPosition(wxRealPoint(pos.x, pos.y));
}

void BitmapCanvasWidgetBase::SetSize(const wxRealSize& size)
{
    const wxRect before = GetRect();
    const wxRealSize beforeSize = GetSize();
    m_props[BCW_SIZE] = wxVariantHelper::ToVariant(size);
    // A new size needs a new image, drawn before the repaint is requested.
    DrawWidget();
    refreshMoved(before, beforeSize);
}

void BitmapCanvasWidgetBase::SetSize(double width, double height)
{
    SetSize(wxRealSize(width, height));
}

void BitmapCanvasWidgetBase::SetSizeAndPos(const wxPoint& pos, const wxRealSize& size)
{
    // Position and size change together, with one redraw and one repaint instead of the two that
    // separate setters would cause.
    const wxRect before = GetRect();
    const wxRealSize beforeSize = GetSize();
    m_props[BCW_POSITION] = wxVariantHelper::ToVariant(wxRealPointEx(pos.x, pos.y));
    m_props[BCW_SIZE] = wxVariantHelper::ToVariant(size);
    DrawWidget();
    refreshMoved(before, beforeSize);
}

void BitmapCanvasWidgetBase::SetRect(const wxRealRect& rect)
{
    // Only the position loses its fractions: (10.7, 5.2, 30.5, 8) becomes position (10, 5) and
    // size 30.5 by 8.
    SetSizeAndPos(wxPoint(int(rect.x), int(rect.y)), wxRealSize(rect.width, rect.height));
}

void BitmapCanvasWidgetBase::Centre()
{
    const wxSize own = GetSize().Ceil();
    const wxSize canvas = m_parent ? m_parent->GetCanvasSize() : wxDefaultSize;
    // Divides whole numbers: a canvas 101 wide and a widget 20 wide give 81 / 2 = 40.
    SetPosition((canvas.x - own.x) / 2, (canvas.y - own.y) / 2);
}

// Rendering

wxAgg2::wxAgg2(BitmapCanvasWidgetBase* widget, const wxColour& background) : wxAgg2()
{
    // Rounded up, so a fractional last pixel still has room on the canvas. A null widget skips the
    // creation.
    if (widget)
        Create(widget->GetSize().Ceil(), background);
}

wxBitmap* BitmapCanvasWidgetBase::render(wxAgg2& canvas)
{
    // An uncreated canvas has nothing to show; the widget keeps the look it last rendered rather than
    // losing its image, bitmaps and opacity base.
    return renderImage(canvas.IsCreated() ? canvas.renderCopyToImage(true) : nullptr);
}

wxBitmap* BitmapCanvasWidgetBase::renderImage(wxImage* image)
{
    if (!image)
        return nullptr;
    // Takes ownership of the image and frees the previous one. A null image returned above, so the
    // old look stays in place then.
    m_image.reset(image);
    CopyCanvasToBitmap();
    // Must run before SetAlpha, while the image still has its freshly drawn opacity; saving a
    // faded image would make the fade permanent.
    AlphaBackup();
    // A redraw in the middle of a fade starts from full opacity, so the current percentage is
    // applied again.
    if (m_alpha != 100)
        SetAlpha(m_alpha, false);
    return m_bitmap.get();
}

void BitmapCanvasWidgetBase::CopyCanvasToBitmap()
{
    // Without a usable image there is no bitmap either, and PaintWidgets leaves the widget out.
    m_bitmap.reset();
    if (m_image && m_image->IsOk())
        m_bitmap = std::make_unique<wxBitmap>(*m_image, -1);
}

void BitmapCanvasWidgetBase::AlphaBackup()
{
    if (!m_image || !m_image->IsOk() || !m_image->HasAlpha())
        return;
    const unsigned char* alpha = m_image->GetAlpha();
    // One byte per pixel, so 20 by 10 pixels take 200 bytes; the cast makes the multiplication run
    // in size_t.
    m_alphaBackup.assign(alpha, alpha + size_t(m_image->GetWidth()) * m_image->GetHeight());
}

// Sliding and fading

void BitmapCanvasWidgetBase::SlidePosition(const wxPoint& target)
{
    // Returns at once and leaves the movement to the timer. A call during a slide redirects it
    // from wherever the widget is by then.
    m_slideTarget = target;
    StartSlide(BCW_SLIDE_POSITION);
}

void BitmapCanvasWidgetBase::SlideAlpha(bool fadeIn)
{
    // A hidden widget does not fade, as nobody would see the steps.
    if (!IsShown())
        return;
    m_alphaTarget = fadeIn ? 100 : 0;
    StartSlide(BCW_SLIDE_ALPHA);
}

void BitmapCanvasWidgetBase::StartSlide(long kinds)
{
    // Each start gives the full number of ticks again, also to a slide of the other kind that is
    // already running.
    m_slideTicks = 0;
    m_slideKinds |= kinds;
    m_slideTimer.Start(m_slideInterval, wxTIMER_CONTINUOUS);
}

void BitmapCanvasWidgetBase::StopSlide(long kinds)
{
    m_slideKinds &= ~kinds;
    // The timer is shared, so it stops only when neither a move nor a fade is left.
    if (m_slideKinds == 0)
    {
        m_slideTimer.Stop();
        m_slideTicks = 0;
    }
}

void BitmapCanvasWidgetBase::OnSlideTimer(wxTimerEvent& event)
{
    // Ends slides that do not reach their target in time, for instance a fade without a rendered
    // image, where SetAlpha changes nothing.
    if (m_slideTicks > kMaxSlideTicks || m_slideKinds == 0)
        StopSlide(BCW_SLIDE_POSITION | BCW_SLIDE_ALPHA);
    // A snapshot, since StopSlide changes the member below. After the stop above it is 0 and both
    // branches are passed over.
    const long kinds = m_slideKinds;
    // Collects the old rectangle before the move; the RefreshWindow at the end joins it with the
    // new one.
    if (m_parent)
        m_parent->AddRefreshRect(GetRect());
    const double factor = GetPropDouble(BCW_SLIDE_FACTOR, kDefaultSlideFactor);

    if (kinds & BCW_SLIDE_POSITION)
    {
        const wxRealPointEx target(m_slideTarget.x, m_slideTarget.y);
        if (GetPosition() == target)
        {
            StopSlide(BCW_SLIDE_POSITION);
        }
        else
        {
            const wxRect rect = GetRect();
            // Steps shrink with the distance: from 0 to 100 at 0.4 the widget goes to 40, 64 and
            // 78.4. The distance is measured from the truncated position, the step added to the
            // exact one.
            const double dx = (m_slideTarget.x - rect.x) * factor;
            const double dy = (m_slideTarget.y - rect.y) * factor;
            // Steps below one pixel in both directions would creep, so the widget jumps to the
            // target; at 0.4 that happens once less than 2.5 pixels remain.
            if (std::fabs(dx) < 1 && std::fabs(dy) < 1)
            {
                StopSlide(BCW_SLIDE_POSITION);
                SetPosition(m_slideTarget);
            }
            else
            {
                const wxRealPointEx pos = GetPosition();
                // Written directly, because SetPosition would request a repaint of its own.
                m_props[BCW_POSITION] = wxVariantHelper::ToVariant(wxRealPointEx(pos.x + dx, pos.y + dy));
            }
        }
    }
    if (kinds & BCW_SLIDE_ALPHA)
    {
        const int d = m_alphaTarget - m_alpha;
        // Rounding up makes a fade-in advance by at least 1: 0 goes to 40, 64 and 79. In a
        // fade-out a small step rounds to 0, as with -2 * 0.4 = -0.8, and the target is then set
        // directly.
        const int s = int(std::ceil(d * factor));
        SetAlpha(s != 0 ? m_alpha + s : m_alphaTarget, false);
        if (m_alpha == m_alphaTarget)
            StopSlide(BCW_SLIDE_ALPHA);
    }
    if (m_parent)
        m_parent->RefreshWindow(GetRect());
    ++m_slideTicks;
}

void BitmapCanvasWidgetBase::OnEnterWin(wxMouseEvent& event)
{
    // The window tip comes first; the bcToolTip is used only without one. OnLeaveWin keeps the
    // same order, so the tip that was shown is the one hidden.
    if (WindowTipperAgg* tip = m_toolTip.get())
    {
        tip->ShowWindow(wxGetMousePosition() + wxPoint(0, 16), kTipShowMs, kTipDelayMs);
        return;
    }
    if (!m_bcToolTip)
        return;
    wxPoint at;
    const wxRealPointEx offset = GetToolTipPosition();
    if (offset != wxDefaultRealPointEx)
    {
        const wxRealPointEx pos = GetPosition();
        // The offset counts from the widget: at (100, 50) an offset of (0, 20) puts the tip at
        // (100, 70).
        at = wxPoint(int(pos.x + offset.x), int(pos.y + offset.y));
    }
    else
    {
        // The mouse position is in screen coordinates; taking off the window's origin brings it
        // into the same canvas coordinates as the branch above.
        at = wxGetMousePosition() + wxPoint(0, 16);
        if (wxWindow* window = GetWindowParent())
            at -= window->GetScreenPosition();
    }
    m_bcToolTip->ShowTip(at, kTipShowMs, kTipDelayMs);
}

void BitmapCanvasWidgetBase::OnLeaveWin(wxMouseEvent& event)
{
    if (WindowTipperAgg* tip = m_toolTip.get())
        tip->HideWin();
    else if (m_bcToolTip)
        m_bcToolTip->HideTip();
    event.Skip();
}

// Cursor and wrapper

void BitmapCanvasWidgetBase::SetCursor(const wxCursor& cursor)
{
    // Sets the cursor of the whole host window, not just above this widget, and it stays until
    // something sets another.
    if (wxWindow* window = GetWindowParent())
        window->SetCursor(cursor);
}

void BitmapCanvasWidgetBase::SetCursor(int stockId)
{
    SetCursor(wxCursor(static_cast<wxStockCursor>(stockId)));
}

bcWrapper* BitmapCanvasWidgetBase::W()
{
    // The pointer from new is not stored here: the bcWrapper constructor is relied on to enter
    // itself in m_wrapper. Later calls return the same wrapper, which the widget's destructor
    // deletes.
    if (!m_wrapper)
        new bcWrapper(this);
    return m_wrapper;
}
