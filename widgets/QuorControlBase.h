// The base of every item that can sit on a dashboard page: a panel with a theme, an optional shape,
// membership in a gauge group, a selection state with its drawn frame and a slice of the page
// background; and the small interfaces used beside it.
#pragma once

#include "common/ui/DefaultAttributesCache.h"
#include "drawing/WidgetThemes.h"
#include "widgets/BackgroundImage.h"
#include "widgets/GroupMember.h"
#include "widgets/QuorWidgetBaseEditor.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/region.h>

#include <memory>

class ShapedWidgetBase
{
public:
    virtual ~ShapedWidgetBase() = default;
    /// The item's outline.
    virtual wxRegion GetShape() = 0;
    /// The region of its border.
    virtual wxRegion GetBorderRegion() = 0;
    virtual bool HasShape() { return m_hasShape; }
    virtual void SetShape(bool shaped) { m_hasShape = shaped; }

protected:
    /// True when the outline is not a rectangle.
    bool m_hasShape = false;
};

class SelectableWidgetRendererBase
{
public:
    virtual ~SelectableWidgetRendererBase() = default;
    /// A new bitmap (owned by the caller) the size of `rect`; its position is ignored.
    virtual wxBitmap* Render(const wxRect& rect) = 0;

    wxColour m_fillColour = wxColour(255, 255, 255, 130);
    wxColour m_handleColour = wxColour(51, 204, 255, 255);
    double m_handleSize = 5.0;
};

/// A white veil over the whole item with a square handle in each corner.
class SelectableWidgetRendererAgg : public SelectableWidgetRendererBase
{
public:
    wxBitmap* Render(const wxRect& rect) override;
};

class SelectableWidgetBase
{
public:
    /// `renderer` is not owned (null allowed).
    explicit SelectableWidgetBase(SelectableWidgetRendererBase* renderer) : m_renderer(renderer) {}
    virtual ~SelectableWidgetBase();
    SelectableWidgetBase(const SelectableWidgetBase&) = delete;
    SelectableWidgetBase& operator=(const SelectableWidgetBase&) = delete;

    /// The entry point of the widget commands the group manager and the carriers send.
    virtual void ProcessWidgetCommand(wxVariantHash& command) = 0;
    /// Replaces the renderer; the old one is not deleted.
    virtual void SetRenderer(SelectableWidgetRendererBase* renderer) { m_renderer = renderer; }
    virtual SelectableWidgetRendererBase* GetRenderer() { return m_renderer; }

    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    /// Renders a fresh selection bitmap the size of `rect`; without a renderer nothing changes.
    void DrawSelectionBitmap(const wxRect& rect);
    void DrawSelectionBitmap(wxWindow* window);
    const wxBitmap* GetSelectionBitmap() const { return m_selectionBitmap.get(); }

protected:
    SelectableWidgetRendererBase* m_renderer;
    bool m_selected = false;
    std::unique_ptr<wxBitmap> m_selectionBitmap;
};

/// A parent told when its child grid gains (0) or loses (1) the keyboard focus.
class FocusParentSinkerBase
{
public:
    virtual ~FocusParentSinkerBase() = default;
    virtual void OnFocusMsg(int message) = 0;
};

class QuorControlBase : public wxPanel,
                        public ThemeAble,
                        public ShapedWidgetBase,
                        public GroupMember,
                        public SelectableWidgetBase,
                        public BackgroundImageChildrenBase
{
public:
    /// The panel's window is not created here: the derived item creates it and fills the membership.
    QuorControlBase();
    ~QuorControlBase() override = default;

    // Data commands a carrier sends without knowing the item's kind; the defaults do nothing.
    virtual void b_refreshData() {}
    virtual void b_writeData() {}
    virtual void b_burnData() {}
    virtual void b_showTable3D() {}
    virtual void b_SetFocus() {}
    virtual void b_SetSize(const wxSize& size) {}
    virtual void b_UnRegisterViewer() {}
    /// Restarts the minimum and maximum marks from the current value.
    virtual void ResetMinMax() {}
    /// Rebuilds the item's picture.
    virtual void Redraw() {}
    /// Items answering true are redrawn after a page background change.
    virtual bool UseBackgroundImage() { return false; }

    /// A window of its own that the item holds (its tip, a dialog it opened) lies outside the item's
    /// face: it is no child that takes the keyboard focus in the item's place. Counted as one, it made
    /// the window system refuse the focus to every gauge with a tip window, and a clicked gauge's keys
    /// went to the page under it.
    bool IsClientAreaChild(const wxWindow* child) const override
    {
        return !child->IsTopLevel() && wxPanel::IsClientAreaChild(child);
    }

    /// The panel's own defaults, asked of the toolkit once rather than at every paint.
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_defaultAttributes.get([this] { return wxPanel::GetDefaultAttributes(); });
    }

private:
    DefaultAttributesCache m_defaultAttributes{this};
};
