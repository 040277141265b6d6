// The base of every bitmap-canvas widget: an event handler without a window of its own that keeps its
// state in an int-keyed property store, falls back to the look profile for its look, renders into a
// bitmap that its host paints, fades and slides on a timer, and stands in sizers through a wrapper.
#pragma once

#include "canvas/BitmapCanvasSystemSettings.h"
#include "common/Geometry.h"
#include "common/wxVariantHash.h"
#include "drawing/WindowTipperAgg.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/dynarray.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <memory>
#include <vector>

class BitmapCanvasParentBase;
class bcToolTip;
class bcWrapper;
class wxAgg2;
class wxWindow;

// Property keys of the base.
enum BitmapCanvasWidgetKeys
{
    BCW_ID = 1000,
    BCW_POSITION = 1001,
    BCW_SIZE = 1002,
    BCW_SHOWN = 1003,
    BCW_ENABLED = 1004,
    BCW_SLIDE_FACTOR = 1005,
    BCW_ZINDEX = 1006,
};

// Kinds of running slides.
enum BitmapCanvasSlideKinds
{
    BCW_SLIDE_POSITION = 1,
    BCW_SLIDE_ALPHA = 2,
};

class BitmapCanvasWidgetBase : public wxEvtHandler
{
public:
    static constexpr int kSlideTimerId = 500;

    /// An unattached widget; CreateBcWidget attaches it later. Its timer notifies only itself.
    BitmapCanvasWidgetBase();
    BitmapCanvasWidgetBase(BitmapCanvasParentBase* parent, int id, const wxPoint& pos, const wxSize& size,
                           int zindex, long style);
    BitmapCanvasWidgetBase(BitmapCanvasParentBase* parent, wxVariantIntHash& props);
    ~BitmapCanvasWidgetBase() override;

    BitmapCanvasWidgetBase(const BitmapCanvasWidgetBase&) = delete;
    BitmapCanvasWidgetBase& operator=(const BitmapCanvasWidgetBase&) = delete;

    /// Attaches the widget to its host: id -1 takes a new id, z-index -1 the host's next one.
    void CreateBcWidget(BitmapCanvasParentBase* parent, int id, const wxPoint& pos, const wxSize& size,
                        int zindex, long style);
    /// The same from a store whose entries then replace those the attachment wrote.
    void CreateBcWidget(BitmapCanvasParentBase* parent, wxVariantIntHash& props);

    virtual void DrawWidget() = 0;
    virtual void Create(BitmapCanvasParentBase* parent, wxVariantIntHash& props) = 0;
    virtual bool Focusable();
    virtual void Refresh(bool redraw);
    virtual void Update(bool redraw);
    virtual void Show(bool show);
    virtual void Hide();
    virtual void Enable(bool enable);
    virtual void Disable();
    virtual bool IsShown();
    virtual bool IsEnabled();
    virtual void SetAlpha(int percent, bool refresh);
    virtual short GetAlpha();
    virtual void SetFocus();
    virtual bool IsFocused();
    /// Gives the widget a tip with the text, made on first use: a tooltip widget on the host (bcTip
    /// true) or a tip window on the host window.
    virtual void SetToolTip(const wxString& text, bool bcTip);
    /// Replaces the tip window; the previous one, when another, is destroyed.
    virtual void SetToolTip(WindowTipperAgg* tip);
    /// Replaces the tooltip widget; the previous one, when another, is deleted.
    virtual void SetBcToolTip(bcToolTip* tip);
    bcToolTip* GetBcToolTip() const { return m_bcToolTip; }
    /// Where the tooltip widget shows, as an offset from the widget's position; wxDefaultRealPointEx
    /// places it below the pointer.
    virtual wxRealPointEx GetToolTipPosition();
    virtual WindowTipperAgg* GetToolTip();
    /// The tip window's text; empty without a tip window.
    virtual wxString GetToolTipMsg();
    virtual void SetEventHandler(wxEvtHandler* handler);
    /// Posts a copy of the event to the event sink first, then to the host window.
    virtual void DropEvent(wxEvent& event);
    virtual void RefreshParent();
    virtual void CreateDisabledImage();

    // Property store; a true refresh flag ends with Refresh(true).
    void SetProperty(int key, bool value, bool refresh);
    void SetProperty(int key, long value, bool refresh);
    void SetProperty(int key, int value, bool refresh) { SetProperty(key, long(value), refresh); }
    void SetProperty(int key, double value, bool refresh);
    void SetProperty(int key, const wxString& value, bool refresh);
    void SetProperty(int key, const char* value, bool refresh) { SetProperty(key, wxString(value), refresh); }
    void SetProperty(int key, const wxColour& value, bool refresh);
    void SetProperty(int key, const wxRealSize& value, bool refresh);
    void SetProperty(int key, const wxRealPointEx& value, bool refresh);
    void SetPropertyV(int key, const wxVariant& value, bool refresh);
    void SetProperties(wxVariantIntHash props, bool refresh);

    bool GetPropBool(int key, bool def) const;
    long GetPropLong(int key, long def) const;
    double GetPropDouble(int key, double def) const;
    wxString GetPropString(int key, const wxString& def) const;
    wxColour GetPropColor(int key, const wxColour& def) const;
    wxSize GetPropSize(int key, const wxSize& def) const;
    wxPoint GetPropPoint(int key, const wxPoint& def) const;
    wxRealSize GetPropRealSize(int key, const wxRealSize& def) const;
    wxRealPoint GetPropRealPoint(int key, const wxRealPoint& def) const;
    bool HasProp(int key) const { return m_props.find(key) != m_props.end(); }
    const wxVariantIntHash& GetProperties() const { return m_props; }

    // Look values: the widget's own value of the key, else the current look profile's.
    bool GetSysBool(int key) const;
    long GetSysLong(int key) const;
    double GetSysDouble(int key) const;
    wxString GetSysString(int key) const;
    wxColour GetSysColor(int key) const;
    wxSize GetSysSize(int key) const;
    wxPoint GetSysPoint(int key) const;
    wxRealSize GetSysRealSize(int key) const;
    wxRealPoint GetSysRealPoint(int key) const;

    void SetStyle(long style);
    /// Sets the bits and redraws only when none of them was set.
    void SetStyleFlag(long flags);
    /// Clears the bits and redraws when at least one of them was set.
    void DelStyleFlag(long flags);
    long GetStyle() const { return m_style; }

    void SetZindex(int zindex, bool refresh);
    void SwapZindex(BitmapCanvasWidgetBase* other);
    /// Paint order: z-index ascending, then id ascending.
    static int zindex_compare(BitmapCanvasWidgetBase** a, BitmapCanvasWidgetBase** b);

    wxBitmap* GetBitmap(bool enabled) { return enabled ? m_bitmap.get() : m_disabledBitmap.get(); }
    const wxImage* GetImage() const { return m_image.get(); }
    BitmapCanvasParentBase* GetParent() const { return m_parent; }

    // Geometry in host canvas coordinates.
    wxRealPointEx GetPosition() const;
    wxRealSize GetSize() const;
    /// Position and size truncated toward zero.
    wxRect GetRect() const;
    wxRealRect GetRRect() const;
    wxPoint GetScreenPosition() const;
    wxWindow* GetWindowParent() const;
    void SetPosition(const wxRealPoint& pos);
    void SetPosition(double x, double y);
    void SetPosition(const wxPoint& pos);
    void SetSize(const wxRealSize& size);
    void SetSize(double width, double height);
    void SetSizeAndPos(const wxPoint& pos, const wxRealSize& size);
    void SetRect(const wxRealRect& rect);
    void Centre();

    /// Takes the content of a canvas made for this widget as its new look (DrawWidget ends with it);
    /// returns the normal bitmap, or null when the canvas was never created, which keeps the last look.
    wxBitmap* render(wxAgg2& canvas);

    /// Rebuilds the normal bitmap from the image.
    void CopyCanvasToBitmap();
    /// Keeps the image's alpha channel as the base of every later opacity.
    void AlphaBackup();

    void SlidePosition(const wxPoint& target);
    void SlideAlpha(bool fadeIn);
    void StartSlide(long kinds);
    void StopSlide(long kinds);
    long GetSlideKinds() const { return m_slideKinds; }

    void SetCursor(const wxCursor& cursor);
    void SetCursor(int stockId);

    /// The native stand-in for framework sizers, made on the first call and owned by the widget.
    bcWrapper* W();

protected:
    /// Takes the rendered content of a canvas made for this widget (null: the canvas was never
    /// created) and rebuilds the bitmaps from it; returns the normal bitmap, or null without content.
    /// Without content the widget keeps its previous image and bitmaps, so it still shows its last look.
    wxBitmap* renderImage(wxImage* image);

    void OnSlideTimer(wxTimerEvent& event);
    void OnEnterWin(wxMouseEvent& event);
    void OnLeaveWin(wxMouseEvent& event);

    BitmapCanvasParentBase* m_parent = nullptr;
    wxVariantIntHash m_props;
    long m_style = 0;
    std::unique_ptr<wxBitmap> m_disabledBitmap;
    wxEvtHandler* m_eventHandler = nullptr;
    std::unique_ptr<wxBitmap> m_bitmap;
    std::unique_ptr<wxImage> m_image;
    wxTimer m_slideTimer;
    int m_slideInterval = 20;
    int m_slideTicks = 0;
    wxPoint m_slideTarget;
    short m_alphaTarget = 100;
    short m_alpha = 100;
    long m_slideKinds = 0;
    bcWrapper* m_wrapper = nullptr;
    std::vector<unsigned char> m_alphaBackup;
    // A tip window is a top-level child of the host window and may be destroyed with it first.
    wxWeakRef<WindowTipperAgg> m_toolTip;
    wxString m_toolTipMsg;
    // A widget of the same host, which owns it.
    bcToolTip* m_bcToolTip = nullptr;

private:
    void initState();
    // Repaints the union of the old and the new rectangle after a geometry change.
    void refreshMoved(const wxRect& before, const wxRealSize& beforeSize);

    friend class bcWrapper;

    wxDECLARE_ABSTRACT_CLASS(BitmapCanvasWidgetBase);
    wxDECLARE_EVENT_TABLE();
};

WX_DEFINE_ARRAY_PTR(BitmapCanvasWidgetBase*, BitmapCanvasWidgetBaseArray);
