// The program's status bar: a framework status bar whose fields are canvas labels hosted by the bar, each
// described by a StatusTextDesc (text, width, background, image, border style); it can post StatusBarEvents
// when a field is clicked, entered or left, or when a field's text changes.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "drawing/StatusBarEvent.h"

#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/statusbr.h>

#include <vector>

class bcLabel;

WX_DECLARE_HASH_MAP(int, StatusTextDesc, wxIntegerHash, wxIntegerEqual, Int2StatusTextDescHash);
WX_DECLARE_HASH_MAP(int, bcLabel*, wxIntegerHash, wxIntegerEqual, Int2bcLabelHash);
using StatusTextDescObjArray = std::vector<StatusTextDesc>;

// Which field notifications the bar posts. They are given apart from the window style: 0x10000 is also
// the framework's full-repaint-on-resize style bit, and a bar must not post change events because it
// repaints fully.
enum bcStatusBarNotify
{
    bcSB_NOTIFY_LEFT_UP = 0x1000,
    bcSB_NOTIFY_LEFT_DOWN = 0x2000,
    bcSB_NOTIFY_ENTER = 0x4000,
    bcSB_NOTIFY_LEAVE = 0x8000,
    bcSB_NOTIFY_CHANGE = 0x10000,
};

class bcStatusBar : public wxStatusBar, public BitmapCanvasParentBase
{
public:
    /// `style` goes to the framework status bar as it is; `notify` holds the bcSB_NOTIFY_ bits.
    bcStatusBar(wxWindow* parent, int id = wxID_ANY, long style = wxSTB_SIZEGRIP,
                const wxString& name = "statusBar", long notify = 0);
    ~bcStatusBar() override;

    /// The press, release, enter and leave bits count for labels made afterwards.
    void SetNotifyFlags(long notify) { m_notify = notify; }
    long GetNotifyFlags() const { return m_notify; }

    void SetFieldsCount(int number = 1, const int* widths = nullptr) override;
    /// Changes only the text of an existing field (redrawing its label alone); an unknown field is made
    /// with the default look and the bar laid out.
    void SetStatusText(const wxString& text, int number = 0);
    wxString GetStatusText(int number = 0) const;
    void SetStatusWidths(int n, const int widths[]) override;
    void SetStatusStyles(int n, const int styles[]) override;
    /// Whether the field's text is drawn whole in its field, the field's image counted; false for a field
    /// without a label.
    bool ShowsWhole(int number) const;
    /// The field label's rectangle; false, with `rect` untouched, for a field without a label.
    bool GetFieldRect(int i, wxRect& rect) const override;
    void SetMinHeight(int height) override {}
    int GetBorderX() const override { return 1; }
    int GetBorderY() const override { return 1; }

    /// Fields 0 to number-1 get the default look, empty texts and the widths (0 where missing).
    virtual void SetFieldsCount(int number, const wxArrayInt& widths);
    /// Applies the descriptor to the field it names, making the field when it is new.
    virtual void SetStatus(const StatusTextDesc& desc, bool refresh);
    virtual void SetStatuses(const StatusTextDescObjArray& descs);
    virtual StatusTextDesc GetStatus(unsigned field) const;
    /// The stored descriptor; for an unknown field a default one that the bar does not keep.
    virtual StatusTextDesc& GetStatus(unsigned field);
    virtual void SetStatusWidths(const wxArrayInt& widths);
    virtual void SetStatusStyles(const wxArrayInt& styles);
    virtual void SetStatusStyle(unsigned field, long style, bool refresh);
    virtual void RefreshText(unsigned field);

    /// Places the field labels along the client area: fixed widths first, the rest shared by weight,
    /// the highest field taking what is left.
    void UpdateLayout();
    /// The field whose label has this widget id; -1 when none.
    int FindLabelPosById(int id) const;

protected:
    void DoUpdateStatusText(int number) override;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLabelUp(wxMouseEvent& event);
    void OnLabelDown(wxMouseEvent& event);
    void OnLabelEnter(wxMouseEvent& event);
    void OnLabelLeave(wxMouseEvent& event);

private:
    bcLabel* labelOf(int field) const;
    void applyBorder(bcLabel* label, int style);
    void applyImage(StatusTextDesc& stored, BitmapCanvasWidgetBase* shown, const wxString& shownFile);
    void postChange(const StatusTextDesc& desc, const StatusTextDesc& old);
    void postLabelEvent(wxMouseEvent& event, wxEventType type, bool down, bool entered);
    void syncPanes();

    Int2StatusTextDescHash m_descs;
    Int2bcLabelHash m_labels;
    long m_notify = 0;
    StatusTextDesc m_unknownField;

    wxDECLARE_EVENT_TABLE();
};
