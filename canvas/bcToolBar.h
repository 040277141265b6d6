// The program's tool bar: a panel hosting canvas widgets in one row or column over a vertical gradient.
// Image tools are canvas buttons whose clicks reach the frame as menu commands with the tool id; handed-in
// widgets and native windows are tools too. Also the dock art that draws pane grippers on the same gradient.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "common/wxVariantHash.h"

#include <wx/aui/aui.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/recguard.h>
#include <wx/toolbar.h>

#include <optional>

class bcButton;
class wxBoxSizer;

/// One tool of the bar; a default record is the null tool (id -1).
struct bcToolBarTool
{
    int m_id = -1;
    wxItemKind m_kind = wxITEM_NORMAL;
    bool m_toggled = false;
    /// What EnableTool last set; the bar's queries ask the button.
    bool m_enabled = true;
    wxString m_shortHelp;
    wxString m_longHelp;
    wxImage m_normalImage;
    wxImage m_disabledImage;
    int m_sizerFlags = wxALL;
    unsigned char m_proportion = 0;
    int m_border = 0;
    /// A native window tool; the bar deletes it when the tool is deleted.
    wxWindow* m_window = nullptr;
    /// A widget tool (the button of an image tool, the line of a separator); the host owns it.
    BitmapCanvasWidgetBase* m_widget = nullptr;
};

extern const bcToolBarTool bcNullToolBarTool;

WX_DECLARE_HASH_MAP(int, bcToolBarTool, wxIntegerHash, wxIntegerEqual, Int2bcToolBarToolHash);

/// Told when a native window tool changes the bar's size: "size_diff" (wxSizeEx, new minus old) and
/// "sender_id" (the bar's window id, long).
class bcToolBarSizeListener
{
public:
    virtual ~bcToolBarSizeListener() = default;
    virtual void OnToolBarSize(const wxVariantHash& info) = 0;
};

/// Fills the rectangle with the tool bar gradient: the button face colour at the top, 0.15 darker in
/// luminance at the bottom.
void DrawToolbarGradient(wxDC& dc, const wxRect& rect);

class bcToolBar : public wxPanel, public BitmapCanvasParentBase
{
public:
    /// Only the wxTB_HORIZONTAL bit of `style` is read: set, the tools form a row, else a column.
    bcToolBar(wxWindow* parent, int id, const wxString& name, long style);
    ~bcToolBar() override;

    /// Never erases the background: the gradient covers it.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;

    virtual const bcToolBarTool& AddWindow(wxWindow* window, long border);
    virtual const bcToolBarTool& AddWidget(BitmapCanvasWidgetBase* widget, long border);
    virtual const bcToolBarTool& AddTool(int id, const wxImage& image, const wxString& label,
                                         wxItemKind kind = wxITEM_NORMAL);
    virtual const bcToolBarTool& AddTool(int id, const wxImage& normal, const wxImage& disabled,
                                         wxItemKind kind, const wxString& shortHelp,
                                         const wxString& longHelp);
    virtual const bcToolBarTool& AddTool(const bcToolBarTool& tool);
    virtual const bcToolBarTool& AddSeparator();
    virtual const bcToolBarTool& InsertWindow(unsigned pos, wxWindow* window, long border);
    virtual const bcToolBarTool& InsertWidget(unsigned pos, BitmapCanvasWidgetBase* widget, long border);
    /// A line three pixels thick across the running direction, with a new id.
    virtual const bcToolBarTool& InsertSeparator(unsigned pos);
    /// An image tool; an invalid image or a taken id adds nothing and gives the null tool.
    virtual const bcToolBarTool& InsertTool(unsigned pos, int id, const wxImage& normal,
                                            const wxImage& disabled, wxItemKind kind,
                                            const wxString& shortHelp, const wxString& longHelp);
    virtual const bcToolBarTool& InsertTool(unsigned pos, const bcToolBarTool& tool);
    virtual int GetToolsCount() const;
    virtual int GetToolPos(int id) const;
    virtual int GetToolSeparation() const { return m_separation; }
    virtual void ClearTools();
    virtual void EnableTool(int id, bool enable);
    virtual bool DeleteTool(int id, bool update = true);
    virtual bool DeleteToolByPos(unsigned pos);
    virtual bool GetToolEnabled(int id) const;
    virtual bool GetToolState(int id) const;
    virtual wxSize GetToolSize() { return m_bitmapSize; }
    virtual wxSize GetMargins() const { return m_margins; }
    virtual wxString GetToolLongHelp(int id) const;
    virtual wxString GetToolShortHelp(int id) const;
    virtual wxWindow* FindWindow(int id) const;
    /// Removes nothing; the bar's tools are deleted, not handed back.
    virtual const bcToolBarTool& RemoveTool(int id);
    virtual void SetMargins(const wxSize& size) { m_margins = size; }
    /// Tools added afterwards are fitted to the size; those already there stay.
    virtual void SetToolBitmapSize(const wxSize& size) { m_bitmapSize = size; }
    virtual void SetToolDisabledBitmap(int id, const wxImage& image);
    virtual void SetToolLongHelp(int id, const wxString& text);
    virtual void SetToolShortHelp(int id, const wxString& text);
    virtual void SetToolNormalBitmap(int id, const wxImage& image);
    virtual void SetToolSeparation(int separation) { m_separation = separation; }
    virtual void ToggleTool(int id, bool toggle);
    /// Lays the tools out and makes the bar's minimum size follow them.
    virtual void UpdateLayout();
    virtual bool IsHorizontal();
    virtual bool IsVertical();
    virtual void Realize() { UpdateLayout(); }
    virtual wxSize GetToolBitmapSize() { return m_bitmapSize; }
    /// The tool's button; null for other tools and unknown ids.
    virtual bcButton* GetToolWidget(int id) const;
    /// Takes the tool's item out of the sizer and deletes its object; the record stays.
    virtual bool DoDeleteTool(Int2bcToolBarToolHash::iterator it);

    void SetSizeListener(bcToolBarSizeListener* listener) { m_sizeListener = listener; }

    void OnPaint(wxPaintEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnWindowSize(wxSizeEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnButtonEnter(wxMouseEvent& event);

private:
    const bcToolBarTool* find(int id) const;
    /// Scales an image down to the tool bitmap size across the bar's running direction.
    wxImage fit(const wxImage& image);
    void postRightClick(int id);

    wxBoxSizer* m_sizer = nullptr;
    Int2bcToolBarToolHash m_tools;
    wxArrayInt m_order;
    wxSize m_margins{0, 0};
    wxSize m_bitmapSize{16, 16};
    long m_style = 0;
    int m_separation = 0;
    bcToolBarSizeListener* m_sizeListener = nullptr;
    /// Above zero while the bar itself lays its tools out; the size events that gives them are its own.
    wxRecursionGuardFlag m_layingOut = 0;
    /// The long help the bar last gave the frame's status bar while the pointer is on it.
    std::optional<wxString> m_helpGiven;

    wxDECLARE_EVENT_TABLE();
};

/// AUI dock art whose pane grippers lie on the tool bar gradient.
class wxAuiDefaultDockArtbcToolBar : public wxAuiDefaultDockArt
{
public:
    void DrawGripper(wxDC& dc, wxWindow* window, const wxRect& rect, wxAuiPaneInfo& pane) override;
};
