/*
 * Builds a modal preferences window from an XML description, fills its controls from stored
 * settings and writes them back. Build loads the description, makes an image pair per panel and
 * lets buildListBook create the pages; the parse methods turn elements into controls, place puts
 * them in a grid, and AddGUIItem records those to save. Keys depend on m_currentPanel, so it must
 * be set before a page is parsed. m_ranged holds settings whose stored or typed text may be
 * unacceptable; onButton asks OutOfRange about them before writeGUItoModel hands values to
 * QDPreferences. A timer fills in a late proxy password.
 */
#include "firstwindows/QDPreferencesDialog.h"

#include "canvas/bcLabel.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/Helper.h"
#include "config/DialogFactory.h"
#include "config/ErrorPresenter.h"
#include "config/QDPreferences.h"
#include "controls/wxRadioBoxEx.h"
#include "firstwindows/QuorConfigPanelBase.h"
#include "hotkeys/wxTextCtrlHotKey.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/gbsizer.h>
#include <wx/html/htmlwin.h>
#include <wx/imaglist.h>
#include <wx/listbook.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include <algorithm>

#include <climits>

wxBEGIN_EVENT_TABLE(QDPreferencesDialog, bcParentDialog)
    EVT_LISTBOOK_PAGE_CHANGED(wxID_ANY, QDPreferencesDialog::onListbook)
    EVT_BUTTON(QDPreferencesDialog::ID_APPLY, QDPreferencesDialog::onButton)
    EVT_BUTTON(QDPreferencesDialog::ID_OK, QDPreferencesDialog::onButton)
    EVT_BUTTON(QDPreferencesDialog::ID_CANCEL, QDPreferencesDialog::onButton)
wxEND_EVENT_TABLE()

namespace {
using Desc = PreferencesDescription;

// Side of the square panel icons in pixels. The image list takes images of one size, so
// createBitmaps scales to this same constant.
constexpr int kIconSize = 72;

// Clamps instead of truncating: where long has 64 bits, 3000000000 becomes 2147483647 rather than
// wrapping to a negative number.
int toInt(long value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Reads as far as the digits go: "8080x" gives 8080, while "abc" and an empty text give 0. Use
// wholeNumber where trailing characters must be noticed.
long leadingLong(const wxString& text)
{
    return std::strtol(text.utf8_str(), nullptr, 10);
}

/// The stored text as a whole number, blanks around it allowed: as the preferences' readers take it.
bool wholeNumber(const wxString& text, long& value)
{
    return text.Strip(wxString::both).ToLong(&value);
}

// Skips text and comment nodes between the elements. An empty name takes every element child, and
// a null node gives an empty list, so callers can pass a missing parent.
std::vector<wxXmlNode*> elementChildren(wxXmlNode* node, const wxString& name = wxEmptyString)
{
    std::vector<wxXmlNode*> out;
    for (wxXmlNode* child = node ? node->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && (name.empty() || child->GetName() == name))
            out.push_back(child);
    return out;
}

wxGridBagSizer* newGrid()
{
    return new wxGridBagSizer(5, 5);
}

/// The groups of a page made of groups only, put one under the other in the first column in the order they
/// are described in; nothing moves on a page with anything else, whose settings share their rows.
void stackGroups(wxGridBagSizer* grid)
{
    // Two groups side by side in row 0 give rows = 1: they move to rows 1 and 2 first, then to
    // rows 0 and 1 of the first column.
    std::vector<wxGBSizerItem*> groups;
    int rows = 0;
    for (wxSizerItem* item : grid->GetChildren())
    {
        // Positions are merely collected in this loop, so returning at a window, a spacer or
        // another kind of sizer leaves the grid as it was.
        if (!item->IsSizer() || !dynamic_cast<wxStaticBoxSizer*>(item->GetSizer()))
            return;
        auto* placed = static_cast<wxGBSizerItem*>(item);
        groups.push_back(placed);
        int endRow = 0;
        int endCol = 0;
        placed->GetEndPos(endRow, endCol);
        rows = std::max(rows, endRow + 1);
    }
    // Below every taken row first, so that no group lands on a cell another still holds.
    for (size_t n = 0; n < groups.size(); ++n)
    {
        groups[n]->SetPos(wxGBPosition(rows + static_cast<int>(n), 0));
        // The span is cut to one cell because a group described without a column may span several.
        groups[n]->SetSpan(wxGBSpan(1, 1));
    }
    for (size_t n = 0; n < groups.size(); ++n)
        groups[n]->SetPos(wxGBPosition(static_cast<int>(n), 0));
}

/// The size a scrolled page asks for: its contents whole, as far as the screen leaves room beside the list
/// (`room` wide); the rest scrolls downwards.
wxSize pageSize(wxWindow* page, int room)
{
    const wxRect screen = wxGetClientDisplayRect();
    // The 4 extra pixels are the same margin that getPanel adds when it decides whether the groups
    // must be stacked.
    const wxSize wanted = page->GetSizer()->GetMinSize() + wxSize(4, 4);
    // On a screen with 1080 usable rows, a page wanting 1004 pixels is cut to 860 and gets the
    // width of the scroll bar added.
    const int height = std::min(wanted.y, screen.height - 220);
    // A page cut in height shows its vertical scroll bar, which would take its width from the page's.
    const int bar = height < wanted.y ? std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, page)) : 0;
    return wxSize(std::min(wanted.x + bar, room), height);
}

/// A tab row as large as its largest page and the tabs above it.
void fitNotebook(wxNotebook* notebook)
{
    wxSize largest(0, 0);
    for (size_t n = 0; n < notebook->GetPageCount(); ++n)
    {
        wxWindow* page = notebook->GetPage(n);
        // A page without a sizer cannot report a minimum, so its current size stands in for it.
        largest.IncTo(page->GetSizer() ? page->GetSizer()->GetMinSize() : page->GetSize());
    }
    notebook->SetMinSize(notebook->CalcSizeFromPage(largest));
}
} // namespace

QDPreferencesDialog::QDPreferencesDialog(wxWindow* parent)
    : bcParentDialog(parent, wxID_ANY, "QuorDesk Preferences", wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox")
{
    // The dialog owns the image list and the list book merely refers to it, which fixes the order
    // of steps in the destructor.
    m_images = std::make_unique<wxImageList>(kIconSize, kIconSize);
    m_secretWait.SetOwner(this);
    Bind(wxEVT_TIMER, &QDPreferencesDialog::onSecretAnswered, this, m_secretWait.GetId());
}

// Child windows are destroyed by the base class, after this class's members are gone. The book is
// therefore detached from the image list before the list is freed; otherwise it would hold a
// dangling pointer until its own end.
QDPreferencesDialog::~QDPreferencesDialog()
{
    if (m_listBook)
        m_listBook->SetImageList(nullptr);
    m_images.reset();
}

// Runs the dialog from the stack and blocks until it closes. The result is wxID_NONE when Build
// failed, having shown its own error, and otherwise the code given to EndModal.
int QDPreferencesDialog::Open(wxWindow* parent, DialogFactoryManager* factories, const wxString& panel,
                              const wxString& page)
{
    QDPreferencesDialog dialog(parent);
    dialog.m_factoryManager = factories;
    wxVariantHash values;
    values["panel"] = panel;
    values["page"] = page;
    if (!dialog.Build(values))
        return wxID_NONE;
    return dialog.ShowModal();
}

// Gives QDPreferences a function that opens this dialog over the main window; a null window
// removes it. The factories are captured as a plain pointer, so they must outlive the installed
// opener.
void QDPreferencesDialog::InstallOpener(wxWindow* mainWindow, DialogFactoryManager* factories)
{
    if (!mainWindow)
    {
        QDPreferences::SetDialogOpener(nullptr);
        return;
    }
    wxWeakRef<wxWindow> window(mainWindow);
    QDPreferences::SetDialogOpener([window, factories](const wxString& panel, const wxString& page) {
        // False tells the caller that the main window is gone and nothing will open. The weak
        // reference turns null by itself when the window is destroyed.
        if (!window)
            return false;
        // Opened from the event loop: the caller may be in the middle of its own handler.
        window->CallAfter([window, factories, panel, page] {
            // Tested again because the window may have been destroyed between the request and this
            // deferred call.
            if (window)
                Open(window, factories, panel, page);
        });
        return true;
    });
}

// Creates the whole window before it is shown. On false an error has been shown and no controls
// exist, so the dialog must not be run.
bool QDPreferencesDialog::Build(wxVariantHash values)
{
    const wxString file = QDPreferences::GetPreferencesDescFile();
    if (!m_description.Load(file))
    {
        ErrorPresenter::get().showError("Error", "Cannot parse preferences.xml!\n" + m_description.Error());
        return false;
    }
    if (m_description.Panels().empty())
    {
        ErrorPresenter::get().showError("Error", "No panels defined!\n" + file);
        return false;
    }
    // Stored before the pages are built: buildListBook reads "panel" from it and parseTabNode
    // reads "page".
    m_openAt = values;

    const wxString iconFolder = DirHelper::GetPath(DH_ICONS, true);
    for (const PreferencesPanelDescr& panel : m_description.Panels())
    {
        const wxString path = iconFolder + panel.m_icon;
        wxImage icon;
        if (!panel.m_icon.empty() && wxFileName::FileExists(path))
        {
            // Keeps wxWidgets from raising its own message for a damaged file; the IsOk test below
            // deals with the failure.
            wxLogNull quiet;
            icon.LoadFile(path, wxBITMAP_TYPE_PNG);
        }
        if (!icon.IsOk())
        {
            if (!wxFileName::FileExists(path) || panel.m_icon.empty())
                Logger::log(0, "icon is not exists! filename=" + path);
            // A placeholder is needed rather than a gap: the image numbers are computed from the
            // panel's position, so a panel without images would shift the icons of the panels
            // after it.
            icon = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(kIconSize, kIconSize))
                       .ConvertToImage();
        }
        wxImage colour;
        wxImage grey;
        createBitmaps(icon, colour, grey);
        // Grey goes first and colour second: panel n has images 2n and 2n + 1, so panel 3 uses 6
        // and 7. buildListBook and updateImages rely on this order.
        m_images->Add(wxBitmap(grey));
        m_images->Add(wxBitmap(colour));
    }

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    buildListBook(sizer);
    sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // A missing attribute counts as 0 and leaves the button out; OK and Cancel do not depend on
    // the description.
    if (Desc::AttrLong(m_description.Root(), "showapplybutton", "0") != 0)
        buttons->Add(new wxButton(this, ID_APPLY, "Apply"), 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, ID_OK, "OK"), 0, wxEXPAND | wxALL, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, "Cancel"), 0, wxEXPAND | wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    Fit();
    Centre(wxBOTH);
    // The controls take the theme's fonts and frames only once the window is realized, and a custom panel
    // is larger then than measured here: the pages are fitted to their contents again when it shows, or the
    // panel would be cut at its bottom with nothing to scroll.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        // Skipped first so that the normal handling of the show event goes on whichever way this
        // handler returns.
        event.Skip();
        if (!event.IsShown() || !m_listBook)
            return;
        for (QuorConfigPanelBase* panel : m_customPanels)
        {
            // Drops the size cached before the window was realized, so that GetBestSize measures
            // again. IncTo then keeps the panel from becoming smaller than the minimum it already
            // had.
            panel->InvalidateBestSize();
            wxSize size = panel->GetBestSize();
            size.IncTo(panel->GetMinSize());
            panel->SetMinSize(size);
        }
        const int room = wxGetClientDisplayRect().width - 220;
        wxSize largest(0, 0);
        for (size_t n = 0; n < m_listBook->GetPageCount(); ++n)
        {
            wxWindow* page = m_listBook->GetPage(n);
            // The tab rows are fitted before their page is measured, since the page's minimum size
            // includes theirs.
            for (wxWindow* child : page->GetChildren())
                if (auto* notebook = wxDynamicCast(child, wxNotebook))
                    fitNotebook(notebook);
            if (page->GetSizer())
                page->SetMinSize(pageSize(page, room));
            largest.IncTo(page->GetMinSize());
        }
        // The book gets one size that holds its largest page, so changing the page does not change
        // the window; the dialog's own limits are then derived from it.
        m_listBook->SetMinSize(m_listBook->CalcSizeFromPage(largest));
        GetSizer()->SetSizeHints(this);
    });
    return true;
}

// Makes the two list images from one valid icon. Both sides are scaled to 72 pixels independently,
// so an icon of 144 by 72 is squeezed in width.
void QDPreferencesDialog::createBitmaps(const wxImage& icon, wxImage& colour, wxImage& grey)
{
    colour = icon;
    if (colour.GetWidth() != kIconSize || colour.GetHeight() != kIconSize)
        colour = colour.Scale(kIconSize, kIconSize, wxIMAGE_QUALITY_BICUBIC);
    // The weights add up to 1, so white stays white, and pure red of 255 becomes a grey of about
    // 76.
    grey = colour.ConvertToGreyscale(0.299, 0.587, 0.114);
}

// Creates the pages first, then the heading above them, and finally selects the page asked for.
// The sizer receives the heading before the book, so the heading stands on top.
void QDPreferencesDialog::buildListBook(wxSizer* sizer)
{
    m_listBook = new wxListbook(this, wxID_ANY, wxDefaultPosition, wxSize(130, -1));
    m_listBook->SetImageList(m_images.get());
    // The requested panel is matched by its title, not by its name. Without a match the first page
    // is selected; when titles repeat, the last one wins.
    const wxString wanted = m_openAt.count("panel") ? m_openAt["panel"].MakeString() : wxString();
    wxString firstTitle;
    size_t select = 0;
    wxSize largest(0, 0);
    const auto& panels = m_description.Panels();
    for (size_t n = 0; n < panels.size(); ++n)
    {
        if (firstTitle.empty())
            firstTitle = panels[n].m_title;
        // Must precede getPanel: the parse methods build the keys "/panel/name" from it, both for
        // reading the stored values and for recording the controls to save.
        m_currentPanel = panels[n].m_name;
        if (!wanted.empty() && panels[n].m_title == wanted)
            select = n;
        wxWindow* page = getPanel(n);
        largest.IncTo(page->GetMinSize());
        // Pages start with their grey image, number 2n; updateImages gives the selected one its
        // colour.
        m_listBook->AddPage(page, panels[n].m_title, false, static_cast<int>(2 * n));
    }
    // The width given at creation is the list's; the book needs room for its largest page beside it.
    m_listBook->SetMinSize(m_listBook->CalcSizeFromPage(largest));

    TextDesc heading;
    heading.m_text = firstTitle;
    heading.m_colour = wxColour(255, 255, 255, 255);
    heading.m_height = 18;
    heading.m_fontFile = "arialbd.ttf";
    heading.m_align = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
    m_heading = new bcLabel(this, wxID_ANY, heading, wxDefaultPosition, wxSize(100, 24), 8);
    m_heading->SetProperty(2000, wxColour(0, 64, 128, 255), false);
    m_heading->SetProperty(2008, 0L, false);
    sizer->Add(m_heading->W(), 0, wxEXPAND, 0);
    sizer->Add(m_listBook, 1, wxEXPAND | wxALL, 3);

    if (m_listBook->GetSelection() == static_cast<int>(select))
    {
        // No change event comes for the page that is already selected.
        updateImages();
        TextDesc desc = m_heading->GetLabelDesc(0);
        desc.m_text = panels[select].m_title;
        m_heading->SetLabel(desc);
    }
    else
    {
        // SetSelection sends a page change event, so onListbook updates the images and the heading
        // here.
        m_listBook->SetSelection(select);
    }
}

// Turns one panel description into a scrolled page. Children are handled in document order, which
// decides their rows, and elements with other names are passed over. An index beyond the panels
// yields an empty page instead of null, so the caller can add the result to the book.
wxWindow* QDPreferencesDialog::getPanel(size_t n)
{
    const auto& panels = m_description.Panels();
    if (n >= panels.size())
    {
        if (m_heading)
            m_heading->SetLabel("Missing information. The preferences file may be corrupted");
        return new wxPanel(m_listBook);
    }
    auto* page =
        new wxScrolledWindow(m_listBook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL);
    page->SetScrollRate(10, 10);
    page->SetVirtualSize(100 * 10, 100 * 10);
    auto* box = new wxBoxSizer(wxVERTICAL);
    // One grid serves the whole page, and its row counter runs on from element to element. Groups
    // and tab pages start an inner grid with rows of their own.
    Grid grid;
    grid.sizer = newGrid();
    for (wxXmlNode* child : elementChildren(panels[n].m_node))
    {
        if (child->GetName() == "setting")
            parseSettingsNode(child, page, grid);
        else if (child->GetName() == "tab")
            parseTabNode(child, page, grid, 0);
        else if (child->GetName() == "group")
            parseGroupNode(child, page, grid);
    }
    box->Add(grid.sizer, 0, wxEXPAND | wxALL, 3);
    page->SetSizer(box);
    // A scrolled page takes its sizer's size as its virtual size only: it asks for the whole of it, as far
    // as the screen leaves room beside the list, and scrolls the rest, downwards only: groups side by side
    // wider than that room go one under the other.
    const wxRect screen = wxGetClientDisplayRect();
    const int room = screen.width - 220;
    // With 1920 usable pixels the room is 1700, so contents wider than 1696 have their groups
    // stacked. The minimum is read again afterwards because stacking changes it.
    if (box->GetMinSize().x + 4 > room)
        stackGroups(grid.sizer);
    box->SetSizeHints(page);
    page->SetMinSize(pageSize(page, room));
    return page;
}

// Puts a window or a sizer into the grid at the current row. It may move grid.row downwards but
// does not step past the item: callers advance the row themselves when the item completes it.
void QDPreferencesDialog::place(Grid& grid, wxObject* item, int column, int span, int flags, int border,
                                const wxSize& minSize)
{
    // A column of -1 stands for an absent attribute and is treated as the first column.
    column = std::max(column, 0);
    span = std::max(span, 1);
    // A label-only setting leaves its row open for the next one; an item that lands on a taken cell goes
    // to the next free row instead of being lost.
    while (grid.sizer->CheckForIntersection(wxGBPosition(grid.row, column), wxGBSpan(1, span)))
        ++grid.row;
    wxSizerItem* added = nullptr;
    // The item arrives as a wxObject because the grid has separate Add overloads for windows and
    // sizers; the cast picks the right one.
    if (auto* window = wxDynamicCast(item, wxWindow))
        added = grid.sizer->Add(window, wxGBPosition(grid.row, column), wxGBSpan(1, span), flags, border);
    else if (auto* sizer = wxDynamicCast(item, wxSizer))
        added = grid.sizer->Add(sizer, wxGBPosition(grid.row, column), wxGBSpan(1, span), flags, border);
    if (added && minSize != wxDefaultSize)
        added->SetMinSize(minSize);
}

// Fills a cell with a 3 by 3 gap where an element yields no control, and ends the row so that the
// next setting starts below it.
void QDPreferencesDialog::addSpacer(Grid& grid, int column)
{
    while (grid.sizer->CheckForIntersection(wxGBPosition(grid.row, std::max(column, 0)), wxGBSpan(1, 1)))
        ++grid.row;
    grid.sizer->Add(3, 3, wxGBPosition(grid.row, std::max(column, 0)));
    ++grid.row;
}

// Lays the children of a setting out from left to right, using a child's position as its column. A
// text followed by an input gives columns 0 and 1 of one row, since parseTextNode leaves the row
// open and parseInputNode closes it.
void QDPreferencesDialog::parseSettingsNode(wxXmlNode* setting, wxWindow* page, Grid& grid)
{
    int i = 0;
    for (wxXmlNode* child : elementChildren(setting))
    {
        const wxString name = child->GetName();
        if (name == "text")
            parseTextNode(child, page, grid, i);
        else if (name == "link")
            parseLinkNode(child, page, grid, i);
        else if (name == "choice")
            parseChoiceNode(child, page, grid, i);
        else if (name == "checkbox")
            parseCheckBoxNode(child, page, grid, i);
        else if (name == "input")
            parseInputNode(child, page, grid, i);
        else if (name == "radio")
            parseRadioNode(child, page, grid);
        else if (name == "img")
            parseImageNode(child, page, grid, i);
        else if (name == "customconfigpanel")
            parseCustomConfigPanelNode(child, page, grid, i);
        else if (name == "slider")
            parseSliderNode(child, page, grid, i);
        else if (name != "help")
            addSpacer(grid, i);
        // Counts for every child, even a "help" element that shows nothing or a radio box that
        // takes its column from its own attribute, so later children keep their columns.
        ++i;
    }
}

// Builds a framed group with its own grid and puts it into the outer grid as one item. Only
// "setting" children are read.
void QDPreferencesDialog::parseGroupNode(wxXmlNode* group, wxWindow* page, Grid& grid)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page, Desc::Attr(group, "title", "Settings"));
    Grid inner;
    inner.sizer = newGrid();
    box->Add(inner.sizer, 1, wxEXPAND | wxALL, 2);
    // The controls get the static box as their parent, not the page, which is why markRefused has
    // to climb from a mark to the window that does the layout.
    for (wxXmlNode* setting : elementChildren(group, "setting"))
        parseSettingsNode(setting, box->GetStaticBox(), inner);

    const int col = toInt(Desc::AttrLong(group, "col", "-1"));
    // The column count grows with the highest column seen: from 1, a col of 2 makes it 3, and a
    // later group without a col then spans three cells.
    if (col >= grid.columns)
        grid.columns = col + 1;
    place(grid, box, std::max(col, 0), col < 0 ? grid.columns : 1, wxALL, 3, wxDefaultSize);
    // A group in a column above 0 leaves the row open. One with col 1 followed by one with col 0
    // therefore share a row, and the second closes it.
    if (col <= 0)
        ++grid.row;
}

// Creates a tab row with one panel per "page" element, each with its own grid. Settings inside
// keep the key of the surrounding panel, because m_currentPanel does not change here.
void QDPreferencesDialog::parseTabNode(wxXmlNode* tab, wxWindow* page, Grid& grid, int column)
{
    auto* notebook =
        new wxNotebook(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNB_TOP | wxBORDER_NONE);
    // Compared with the page titles of every tab row in the dialog, whichever panel was requested;
    // the last match in a row wins.
    const wxString wanted = m_openAt.count("page") ? m_openAt["page"].MakeString() : wxString();
    int select = 0;
    int index = 0;
    wxSize largest(0, 0);
    for (wxXmlNode* tabPage : elementChildren(tab, "page"))
    {
        auto* panel = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxBORDER_NONE);
        const wxString title = Desc::Attr(tabPage, "title", "tabpage");
        notebook->AddPage(panel, title, false);
        auto* box = new wxBoxSizer(wxVERTICAL);
        Grid inner;
        inner.sizer = newGrid();
        box->Add(inner.sizer, 1, wxEXPAND | wxALL, 5);
        for (wxXmlNode* child : elementChildren(tabPage))
        {
            if (child->GetName() == "setting")
                parseSettingsNode(child, panel, inner);
            else if (child->GetName() == "group")
                parseGroupNode(child, panel, inner);
        }
        panel->SetSizer(box);
        // Fit gives the panel the size of its contents, which is what GetSize reports on the next
        // line.
        panel->Fit();
        largest.IncTo(panel->GetSize());
        if (!wanted.empty() && title == wanted)
            select = index;
        ++index;
    }
    // A tab row without pages has nothing to select.
    if (notebook->GetPageCount() > 0)
        notebook->SetSelection(select);
    place(grid, notebook, column, 1, wxEXPAND | wxALL, 3, wxDefaultSize);
    ++grid.row;
    // Two tab rows on one page may share a column, which must not be added as growable twice.
    if (!grid.sizer->IsColGrowable(column))
        grid.sizer->AddGrowableCol(column);
    // The difference between outer and client height is taken as the height of the tabs and added
    // to the largest page. The show handler measures again through fitNotebook.
    const int tabRow = notebook->GetSize().GetHeight() - notebook->GetClientSize().GetHeight();
    notebook->SetMinSize(wxSize(largest.GetWidth(), largest.GetHeight() + std::max(tabRow, 0)));
}

// Shows a label as HTML, taken from the "name" attribute or else from the element's content. The
// text is inserted as markup, so tags in the description take effect. The row is left open for the
// control that the label belongs to.
void QDPreferencesDialog::parseTextNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    wxString text = Desc::Attr(node, "name");
    if (text.empty())
        text = Desc::Content(node);
    auto* html = new wxHtmlWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxHW_SCROLLBAR_NEVER | wxHW_NO_SELECTION, "htmlWindow");
    const int p = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize();
    // Sizes for the seven HTML font steps around the system font: with 9 points they run from 7 to
    // 13, and the third, the normal step, equals the system's.
    const int sizes[7] = {p - 2, p - 1, p, p + 1, p + 2, p + 3, p + 4};
    html->SetFonts(wxEmptyString, wxEmptyString, sizes);
    // Passed into the page so that the label blends with its surroundings instead of showing the
    // HTML window's own background.
    const wxColour background = page->GetBackgroundColour();
    html->SetPage("<body text=" + Desc::Attr(node, "color", "#000000") +
                  " bgcolor=" + background.GetAsString(wxC2S_HTML_SYNTAX) +
                  "><font size=+0><table cellpadding=0 cellspacing=0><tr><td nowrap>" + text +
                  "</td></tr></table></font>");
    wxSize size(10, 10);
    if (wxHtmlContainerCell* cell = html->GetInternalRepresentation())
    {
        const int width = std::max(cell->GetMaxTotalWidth(), 1);
        // The height is known only after laying the cell out at a width. The full unwrapped width
        // is used, so the label keeps the lines its markup gives it.
        cell->Layout(width);
        size = wxSize(width, std::max(cell->GetHeight(), 1));
    }
    html->SetMinSize(size);
    const wxString tip = Desc::Attr(node, "tooltip");
    if (!tip.empty())
        html->SetToolTip(tip);
    place(grid, html, column, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3, size);
}

// Creates an entry field whose kind depends on "type" and the presence of limits, then places it
// with its mark, closes the row and records it for saving. The value is the stored one, or
// "default" when there is none.
void QDPreferencesDialog::parseInputNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    const wxString type = Desc::Attr(node, "type", "string");
    const wxString value = GetValue(node, Desc::Attr(node, "default"));
    const int width = toInt(Desc::AttrLong(node, "width", "-1"));
    // A width of -1, the default, and a width of -2 both leave the natural size; -2 also makes the
    // field fill its cell further down.
    const wxSize size(width > 0 ? width : -1, -1);
    wxWindow* control = nullptr;
    if (type == "file")
    {
        control = new wxFilePickerCtrl(page, wxID_ANY, value, "Select a file", "*.*", wxDefaultPosition, size,
                                       wxFLP_OPEN | wxFLP_FILE_MUST_EXIST | wxFLP_USE_TEXTCTRL);
    }
    else if (type == "dir")
    {
        control = new wxDirPickerCtrl(page, wxID_ANY, value, "Select a folder", wxDefaultPosition, size,
                                      wxDIRP_DIR_MUST_EXIST | wxDIRP_USE_TEXTCTRL);
    }
    else if (node->HasAttribute("min") && node->HasAttribute("max"))
    {
        const int low = toInt(Desc::AttrLong(node, "min", "-1"));
        const int high = toInt(Desc::AttrLong(node, "max", "-1"));
        // The limits are ordered here, so a description with min 10 and max 1 works as 1 to 10.
        auto* spin = new wxSpinCtrl(page, wxID_ANY, value, wxDefaultPosition, size, wxSP_ARROW_KEYS,
                                    std::min(low, high), std::max(low, high), toInt(leadingLong(value)));
        RangedField field;
        field.label = Desc::Attr(node, "name");
        // Error messages name the setting by the first "text" beside it, as the user sees it; the
        // input's own name remains when there is none.
        for (wxXmlNode* sibling : elementChildren(node->GetParent(), "text"))
        {
            field.label = Desc::Attr(sibling, "name", field.label);
            break;
        }
        field.low = std::min(low, high);
        field.high = std::max(low, high);
        // A stored number beyond the range shows as its nearest end: OK would save that in its place. The
        // field cannot hold the number, so the mark beside it tells it.
        // A text that is no whole number ("8080x") shows as the number it begins with: the mark names the
        // text, which the readers of the settings do not take, and OK refuses it as it refuses a number
        // beyond the range.
        long stored = 0;
        const wxString trimmed = value.Strip(wxString::both);
        if (!trimmed.empty() && (!wholeNumber(trimmed, stored) || stored < field.low || stored > field.high))
            field.refused = trimmed;
        field.mark = new wxStaticText(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                      "refusedNumber");
        field.mark->SetForegroundColour(wxColour(192, 0, 0));
        markRefused(field);
        field.spin = spin;
        // The map keeps a copy, keyed by the control. From here on changes must go to the map's
        // entry, which is why the handler below looks it up instead of using the local field.
        m_ranged[spin] = field;
        // The field puts the nearest end of its range in place of a number beyond it as it loses the
        // focus, which reads as one more text: that one is the field's, not the user's.
        spin->Bind(wxEVT_TEXT, [this, spin](wxCommandEvent& event) {
            RangedField& ranged = m_ranged[spin];
            const wxString text = event.GetString().Strip(wxString::both);
            long typed = 0;
            const bool inRange = text.ToLong(&typed) && typed >= ranged.low && typed <= ranged.high;
            // What the field itself puts in place of the refused text: the nearest end of the range, or the
            // number a text that is no number begins with.
            long refused = 0;
            if (!ranged.refused.ToLong(&refused))
                refused = leadingLong(ranged.refused);
            // With a range of 1 to 65535 and 70000 refused, an arriving 65535 is the field's own
            // correction and the mark stays; 8080 differs from it and clears the mark.
            const bool clamped = inRange && !ranged.refused.empty() &&
                                 typed == std::min(std::max(refused, ranged.low), ranged.high);
            if (!inRange)
                ranged.refused = text;
            else if (!clamped)
                ranged.refused.clear();
            markRefused(ranged);
            event.Skip();
        });
        control = spin;
    }
    else if (type == "hotkey")
    {
        control = new wxTextCtrlHotKey(page, wxID_ANY, value);
    }
    else
    {
        auto* text = new wxTextCtrl(page, wxID_ANY, value, wxDefaultPosition, size,
                                    type == "password" ? wxTE_PASSWORD : 0);
        const long maxLength = Desc::AttrLong(node, "maxlen", "-1");
        // A missing or non-positive maxlen sets no limit.
        if (maxLength > 0)
            text->SetMaxLength(static_cast<unsigned long>(std::min<long>(maxLength, INT_MAX)));
        if (type == "int")
            text->SetValidator(wxTextValidator(wxFILTER_NUMERIC));
        control = text;
    }
    place(grid, control, column, 1, width == -2 ? (wxEXPAND | wxALL) : wxALL, 3, wxDefaultSize);
    // The field must be in the grid already, because placeMark asks the grid for its position.
    // Only number fields have an entry at this point.
    if (const auto ranged = m_ranged.find(control); ranged != m_ranged.end())
        placeMark(grid, control, ranged->second.mark, width == -2);
    const wxString key = "/" + m_currentPanel + "/" + Desc::Attr(node, "name");
    // The proxy password is recognised by its full key, ignoring case, and only when the field is
    // of the password type.
    if (type == "password" && key.IsSameAs(QDPreferences::PROXY_PASS_KEY, false))
    {
        // Whether the desktop's keyring or a file of the user's holds the password is the user's to know;
        // told beside the field, so the rows below keep their places.
        // Short, small and wrapped: a long path would push the page's other groups out of sight.
        m_secretField = wxDynamicCast(control, wxTextCtrl);
        // Remembers what the window put into the field, so that writeGUItoModel and
        // onSecretAnswered can tell whether the user has changed it.
        m_secretShown = value;
        m_secretWhere = new wxStaticText(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                         "secretKeptWhere");
        m_secretWhere->SetWindowVariant(wxWINDOW_VARIANT_SMALL);
        // The keyring answers on a thread of the store's own; the field is filled once it has.
        const bool asking = m_secretField && QDPreferences::SecretAwaited();
        tellWhereTheSecretIs(asking ? "asking it for the password" : "");
        place(grid, m_secretWhere, std::max(column, 0) + 1, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3,
              wxDefaultSize);
        // Polls every 100 milliseconds until onSecretAnswered finds the answer. It starts after
        // the field and the label exist, since the handler uses both.
        if (asking)
            m_secretWait.Start(100);
    }
    ++grid.row;
    AddGUIItem(node, control);
}

// Puts a mark next to a control that is already a direct item of the grid. For a field in row 3,
// column 1 the mark goes to column 2 if that is free.
void QDPreferencesDialog::placeMark(Grid& grid, wxWindow* control, wxStaticText* mark, bool expand)
{
    // The mark stands right of its field; where that cell is taken, the field and the mark share the
    // field's cell.
    const wxGBPosition at = grid.sizer->GetItemPosition(control);
    const wxGBPosition beside(at.GetRow(), at.GetCol() + 1);
    if (!grid.sizer->CheckForIntersection(beside, wxGBSpan(1, 1)))
        grid.sizer->Add(mark, beside, wxGBSpan(1, 1), wxALIGN_CENTER_VERTICAL | wxALL, 3);
    else
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        // The control has to leave the grid first: its cell must be empty for the new row, and a
        // window may belong to one sizer only.
        grid.sizer->Detach(control);
        row->Add(control, expand ? 1 : 0, wxALIGN_CENTER_VERTICAL);
        row->Add(mark, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
        grid.sizer->Add(row, at, wxGBSpan(1, 1), expand ? (wxEXPAND | wxALL) : wxALL, 3);
    }
}

// Creates a check box from a stored number, where any value other than 0 means checked. A stored
// "yes" with a default of "1" shows a checked box marked "yes is not a whole number".
void QDPreferencesDialog::parseCheckBoxNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    auto* box = new wxCheckBox(page, wxID_ANY, Desc::Attr(node, "title"));
    const wxString fallback = Desc::Attr(node, "default", "0");
    const wxString value = GetValue(node, fallback).Strip(wxString::both);
    // The box shows what the program takes: a text that is no whole number stands for the default, and
    // the mark beside the box names it until the user sets the box.
    long stored = 0;
    RangedField field;
    field.box = true;
    field.label = Desc::Attr(node, "title", Desc::Attr(node, "name"));
    if (!wholeNumber(value, stored))
    {
        // An empty value also takes the default, but leaves nothing to name, so markUntilSet adds
        // no mark for it.
        field.refused = value;
        stored = leadingLong(fallback);
    }
    box->SetValue(stored != 0);
    place(grid, box, column, 1, wxALL, 3, wxDefaultSize);
    // Follows place, because the mark's cell is found from the position of the box.
    markUntilSet(grid, box, field, wxEVT_CHECKBOX);
    ++grid.row;
    AddGUIItem(node, box);
}

// Attaches a mark to a control whose stored text could not be shown, and does nothing when no text
// was refused. Until the user sets the control, OutOfRange reports the text and onButton rejects
// both Apply and OK.
void QDPreferencesDialog::markUntilSet(Grid& grid, wxWindow* control, RangedField field,
                                       const wxEventTypeTag<wxCommandEvent>& event)
{
    if (field.refused.empty())
        return;
    field.mark = new wxStaticText(control->GetParent(), wxID_ANY, wxString(), wxDefaultPosition,
                                  wxDefaultSize, 0, "refusedNumber");
    field.mark->SetForegroundColour(wxColour(192, 0, 0));
    placeMark(grid, control, field.mark, false);
    markRefused(field);
    // Stored after the mark is created, so that the copy in the map knows it and the handler can
    // hide it.
    m_ranged[control] = field;
    control->Bind(event, [this, control](wxCommandEvent& set) {
        RangedField& ranged = m_ranged[control];
        // The handler runs for the user's action; setting a check box or slider from code does not
        // send this event.
        ranged.refused.clear();
        markRefused(ranged);
        set.Skip();
    });
}

// Builds a radio box from the "option" elements. It takes its column from the "col" attribute,
// like a group, rather than from its position in the setting.
void QDPreferencesDialog::parseRadioNode(wxXmlNode* node, wxWindow* page, Grid& grid)
{
    const std::vector<wxXmlNode*> options = elementChildren(node, "option");
    wxArrayString labels;
    for (wxXmlNode* option : options)
        labels.Add(Desc::Content(option));
    const wxString value = GetValue(node, Desc::Attr(node, "default", "0"));
    auto* radio = new wxRadioBoxEx(page, Desc::Attr(node, "title", "Group"), wxVERTICAL);
    for (const wxString& label : labels)
        radio->Append(label);
    int selected = 0;
    for (size_t i = 0; i < options.size(); ++i)
    {
        const wxString optionValue = Desc::Attr(options[i], "value");
        // Such an option can be chosen but carries no value, so ValueOf reports failure and the
        // stored setting remains untouched.
        if (optionValue.empty())
            continue;
        radio->SetClientObject(static_cast<unsigned int>(i), new wxStringClientData(optionValue));
        // Values are compared as text, so a stored "01" does not select "1". Without a match the
        // first option stays selected.
        if (optionValue == value)
            selected = static_cast<int>(i);
    }
    if (!options.empty())
        radio->SetSelection(selected);

    const int col = toInt(Desc::AttrLong(node, "col", "-1"));
    if (col >= grid.columns)
        grid.columns = col + 1;
    place(grid, radio, std::max(col, 0), col < 0 ? grid.columns : 1, wxALL, 3, wxDefaultSize);
    // With a column given, the row stays open so that another item can stand beside the radio box.
    if (col < 0)
        ++grid.row;
    AddGUIItem(node, radio);
}

// Creates a drop-down list from the "option" elements, showing their content and keeping their
// "value" attributes as client data. It is unsorted and editable unless the description says
// otherwise.
void QDPreferencesDialog::parseChoiceNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    long style = wxCB_DROPDOWN;
    if (Desc::Attr(node, "sorted", "0") == "1")
        style |= wxCB_SORT;
    if (Desc::Attr(node, "editable", "1") == "0")
        style |= wxCB_READONLY;
    auto* combo = new wxComboBox(page, wxWindow::NewControlId(), wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, 0, nullptr, style);
    const wxString value = GetValue(Desc::Attr(node, "name"), Desc::Attr(node, "default", "0"));
    int selected = -1;
    int first = -1;
    for (wxXmlNode* option : elementChildren(node, "option"))
    {
        const wxString optionValue = Desc::Attr(option, "value");
        // The value is attached to the entry itself, so ValueOf can fetch it from the selected
        // entry without knowing the description.
        const int at = optionValue.empty()
                           ? combo->Append(Desc::Content(option))
                           : combo->Append(Desc::Content(option), new wxStringClientData(optionValue));
        if (first < 0)
            first = at;
        if (!optionValue.empty() && optionValue == value)
            selected = at;
    }
    if (selected < 0)
        selected = first;
    // A list without options stays unselected; ValueOf then finds no value, and nothing is written
    // for it.
    if (selected >= 0)
        combo->SetSelection(selected);
    place(grid, combo, column, 1, wxALL, 3, wxDefaultSize);
    ++grid.row;
    AddGUIItem(node, combo);
}

// Creates a slider for a number between "min" and "max", 0 to 100 by default. A stored "250" puts
// it at 100 with a mark saying "250 is not from 0 to 100".
void QDPreferencesDialog::parseSliderNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    const int low = toInt(Desc::AttrLong(node, "min", "0"));
    const int high = toInt(Desc::AttrLong(node, "max", "100"));
    const int width = toInt(Desc::AttrLong(node, "width", "0"));
    const wxString text = GetValue(node, Desc::Attr(node, "default", "1")).Strip(wxString::both);
    const int value = toInt(leadingLong(text));
    auto* slider =
        new wxSlider(page, wxID_ANY, std::min(std::max(value, std::min(low, high)), std::max(low, high)),
                     std::min(low, high), std::max(low, high), wxDefaultPosition,
                     wxSize(width > 0 ? width : -1, -1), wxSL_HORIZONTAL | wxSL_LABELS);
    place(grid, slider, column, 1, wxEXPAND | wxALL, 3, wxDefaultSize);
    // A stored text the slider cannot show (no whole number, or beyond its ends) is marked beside it until
    // the user moves it: OK would save the position in its place.
    RangedField field;
    field.label = Desc::Attr(node, "title", Desc::Attr(node, "name"));
    for (wxXmlNode* sibling : elementChildren(node->GetParent(), "text"))
    {
        field.label = Desc::Attr(sibling, "name", field.label);
        break;
    }
    field.low = std::min(low, high);
    field.high = std::max(low, high);
    // refusal reads the limits of the field, so they are set before this test. An empty text
    // counts as 0 for the position and is not marked.
    if (!text.empty() && !refusal(field, text).empty())
        field.refused = text;
    markUntilSet(grid, slider, field, wxEVT_SLIDER);
    ++grid.row;
    AddGUIItem(node, slider);
}

// Shows an underlined name for a link of the "dialog" type with a target and a name. Anything less
// becomes a spacer, so the row is used up either way.
void QDPreferencesDialog::parseLinkNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    const wxString target = Desc::Attr(node, "target");
    const wxString name = Desc::Attr(node, "name");
    if (Desc::Attr(node, "type") != "dialog" || target.empty() || name.empty())
    {
        addSpacer(grid, column);
        return;
    }
    auto* link = new wxStaticText(page, wxWindow::NewControlId(), name);
    link->SetForegroundColour(wxColour("#336699"));
    wxFont font = link->GetFont();
    font.SetUnderlined(true);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    link->SetFont(font);
    m_linkTargets[link->GetId()] = target;
    const wxString tip = Desc::Attr(node, "tooltip");
    if (!tip.empty())
        link->SetToolTip(tip);
    place(grid, link, column, 1, wxALL, 3, wxDefaultSize);
    ++grid.row;
}

// Shows an image from the icons folder, or a spacer when it is not named, missing or unreadable.
// It has no value and is not recorded for saving.
void QDPreferencesDialog::parseImageNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    const wxString src = Desc::Attr(node, "src");
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + src;
    wxImage image;
    if (!src.empty() && wxFileName::FileExists(path))
    {
        wxLogNull quiet;
        image.LoadFile(path);
    }
    if (!image.IsOk())
    {
        addSpacer(grid, column);
        return;
    }
    const wxString widthText = Desc::Attr(node, "width");
    const wxString heightText = Desc::Attr(node, "height");
    // Each side falls back to the image's own: a width of 128 alone turns a 64 by 64 image into
    // 128 by 64.
    const int width = widthText.empty() ? image.GetWidth() : toInt(leadingLong(widthText));
    const int height = heightText.empty() ? image.GetHeight() : toInt(leadingLong(heightText));
    // A size outside 1 to 4096 is ignored and the image keeps its own, which bounds the memory a
    // description can ask for by scaling.
    if (width > 0 && height > 0 && width <= 4096 && height <= 4096 &&
        (width != image.GetWidth() || height != image.GetHeight()))
        image.Rescale(width, height);
    place(grid, new wxStaticBitmap(page, wxID_ANY, wxBitmap(image)), column, 1, wxALL, 3, wxDefaultSize);
    ++grid.row;
}

// Embeds a panel made by a registered factory. If there is no factory manager, no factory for the
// type or no panel, nothing is placed and the row does not advance.
void QDPreferencesDialog::parseCustomConfigPanelNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column)
{
    if (!m_factoryManager)
        return;
    DialogFactoryBase* factory = m_factoryManager->GetFactory(Desc::Attr(node, "type"));
    if (!factory)
        return;
    wxVariantHash params;
    // The element's "type" has already chosen the factory; what the factory receives under "type"
    // is the element's "target".
    params["type"] = Desc::Attr(node, "target");
    QuorConfigPanelBase* panel = factory->CreateDialog(page, params);
    if (!panel)
        return;
    place(grid, panel, column, 1, wxALL, 3, panel->GetSize());
    ++grid.row;
    // Custom panels are not recorded with AddGUIItem. This list is how saveDialogPanels reaches
    // them, and how the show handler measures them again.
    m_customPanels.push_back(panel);
}

// Reads the setting "/panel/name", with the panel being built when none is given. Once
// buildListBook has finished, m_currentPanel holds the last panel, so a later caller should name
// the panel.
wxString QDPreferencesDialog::GetValue(const wxString& name, const wxString& fallback,
                                       const wxString& panel) const
{
    return QDPreferences::GetValue("/" + (panel.empty() ? m_currentPanel : panel) + "/" + name,
                                   wxVariant(fallback));
}

wxString QDPreferencesDialog::GetValue(wxXmlNode* node, const wxString& fallback, const wxString& panel) const
{
    return GetValue(Desc::Attr(node, "name"), fallback, panel);
}

void QDPreferencesDialog::AddGUIItem(const wxString& name, wxWindow* window)
{
    // The panel's name is stored with the control because m_currentPanel moves on to the next
    // panel. The order of this list is also the order of the error lines and of writing.
    m_items.push_back(GUIItemDesc{window, m_currentPanel, name});
}

void QDPreferencesDialog::AddGUIItem(wxXmlNode* node, wxWindow* window)
{
    AddGUIItem(Desc::Attr(node, "name"), window);
}

// Finds a control by its full key, with exact case. The first match is returned, or null when the
// key has no recorded control.
wxWindow* QDPreferencesDialog::FindItem(const wxString& key) const
{
    for (const GUIItemDesc& item : m_items)
        if ("/" + item.m_panel + "/" + item.m_name == key)
            return item.m_window;
    return nullptr;
}

// Reads a control's value in its natural type: a truth value for check boxes, a long for number
// fields and sliders, text for the others. On false the variant is untouched and the caller should
// leave the stored setting alone.
bool QDPreferencesDialog::ValueOf(wxWindow* window, const wxString& name, wxVariant& value)
{
    if (auto* radio = wxDynamicCast(window, wxRadioBoxEx))
    {
        const int selected = radio->GetSelection();
        auto* stored = selected == wxNOT_FOUND
                           ? nullptr
                           : dynamic_cast<wxStringClientData*>(radio->GetClientObject(unsigned(selected)));
        if (!stored)
        {
            Logger::log(0, "wxStringClientData is null!");
            return false;
        }
        value = stored->GetData();
        return true;
    }
    if (auto* combo = wxDynamicCast(window, wxComboBox))
    {
        const int selected = combo->GetSelection();
        // Options without a value carry no client data at all; asking for it then is an error.
        auto* data = selected == wxNOT_FOUND || !combo->HasClientObjectData()
                         ? nullptr
                         : dynamic_cast<wxStringClientData*>(combo->GetClientObject(selected));
        if (!data)
        {
            Logger::log(0, "wxStringClientData is null!");
            return false;
        }
        value = data->GetData();
        return true;
    }
    if (auto* check = wxDynamicCast(window, wxCheckBox))
    {
        value = check->GetValue();
        return true;
    }
    if (auto* file = wxDynamicCast(window, wxFilePickerCtrl))
    {
        value = file->GetPath();
        return true;
    }
    if (auto* dir = wxDynamicCast(window, wxDirPickerCtrl))
    {
        value = dir->GetPath();
        return true;
    }
    if (auto* spin = wxDynamicCast(window, wxSpinCtrl))
    {
        value = static_cast<long>(spin->GetValue());
        return true;
    }
    if (auto* text = wxDynamicCast(window, wxTextCtrl))
    {
        value = text->GetValue();
        return true;
    }
    if (auto* slider = wxDynamicCast(window, wxSlider))
    {
        value = static_cast<long>(slider->GetValue());
        return true;
    }
    Logger::log(0, "unkown item! key=" + name);
    return false;
}

// Brings the mark beside a field in line with its refused text, hiding it when there is nothing to
// tell, and has the surrounding page laid out again.
void QDPreferencesDialog::markRefused(const RangedField& field)
{
    if (!field.mark)
        return;
    const wxString told = refusal(field, field.refused);
    // Avoids a new layout when nothing changed. A fresh mark is empty but still shown, so its
    // first call gets past this test and is hidden below.
    if (field.mark->GetLabel() == told && field.mark->IsShown() == !told.empty())
        return;
    field.mark->SetLabel(told);
    field.mark->Show(!told.empty());
    // The mark's grid may lie in a group box, whose page lays it out.
    wxWindow* holder = field.mark->GetParent();
    // Stops at the nearest window with a sizer, or at the dialog itself, which is where the climb
    // can end while a page is still being built.
    while (holder && !holder->GetSizer() && !holder->IsTopLevel())
        holder = holder->GetParent();
    if (holder)
    {
        holder->Layout();
        fitMark(field.mark, holder);
    }
}

void QDPreferencesDialog::fitMark(wxStaticText* mark, wxWindow* holder)
{
    // A mark shown after its page was laid out (a number typed) gets the room the page has, which on a small
    // screen is narrower than its line: it wraps there rather than running out of the page.
    wxWindow* page = holder;
    while (page && !wxDynamicCast(page, wxScrolledWindow))
        page = page->GetParent();
    // Does nothing before the page is on screen, when its client width does not yet tell how much
    // room there is.
    if (!page || !page->GetSizer() || !mark->IsShown() || !page->IsShownOnScreen())
        return;
    const wxString text = mark->GetLabel();
    for (int pass = 0; pass < 3; ++pass)
    {
        // If the page needs 640 pixels, has 600 and the mark takes 200, the mark is wrapped at
        // 160. Words break unevenly, so up to three passes measure the result again.
        const int over = page->GetSizer()->GetMinSize().x - page->GetClientSize().x;
        const int width = mark->GetBestSize().x - over;
        // Gives up when less than about eight characters would fit on a line, leaving the mark as
        // it is.
        if (over <= 0 || width < mark->GetCharWidth() * 8)
            return;
        // Wrap writes line breaks into the label, so the text is restored first or the breaks of
        // the previous pass would remain.
        mark->SetLabel(text);
        mark->Wrap(width);
        holder->Layout();
    }
}

// Explains why a text is not acceptable, or returns an empty string when it is. For 1 to 65535,
// "70000" gives "70000 is not from 1 to 65535"; an empty text means that nothing was refused.
wxString QDPreferencesDialog::refusal(const RangedField& field, const wxString& text)
{
    long number = 0;
    if (text.empty())
        return wxString();
    // A check box has no limits, so it is decided before low and high are looked at.
    if (field.box)
        return wholeNumber(text, number) ? wxString() : wxString::Format("%s is not a whole number", text);
    if (!wholeNumber(text, number))
        return wxString::Format("%s is not a whole number from %ld to %ld", text, field.low, field.high);
    if (number < field.low || number > field.high)
        return wxString::Format("%s is not from %ld to %ld", text, field.low, field.high);
    return wxString();
}

// Collects one line per unacceptable setting, such as "Port: 70000 is not from 1 to 65535."; an
// empty result allows saving. It goes through m_items, so the lines follow the order of the pages.
wxString QDPreferencesDialog::OutOfRange() const
{
    wxString lines;
    for (const GUIItemDesc& item : m_items)
    {
        const auto ranged = m_ranged.find(item.m_window);
        if (ranged == m_ranged.end())
            continue;
        const RangedField& field = ranged->second;
        // The text still in the field counts too: Return or a key of the window's reaches OK before the
        // field has given up the focus.
        wxString text = field.refused;
        if (field.spin)
        {
            const wxString typed = field.spin->GetTextValue().Strip(wxString::both);
            // The text now in the field takes precedence when it is wrong. When it is acceptable
            // the refused text still counts, as after the field has replaced 70000 by 65535 on its
            // own.
            if (!refusal(field, typed).empty())
                text = typed;
        }
        if (const wxString wrong = refusal(field, text); !wrong.empty())
            lines += field.label + ": " + wrong + ".\n";
    }
    return lines;
}

// Hands the recorded controls' values to the preferences store. Saving to disk is a separate step,
// and the callers check OutOfRange beforehand.
void QDPreferencesDialog::writeGUItoModel()
{
    // The store keeps the proxy password only in its protected form; it is handed over like any value once
    // the user changed it. Left as the window showed it, it may be empty only because the keyring had not
    // answered yet, and handing that back would erase the kept one.
    for (const GUIItemDesc& item : m_items)
    {
        wxVariant value;
        if (!ValueOf(item.m_window, item.m_name, value))
            continue;
        if (item.m_window == m_secretField)
        {
            // Once the password has been handed over, the comparison no longer applies: a user who
            // applies a new one and then types the old one back needs that one written too,
            // although it equals what was first shown.
            if (!m_secretHanded && m_secretField->GetValue() == m_secretShown)
                continue;
            m_secretHanded = true;
        }
        QDPreferences::SetValue("/" + item.m_panel + "/" + item.m_name, value);
    }
}

// Sets the small text beside the password field: the place of storage, and after a colon the state
// if one is given. The label must exist, so parseInputNode creates it first.
void QDPreferencesDialog::tellWhereTheSecretIs(const wxString& state)
{
    wxString told = QDPreferences::SecretKeptWhere();
    const wxString home = DirHelper::HomeFolder();
    // The leading blank and the closing slash make sure that a whole folder at the start of a path
    // is shortened, not a part of some longer name.
    if (!home.empty())
        told.Replace(" " + home + "/", " ~/");
    if (!state.empty())
        told += ": " + state;
    m_secretWhere->SetLabel(told);
    // Wrapping acts on the current label, so it follows SetLabel. The width of 180 is scaled to
    // the display's resolution.
    m_secretWhere->Wrap(m_secretWhere->FromDIP(180));
}

// Runs on each tick of the timer and returns at once while the answer is outstanding. After that
// it stops the timer and tells the outcome beside the field.
void QDPreferencesDialog::onSecretAnswered(wxTimerEvent&)
{
    if (QDPreferences::SecretAwaited())
        return;
    m_secretWait.Stop();
    wxString kept;
    const bool given = QDPreferences::KnownSecret(kept);
    tellWhereTheSecretIs(given ? "" : "it gave no password");
    // A password that the user has typed or already handed over in the meantime is not overwritten
    // by the late answer.
    if (given && !m_secretHanded && m_secretField->GetValue() == m_secretShown)
    {
        // ChangeValue sends no text event. The remembered text is updated with it, so the field
        // still counts as unchanged when it is written back.
        m_secretField->ChangeValue(kept);
        m_secretShown = kept;
    }
    // The new text may wrap to another number of lines and so need another height.
    if (wxWindow* page = m_secretWhere->GetParent())
        page->Layout();
}

// Tells the user what becomes of a proxy password that was not stored. A known reason, or the lack
// of a file to offer, ends in a message; otherwise the user decides. Its texts say that the other
// preferences are saved, so it belongs after a successful save.
void QDPreferencesDialog::AskWhereTheRefusedSecretGoes(wxWindow* parent)
{
    const wxString why = QDPreferences::SecretRefusal();
    if (!why.empty())
    {
        ErrorPresenter::get().showError("Proxy password",
                                        "The proxy password is not kept: " + why +
                                            ". The other preferences are saved.\n\nThe "
                                            "password is kept only until the program ends.");
        return;
    }
    const wxString file = QDPreferences::OwnerOnlyFileWhere();
    wxString text = "The desktop's keyring refused the proxy password: it is locked, or it has no default "
                    "collection. The other preferences are saved.";
    if (file.empty())
    {
        ErrorPresenter::get().showError("Proxy password", text + "\n\nThe password is kept only until the "
                                                                 "program ends.");
        return;
    }
    text += "\n\nYes: the password is " + file + ".\nNo: it is kept only until the program ends.";
    // Nothing needs undoing after a No: the password simply stays in memory until the program
    // ends.
    if (!Helper::Ask(parent, text, "Proxy password"))
        return;
    if (!QDPreferences::KeepSecretInOwnerOnlyFile())
        ErrorPresenter::get().showError("Proxy password", "The proxy password could not be kept in the file "
                                                          "either; it is kept only until the program ends.");
}

bool QDPreferencesDialog::saveModelToFile()
{
    return QDPreferences::Save();
}

// Custom panels store their own settings, so writeGUItoModel does not cover them and both Apply
// and OK need this call as well.
void QDPreferencesDialog::saveDialogPanels()
{
    for (QuorConfigPanelBase* panel : m_customPanels)
        panel->Save();
}

// Gives the selected page its colour image and the others their grey ones: with page 2 selected it
// gets image 5, while page 3 gets 6.
void QDPreferencesDialog::updateImages()
{
    const int selected = m_listBook->GetSelection();
    for (size_t n = 0; n < m_listBook->GetPageCount(); ++n)
        m_listBook->SetPageImage(n, static_cast<int>(2 * n) + (static_cast<int>(n) == selected ? 1 : 0));
}

void QDPreferencesDialog::onListbook(wxBookCtrlEvent& event)
{
    // The pages are added before the heading exists, so a change event during construction has to
    // be ignored. Events of other books are left alone too.
    if (event.GetEventObject() == m_listBook && m_listBook && m_heading)
    {
        updateImages();
        const int selected = event.GetSelection();
        if (selected >= 0 && static_cast<size_t>(selected) < m_description.Panels().size())
        {
            TextDesc desc = m_heading->GetLabelDesc(0);
            desc.m_text = m_description.Panels()[selected].m_title;
            m_heading->SetLabel(desc);
        }
        if (wxListView* list = m_listBook->GetListView())
            if (selected >= 0)
                list->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    }
    event.Skip();
}

// Handles the three buttons. Apply and OK first pass the range check, which leaves the window open
// with nothing written when it fails; Cancel closes without that check.
void QDPreferencesDialog::onButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_APPLY || event.GetId() == ID_OK)
        if (const wxString wrong = OutOfRange(); !wrong.empty())
        {
            // Nothing is saved: a number cut down to its range would be another setting than the one typed.
            ErrorPresenter::get().showError("Preferences", wrong + "\nNothing has been saved.");
            return;
        }
    switch (event.GetId())
    {
    case ID_APPLY:
        // Apply hands the values to the store and has the custom panels save, but does not call
        // saveModelToFile, and the window stays open.
        writeGUItoModel();
        saveDialogPanels();
        break;
    case ID_OK:
        writeGUItoModel();
        // The values must be in the store before it is saved. A refused password is asked about
        // only after a successful save, while a failed one shows its error; the dialog closes in
        // either case.
        if (!saveModelToFile())
            ErrorPresenter::get().showError("Error", "The preferences could not be saved to " +
                                                         DirHelper::GetPath(DH_CONFIG, true) +
                                                         "qdsettings.ini");
        else if (QDPreferences::SecretRefused())
            AskWhereTheRefusedSecretGoes(this);
        saveDialogPanels();
        EndModal(wxID_OK);
        break;
    case ID_CANCEL:
        EndModal(wxID_CANCEL);
        break;
    default:
        event.Skip();
    }
}
