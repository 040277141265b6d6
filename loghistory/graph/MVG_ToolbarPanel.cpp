/*
 * Builds the graph's toolbar and translates between its widgets and named commands. Clicks and
 * zoom choices go out through the graph's SendToolBarCommand, while the graph sets the widgets
 * through SendCommand and reads the refresh toggle through GetValue. The zoom widgets live in a
 * sizer of their own that moves between two rows as the width changes. Some buttons are native
 * windows; the bcButton ones are drawn by the panel's own paint handler. Most actions end by
 * giving the keyboard focus back to the graph.
 */
#include "loghistory/graph/MVG_ToolbarPanel.h"

#include "canvas/bcButton.h"
#include "canvas/bcWrapper.h"
#include "drawing/DrawHelper.h"
#include "drawing/IconSetsHelper.h"
#include "drawing/wxImageHelper.h"
#include "loghistory/graph/MultiValueGraph.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include <cmath>

namespace {
constexpr long ToggleStyle = 0x455;
constexpr long ImageStyle = 0x415;
constexpr long TextStyle = 0x405;
} // namespace

MVG_ToolbarPanel::MVG_ToolbarPanel(MultiValueGraph* graph)
    : wxPanel(graph, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_graph(graph)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    // Bound before the widgets' catcher, which runs first (later bindings are called first) and keeps
    // what falls on a shown, enabled widget.
    for (auto type : {wxEVT_LEFT_UP, wxEVT_LEFT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DOWN})
        Bind(type, &MVG_ToolbarPanel::OnMouse, this);
    CreateBcParent(this);
    // The graph's tools on the left, the zoom on the right: in one row where the graph is wide enough,
    // the zoom in a second row below where it is not (on the small screen's dashboard it was cut off).
    m_tools = new wxBoxSizer(wxHORIZONTAL);
    m_zoom = new wxBoxSizer(wxHORIZONTAL);
    m_firstRow = new wxBoxSizer(wxHORIZONTAL);
    m_secondRow = new wxBoxSizer(wxHORIZONTAL);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer = m_tools;
    auto native = [this](int id, const char* file, const char* tip) {
        auto* button = new wxBitmapButton(this, id, DrawHelper::GetBitmap(file));
        button->SetToolTip(tip);
        return button;
    };
    m_zoomInButton = native(ID_ZOOM_IN, "zoom16-in.png", "Zoom in");
    m_zoomOutButton = native(ID_ZOOM_OUT, "zoom16-out.png", "Zoom out");
    m_zoomOriginalButton = native(ID_ZOOM_ORIGINAL, "zoom16-toori.png", "Zoom to 100%");
    m_zoomSelectionButton = native(ID_ZOOM_SELECTION, "zoom16-tosel.png", "Zoom to the selection");

    m_refreshButton =
        new bcButton(this, ID_REFRESH, IconSetsHelper::GetImage(ICONSET_ICON_REFRESH, ICONSET_SIZE_16),
                     wxDefaultPosition, wxDefaultSize, ToggleStyle);
    wxImage pressed = IconSetsHelper::GetImage(ICONSET_RAISED_WHITE, ICONSET_ICON_REFRESH, ICONSET_SIZE_16);
    m_refreshButton->SetImgLabel(pressed, BCB_IMG_PRESSED);
    // Copies of a wxImage share their pixels, so Copy() gives the disabled picture its own and the
    // shift cannot reach the pressed one.
    wxImage disabled = pressed.Copy();
    wxImageHelper::ShiftLuminance(disabled, -0.3);
    m_refreshButton->SetImgLabel(disabled, BCB_IMG_DISABLED);
    m_refreshButton->SetToolTip("Switch on/off gauge refresh", false);

    // Read-only, so the text can only be one of the entries that "zoomboxinit" filled in.
    m_zoomBox = new wxComboBox(this, ID_ZOOM_BOX, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY);

    auto image = [this](int id, const wxImage& picture, const char* tip) {
        auto* button = new bcButton(this, id, picture, wxDefaultPosition, wxDefaultSize, ImageStyle);
        button->SetToolTip(tip, false);
        return button;
    };
    auto separator = [this](wxSizer* row) {
        row->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(2, 2), wxLI_VERTICAL), 0,
                 wxEXPAND | wxALL, 2);
    };
    bcButton* markers =
        image(ID_MARKERS, DrawHelper::GetIconImg("drawingpin-16.png"), "Open markers settings dialog");
    // As high as the markers button, as wide as its label needs.
    const int height = static_cast<int>(std::ceil(markers->GetSize().GetHeight()));
    auto* update =
        new bcButton(this, ID_UPDATE, wxString("Update"), wxDefaultPosition, wxSize(-1, height), TextStyle);
    update->SetToolTip("Update graph loghistory", false);
    bcButton* profiles = image(ID_PROFILES_EDITOR, DrawHelper::GetIconImg("gear.png"), "Open profile editor");
    bcButton* descs =
        image(ID_DESC_EDITOR, DrawHelper::GetIconImg("graphedit-16.png"), "Open descriptor editor");
    bcButton* themes =
        image(ID_THEME_EDITOR, DrawHelper::GetIconImg("themeedit-16.png"), "Open theme editor");
    bcButton* search = image(ID_SEARCH, IconSetsHelper::GetImage(ICONSET_ICON_SEARCH, ICONSET_SIZE_16),
                             "Open search dialog");
    search->SetImgLabel(IconSetsHelper::GetImage(ICONSET_RAISED_WHITE, ICONSET_ICON_SEARCH, ICONSET_SIZE_16),
                        BCB_IMG_PRESSED);
    bcButton* save = image(ID_SAVE_SELECTED, DrawHelper::GetIconImg("ul-down-m.png"), "Save Selected Area");

    sizer->Add(m_refreshButton->W(), 0, wxALL, 2);
    separator(sizer);
    sizer->Add(markers->W(), 0, wxALL, 2);
    sizer->Add(update->W(), 0, wxALL, 2);
    separator(sizer);
    sizer->Add(profiles->W(), 0, wxALL, 2);
    sizer->Add(descs->W(), 0, wxALL, 2);
    sizer->Add(themes->W(), 0, wxALL, 2);
    separator(sizer);
    sizer->Add(search->W(), 0, wxALL, 2);
    separator(sizer);
    sizer->Add(save->W(), 0, wxALL, 2);
    // This separator belongs to the zoom sizer, so it travels with the zoom widgets when they
    // change rows.
    separator(m_zoom);
    for (wxWindow* button : {m_zoomInButton, m_zoomOutButton, m_zoomOriginalButton, m_zoomSelectionButton})
        m_zoom->Add(button, 0, wxALL, 2);
    m_zoom->Add(m_zoomBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    // The zoom starts in the first row, and Arrange reads its state from that placement. The
    // stretch spacers push it to the right edge in either row; while the second row holds only its
    // spacer it takes no height.
    m_firstRow->Add(m_tools, 0);
    m_firstRow->AddStretchSpacer(1);
    m_firstRow->Add(m_zoom, 0, wxEXPAND);
    m_secondRow->AddStretchSpacer(1);
    rows->Add(m_firstRow, 0, wxEXPAND);
    rows->Add(m_secondRow, 0, wxEXPAND);
    SetSizer(rows);
    // Arrange runs first so that the zoom is in the right row before the default size handling,
    // which Skip() lets through.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Arrange(event.GetSize().x);
        event.Skip();
    });

    // OnText reads the box and not the event, so a choice that raises both events sends the same
    // zoom text twice.
    Bind(wxEVT_TEXT, &MVG_ToolbarPanel::OnText, this, ID_ZOOM_BOX);
    Bind(wxEVT_COMBOBOX, &MVG_ToolbarPanel::OnText, this, ID_ZOOM_BOX);
    // Covers every id from ID_ZOOM_IN to ID_DESC_EDITOR, so it depends on the numeric order of the
    // ids. A button outside that range needs a Bind of its own, as in the loop below.
    Bind(wxEVT_BUTTON, &MVG_ToolbarPanel::OnButton, this, ID_ZOOM_IN, ID_DESC_EDITOR);
    for (int id : {int(ID_PROFILES_EDITOR), int(ID_THEME_EDITOR), int(ID_SEARCH), int(ID_SAVE_SELECTED)})
        Bind(wxEVT_BUTTON, &MVG_ToolbarPanel::OnButton, this, id);
    Bind(wxEVT_PAINT, &MVG_ToolbarPanel::OnPaint, this);
}

MVG_ToolbarPanel::~MVG_ToolbarPanel() = default;

// Applies a command from the graph to the widgets. The result tells whether the name is known, not
// whether anything changed: "setzoom" with a text that is not in the box still returns true.
bool MVG_ToolbarPanel::SendCommand(const wxString& name, const wxVariant& value)
{
    if (name == "refreshgauges")
    {
        // Stays false when the value cannot be converted, so an unusable value switches the toggle
        // off.
        bool on = false;
        value.Convert(&on);
        m_refreshButton->SetToggleValue(on, true);
    }
    else if (name == "zoomboxinit")
    {
        // Clearing drops the selection as well. Until "setzoom" picks an entry, ZoomText() is
        // empty and OnText sends nothing.
        m_zoomBox->Clear();
        // The entries as a list of texts, or as one text of lines.
        const wxArrayString entries =
            value.GetType() == "arrstring" ? value.GetArrayString() : wxSplit(value.MakeString(), '\n');
        // Empty texts are skipped, so "200%\n100%\n" gives two entries and no blank third one.
        for (const wxString& entry : entries)
            if (!entry.empty())
                m_zoomBox->Append(entry);
    }
    else if (name == "setzoom")
    {
        // The match is exact, including case and the percent sign; a text without an entry leaves
        // the old selection in place.
        const int index = m_zoomBox->FindString(value.MakeString(), true);
        // SetSelection sends nothing back to the graph.
        if (index != wxNOT_FOUND)
            m_zoomBox->SetSelection(index);
    }
    else if (name == "enable_refresh_button")
    {
        bool on = false;
        value.Convert(&on);
        m_refreshButton->Enable(on);
    }
    else if (name == "setfocus_to_zoombox")
    {
        m_zoomBox->SetFocus();
        // The list is opened only while the box is really visible; the focus is set either way.
        if (m_zoomBox->IsShownOnScreen())
            m_zoomBox->Popup();
    }
    else
        return false;
    return true;
}

wxVariant MVG_ToolbarPanel::GetValue(const wxString& name) const
{
    if (name == "refreshgauges")
        return wxVariant(RefreshGauges());
    // An unknown name yields 0 and not an error, so a caller cannot tell it from a real zero.
    return wxVariant(0L);
}

bool MVG_ToolbarPanel::RefreshGauges() const
{
    return m_refreshButton->GetToggleValue();
}

wxString MVG_ToolbarPanel::ZoomText() const
{
    // Reads the selected entry, so no selection gives an empty string.
    const int index = m_zoomBox->GetSelection();
    return index == wxNOT_FOUND ? wxString() : m_zoomBox->GetString(static_cast<unsigned>(index));
}

std::vector<wxString> MVG_ToolbarPanel::ZoomEntries() const
{
    std::vector<wxString> entries;
    for (unsigned i = 0; i < m_zoomBox->GetCount(); ++i)
        entries.push_back(m_zoomBox->GetString(i));
    return entries;
}

// One row needs the minimum widths of both groups side by side: with 400 and 180, a width of 580
// still gives one row and 579 gives two.
int MVG_ToolbarPanel::RowsFor(int width) const
{
    return width >= m_tools->GetMinSize().x + m_zoom->GetMinSize().x ? 1 : 2;
}

// Moves the zoom group to the row that fits the width. Only the inside of the panel is laid out
// again; its own height is left to whoever calls UpdateSize.
void MVG_ToolbarPanel::Arrange(int width)
{
    const bool oneRow = RowsFor(width) == 1;
    // The row that holds m_zoom is the only record of the current layout. Leaving early avoids a
    // new layout on every size event that changes nothing.
    if (oneRow == (m_firstRow->GetItem(m_zoom) != nullptr))
        return;
    if (oneRow)
    {
        // Detach and not Remove, which would delete the nested sizer. It must leave one row before
        // it joins the other, since a sizer item has a single owner.
        m_secondRow->Detach(m_zoom);
        m_firstRow->Add(m_zoom, 0, wxEXPAND);
    }
    else
    {
        m_firstRow->Detach(m_zoom);
        m_secondRow->Add(m_zoom, 0, wxEXPAND);
    }
    Layout();
}

void MVG_ToolbarPanel::UpdateSize(const wxSize& size)
{
    // With wxSIZE_USE_EXISTING a -1 means "keep", so the position stays and a size component of -1
    // stays too. A changed size comes back through the size handler to Arrange.
    SetSize(-1, -1, size.x, size.y, wxSIZE_USE_EXISTING);
}

void MVG_ToolbarPanel::FocusGraph()
{
    if (m_graph)
        m_graph->SetFocus();
}

void MVG_ToolbarPanel::OnText(wxCommandEvent&)
{
    const wxString text = ZoomText();
    // Without a selection there is no zoom to send, and the focus stays where it is.
    if (text.empty())
        return;
    m_graph->SendToolBarCommand("setzoom", wxVariant(text));
    FocusGraph();
}

void MVG_ToolbarPanel::OnButton(wxCommandEvent& event)
{
    struct Command
    {
        int id;
        const char* name;
        wxVariant value;
        bool focusBack;
    };
    // Each row maps a button to a command, its argument and whether the focus returns to the
    // graph. The zoom buttons send steps of 1 and -1 or the fixed text "100"; rows with false
    // leave the focus wherever the command put it. A new button needs a row here as well as a Bind
    // in the constructor.
    const Command commands[] = {
        {ID_ZOOM_IN, "deltazoom", wxVariant(1L), true},
        {ID_ZOOM_OUT, "deltazoom", wxVariant(-1L), true},
        {ID_ZOOM_ORIGINAL, "setzoom", wxVariant("100"), true},
        {ID_ZOOM_SELECTION, "fittosel", wxVariant(0L), true},
        {ID_MARKERS, "openmarkersdlg", wxVariant(0L), false},
        {ID_UPDATE, "refreshlockedlen", wxVariant(0L), true},
        {ID_DESC_EDITOR, "opendesceditor", wxVariant(0L), false},
        {ID_THEME_EDITOR, "openthemeeditor", wxVariant(0L), false},
        {ID_SEARCH, "startsearch", wxVariant(0L), false},
        {ID_PROFILES_EDITOR, "openprofileeditor", wxVariant(0L), false},
        {ID_SAVE_SELECTED, "save_selected_area", wxVariant(0L), false},
    };
    for (const Command& command : commands)
    {
        // An id without a row, such as ID_REFRESH, falls through and sends nothing; that button's
        // state is read through RefreshGauges().
        if (command.id != event.GetId())
            continue;
        m_graph->SendToolBarCommand(command.name, command.value);
        if (command.focusBack)
            FocusGraph();
        return;
    }
}

void MVG_ToolbarPanel::OnMouse(wxMouseEvent& event)
{
    FocusGraph();
    // Skipping lets the default mouse handling go on after the focus has moved.
    event.Skip();
}

void MVG_ToolbarPanel::OnPaint(wxPaintEvent&)
{
    // The buffer reaches the screen when dc is destroyed, which avoids flicker. Its initial
    // content is undefined, so the whole area is cleared before the widgets are drawn over it.
    wxBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    PaintWidgets(dc);
}
