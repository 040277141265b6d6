/*
 * Builds a tabbed editor from a list of layout entries and lets the user change a gauge descriptor
 * while the gauge itself shows the result. Edits go straight into the live descriptor: sliders
 * write as they move, while texts and ranges write on Enter, on a colour choice or on a refresh
 * button, and the gauge is then redrawn. Control ids lead to rows through two maps, one for
 * applying a single row and one for storing all rows at once; both hold plain pointers into the
 * row list, which owns the rows. A backup taken before the controls are built is what Reset,
 * Cancel and closing the window go back to. Save As stores the edited copy under a new name and
 * puts the edited descriptor back to the backup.
 */
#include "widgets/gauges/QuorGaugeDescDialog.h"

#include "common/QuorMessage.h"
#include "drawing/WidgetThemes.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/QuorWidgetBaseEditor.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cmath>
#include <cstdlib>

// When set, it is called for Save As in place of the modal NameDialog. It gets the current name
// and may change it, is told whether a type is needed, fills in the type, and returns true to go
// on with saving.
std::function<bool(wxWindow*, wxString&, bool, GaugeDescManager*, wxString&)> QuorGaugeDescDialog::s_askName;

namespace {

constexpr short AddAreaOp = 5118;
constexpr short DeleteAreaOp = 5038;
// The dialog's results: passed to EndModal when it runs modally, otherwise stored with
// SetReturnCode. Closing the window counts as cancelling.
constexpr int OkCode = 5100;
constexpr int CancelCode = 5101;

/// The number a text begins with; false when it begins with none (letters store nothing).
bool LeadingNumber(const wxString& text, double& value)
{
    // The string must outlive the parse, since start and end both point into it.
    const std::string bytes = text.ToStdString();
    const char* start = bytes.c_str();
    char* end = nullptr;
    const double parsed = std::strtod(start, &end);
    // "12abc" gives 12 and "abc" gives nothing. An overflowing text such as "1e999" parses to
    // infinity and is refused as well. On refusal the caller's value stays untouched.
    if (end == start || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

/// Numeric rows scale by the entry's factor; none or a non-positive one means no scaling (the
/// number is divided back when stored, so a zero would not come back).
double NumericFactor(const GDDesc& entry)
{
    return entry.m_factor > 0 ? entry.m_factor : 1;
}

// The format has to be one that takes a single double. Without a format, %g gives six significant
// digits and may switch to an exponent: 1234567 becomes "1.23457e+06".
wxString FormatNumber(const wxString& format, double value)
{
    if (format.empty())
        return wxString::Format("%g", value);
    return wxString::Format(format, value);
}

// Checks characters, not their order: "1-2" can be typed, and LeadingNumber then reads 1. The
// letters e and E are let in because FormatNumber can itself produce an exponent.
wxTextValidator NumericFilter()
{
    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    validator.SetCharIncludes("0123456789.-+eE");
    return validator;
}

} // namespace

// Copies the row's controls into its range. m_area must be set; RefreshByDesc checks that first. A
// bound whose text holds no number keeps its old value, while the colour name is taken as it
// stands.
void ColoredAreaEdit::Update()
{
    double value = 0;
    if (LeadingNumber(m_min->GetValue(), value))
        m_area->m_min = value;
    if (LeadingNumber(m_max->GetValue(), value))
        m_area->m_max = value;
    m_area->m_colorName = m_color->GetValue();
}

// The opposite direction of Update, used after a reset. ChangeValue sets the texts without sending
// a text event.
void ColoredAreaEdit::RefreshCtrl(const wxString& format)
{
    m_min->ChangeValue(FormatNumber(format, m_area->m_min));
    m_max->ChangeValue(FormatNumber(format, m_area->m_max));
    // The search is case sensitive. A colour name the list lacks gives wxNOT_FOUND, which clears
    // the selection.
    const int index = m_color->FindString(m_area->m_colorName, true);
    m_color->SetSelection(index);
}

// Without a given descriptor the gauge's current one is edited. One of the two must exist, because
// CreateDialog uses m_desc at once; the registered opener checks this. The given pointer is also
// kept by itself, since SaveGaugeDesc treats the two cases differently.
QuorGaugeDescDialog::QuorGaugeDescDialog(QuorWidgetBase* gauge, QUORGaugeDesc* desc,
                                         const std::vector<GDDesc>* layout)
    : m_gauge(gauge), m_given(desc), m_desc(desc ? desc : gauge->GetCurrentDesc())
{
    CreateDialog(layout);
}

QuorGaugeDescDialog::~QuorGaugeDescDialog() = default;

void QuorGaugeDescDialog::CreateDialog(const std::vector<GDDesc>* layout)
{
    Create(m_gauge, wxID_ANY, "Gauge descriptor editor", wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE);
    // Taken before a control can change the descriptor, so it holds the state at opening.
    m_backup = std::make_unique<QUORGaugeDesc>(m_desc);

    m_box = new wxBoxSizer(wxVERTICAL);
    m_title = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxSize(200, 30), wxHW_SCROLLBAR_NEVER,
                               "htmlWindow");
    SetTitleText(m_desc->GetName());
    m_box->Add(m_title, 0, wxALL | wxEXPAND, 3);
    m_box->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, 2);

    // Declared outside the block because layout may point to it until AddLines has run. If the
    // store is not of the SQL kind the list stays empty, and the notebook gets no pages.
    std::vector<GDDesc> fromStore;
    if (!layout)
    {
        if (auto* store = dynamic_cast<GaugeDescManagerSQL*>(m_gauge->GetDescManager()))
            fromStore = store->m_gdds;
        layout = &fromStore;
    }
    // Creates m_notebook, so it has to run before the notebook is added to the sizer.
    AddLines(*layout);
    m_box->Add(m_notebook, 1, wxALL | wxEXPAND, 5);
    m_box->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, 2);
    // A static text shows no HTML: the note's plain wording, set in italics as the catalogue's html has it.
    auto* note = new wxStaticText(
        this, wxID_ANY, QuorMessageHashHelper::GetQuorMsg("QuorGaugeDescDialogNote", nullptr).m_message);
    note->SetFont(note->GetFont().Italic());
    m_box->Add(note, 0, wxALL, 5);
    CreateButtons(m_box);
    SetSizerAndFit(m_box);
    m_box->SetSizeHints(this);
    Bind(wxEVT_CLOSE_WINDOW, &QuorGaugeDescDialog::OnClose, this);
}

// Replaces the whole page, so it serves both the first display and the new name after Save As. The
// background takes the system's face colour to blend in with the dialog.
void QuorGaugeDescDialog::SetTitleText(const wxString& name)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE);
    m_title->SetPage("<html><body leftmargin=0 topmargin=0 rightmargin=0 bottommargin=0 marginwidth=0 "
                     "marginheight=0 bgcolor=" +
                     face.GetAsString(wxC2S_HTML_SYNTAX) +
                     " ><font size=-1>Current gauge descriptor name: </font><b><font size=+1>" + name +
                     "</font></b></body></html>");
}

// Gives the first free row: one below the lowest occupied, or 0 for an empty grid. It goes by
// positions, as a row may fill one or two cells: items at (0,1), (1,0) and (1,1) give 2.
int QuorGaugeDescDialog::NextRow(wxGridBagSizer* grid) const
{
    int rows = 0;
    for (wxSizerItem* item : grid->GetChildren())
    {
        // The cast holds because a wxGridBagSizer keeps its children as wxGBSizerItem.
        const wxGBPosition position = static_cast<wxGBSizerItem*>(item)->GetPos();
        rows = std::max(rows, position.GetRow() + 1);
    }
    return rows;
}

// Walks the layout in order and opens a new page whenever the page name changes. Entries of one
// page must therefore stand next to each other: names A, B, A would make three pages.
void QuorGaugeDescDialog::AddLines(const std::vector<GDDesc>& layout)
{
    m_notebook = new wxNotebook(this, wxID_ANY);
    const int gaugeType = m_gauge->m_gaugeProperties.m_type;
    wxWindow* page = nullptr;
    wxGridBagSizer* grid = nullptr;
    wxString pageName;
    // Any number of layout entries: the walk is counted in a full int.
    for (size_t i = 0; i < layout.size(); ++i)
    {
        const GDDesc& entry = layout[i];
        // An empty list of valid types admits the entry for each gauge type.
        if (!entry.m_validTypes.IsEmpty() && entry.m_validTypes.Index(gaugeType) == wxNOT_FOUND)
            continue;
        if (!page || entry.m_page != pageName)
        {
            pageName = entry.m_page;
            // Entries without a page name are passed over until the first named page exists, as
            // there is no grid to put them in.
            if (!page && pageName.empty())
                continue;
            page = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxNO_BORDER);
            grid = new wxGridBagSizer();
            page->SetSizer(grid);
            m_notebook->AddPage(page, pageName, false);
        }
        if (entry.m_type == "slider")
            AddSlider(page, grid, entry);
        else if (entry.m_type == "numeric")
            AddText(page, grid, entry, true);
        else if (entry.m_type == "string")
            AddText(page, grid, entry, false);
        else if (entry.m_type == "coloredareas")
            AddColoredAreas(page, grid, entry);
        else
            continue;
        // Several rows share one grid, so the column is marked as growable only once. Column 1
        // holds the controls and takes the spare width; column 0 holds the labels.
        if (!grid->IsColGrowable(1))
            grid->AddGrowableCol(1);
        grid->Layout();
    }
}

static wxStaticText* BoldLabel(wxWindow* page, const wxString& text)
{
    auto* label = new wxStaticText(page, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(font);
    return label;
}

// Turns the stored property into a slider position. With a factor below 2 the property is read as
// a whole number; otherwise the real value is multiplied and cut to an int, so 2.5 with factor 10
// gives 25. OnSlider makes the same choice in reverse, and the two tests must agree.
int QuorGaugeDescDialog::SliderPosition(const GDDesc& entry) const
{
    if (entry.m_factor < 2)
        return static_cast<int>(m_desc->GetLong(entry.m_name));
    return static_cast<int>(m_desc->GetReal(entry.m_name) * entry.m_factor);
}

void QuorGaugeDescDialog::AddSlider(wxWindow* page, wxGridBagSizer* grid, const GDDesc& entry)
{
    auto row = std::make_unique<DescItemDesc>();
    row->entry = entry;
    // Kept for ResetGauge, which puts the slider back here rather than computing the position
    // again.
    row->startPosition = SliderPosition(entry);
    const int at = NextRow(grid);
    grid->Add(BoldLabel(page, entry.m_title), wxGBPosition(at, 0), wxDefaultSpan,
              wxALL | wxALIGN_CENTER_VERTICAL, 3);
    row->slider = new wxSlider(page, wxNewId(), row->startPosition, entry.m_min, entry.m_max,
                               wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL | wxSL_LABELS);
    grid->Add(row->slider, wxGBPosition(at, 1), wxDefaultSpan, wxALL | wxEXPAND, 3);
    row->slider->Bind(wxEVT_SCROLL_THUMBTRACK, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_THUMBRELEASE, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_PAGEUP, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_PAGEDOWN, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_LINEUP, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_LINEDOWN, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_TOP, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_BOTTOM, &QuorGaugeDescDialog::OnSlider, this);
    row->slider->Bind(wxEVT_SCROLL_CHANGED, &QuorGaugeDescDialog::OnSlider, this);
    // Sliders are entered only in the bulk map, where OnSlider finds them by control id.
    // UpdateModell meets them there too, but RefreshByDesc has nothing to do for them, as OnSlider
    // has already stored the value.
    m_bulkLookup[row->slider->GetId()] = row.get();
    // Moving the unique_ptr does not move the row, so the pointer just put in the map stays valid,
    // even when the vector grows later.
    m_rows.push_back(std::move(row));
}

// Shows the property times its factor: 0.25 with factor 100 appears as 25. RefreshByDesc divides
// by the same factor when storing.
wxString QuorGaugeDescDialog::NumericText(const DescItemDesc& row) const
{
    return FormatNumber(m_desc->GetGaugeNumberFormat(),
                        m_desc->GetReal(row.entry.m_name) * NumericFactor(row.entry));
}

// Builds a row for a number or a plain text. Numbers get the character filter and the scaled
// display; plain texts are shown and stored unchanged.
void QuorGaugeDescDialog::AddText(wxWindow* page, wxGridBagSizer* grid, const GDDesc& entry, bool numeric)
{
    auto row = std::make_unique<DescItemDesc>();
    row->entry = entry;
    row->numeric = numeric;
    const int at = NextRow(grid);
    grid->Add(BoldLabel(page, entry.m_title), wxGBPosition(at, 0), wxDefaultSpan,
              wxALL | wxALIGN_CENTER_VERTICAL, 3);
    const wxString text = numeric ? NumericText(*row) : m_desc->GetText(entry.m_name);
    if (numeric)
        row->textCtrl = new wxTextCtrl(page, wxNewId(), text, wxDefaultPosition, wxSize(140, -1),
                                       wxTE_PROCESS_ENTER, NumericFilter());
    else
        row->textCtrl =
            new wxTextCtrl(page, wxNewId(), text, wxDefaultPosition, wxSize(150, -1), wxTE_PROCESS_ENTER);
    row->textCtrl->Bind(wxEVT_TEXT_ENTER, &QuorGaugeDescDialog::OnApply, this);
    m_applyLookup[row->textCtrl->GetId()] = row.get();
    // The id is reserved even when no refresh button is made, because it is also the row's key in
    // the bulk map. Without it UpdateModell would miss the text on Ok or Save As.
    const int refreshId = wxNewId();
    auto* box = new wxBoxSizer(wxHORIZONTAL);
    box->Add(row->textCtrl, 1, wxALL | wxEXPAND, 3);
    if (IsRefreshButton())
    {
        auto* button = new wxButton(page, refreshId, "RefreshGUI");
        button->Bind(wxEVT_BUTTON, &QuorGaugeDescDialog::OnApply, this);
        box->Add(button, 0, wxALL, 3);
    }
    grid->Add(box, wxGBPosition(at, 1), wxDefaultSpan, wxEXPAND);
    m_bulkLookup[refreshId] = row.get();
    // Enter arrives with the text control's id and a click with the button's, so the row is
    // entered under both. The bulk map has it only once.
    m_applyLookup[refreshId] = row.get();
    m_rows.push_back(std::move(row));
}

// Makes the add button's own row and then one row for each range the descriptor has. The button's
// row is given no range, only the grid and page where OnAddCaItem puts new rows.
void QuorGaugeDescDialog::AddColoredAreas(wxWindow* page, wxGridBagSizer* grid, const GDDesc& entry)
{
    auto row = std::make_unique<DescItemDesc>();
    row->entry = entry;
    row->areaEdit = std::make_unique<ColoredAreaEdit>();
    row->areaEdit->m_grid = grid;
    row->areaEdit->m_page = page;
    auto* add = new wxButton(page, wxNewId(), "Add new area");
    add->Bind(wxEVT_BUTTON, &QuorGaugeDescDialog::OnAddCaItem, this);
    // Takes row 0, so in a grid of its own the first range goes to row 1 through NextRow.
    grid->Add(add, wxGBPosition(0, 1), wxDefaultSpan, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    m_bulkLookup[add->GetId()] = row.get();
    m_rows.push_back(std::move(row));
    for (size_t i = 0; i < m_desc->m_coloredAreas.GetCount(); ++i)
        AddColoredArea(page, grid, &m_desc->m_coloredAreas[i], entry);
}

// The row keeps a pointer to the range but does not own it; the descriptor's array does. The range
// must stay at its address until the row is deleted or ResetGauge points it elsewhere.
void QuorGaugeDescDialog::AddColoredArea(wxWindow* page, wxGridBagSizer* grid, ColoredArea* area,
                                         const GDDesc& entry)
{
    auto row = std::make_unique<DescItemDesc>();
    row->entry = entry;
    row->areaEdit = std::make_unique<ColoredAreaEdit>();
    ColoredAreaEdit& edit = *row->areaEdit;
    edit.m_area = area;
    edit.m_grid = grid;
    edit.m_page = page;
    const int at = NextRow(grid);
    grid->Add(BoldLabel(page, "#"), wxGBPosition(at, 0), wxDefaultSpan, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    edit.m_box = new wxBoxSizer(wxHORIZONTAL);
    const wxString format = m_desc->GetGaugeNumberFormat();
    edit.m_box->Add(new wxStaticText(page, wxID_ANY, "Min:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    edit.m_min = new wxTextCtrl(page, wxNewId(), FormatNumber(format, area->m_min), wxDefaultPosition,
                                wxSize(60, -1), wxTE_PROCESS_ENTER, NumericFilter());
    edit.m_box->Add(edit.m_min, 1, wxALL | wxEXPAND, 3);
    edit.m_box->Add(new wxStaticText(page, wxID_ANY, "Max:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
    edit.m_max = new wxTextCtrl(page, wxNewId(), FormatNumber(format, area->m_max), wxDefaultPosition,
                                wxSize(60, -1), wxTE_PROCESS_ENTER, NumericFilter());
    edit.m_box->Add(edit.m_max, 1, wxALL | wxEXPAND, 3);
    wxArrayString colours;
    // The choices come from the gauge's theme. Without a theme table the list stays empty.
    if (WidgetThemeTableArray* themes = m_gauge->GetDescManager()->GetWidgetThemes())
        ThemesHelper::GetDefinedColornames(themes, m_gauge->m_gaugeProperties.m_themeName, colours);
    edit.m_color = new wxComboBox(page, wxNewId(), area->m_colorName, wxDefaultPosition, wxSize(65, -1),
                                  colours, wxCB_READONLY | wxTE_PROCESS_ENTER);
    edit.m_box->Add(edit.m_color, 1, wxALL | wxEXPAND, 3);
    const int refreshId = wxNewId();
    if (IsRefreshButton())
    {
        auto* button =
            new wxButton(page, refreshId, "RefreshGUI", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->Bind(wxEVT_BUTTON, &QuorGaugeDescDialog::OnApply, this);
        edit.m_box->Add(button, 0, wxALL, 3);
    }
    auto* remove = new wxButton(page, wxNewId(), "X", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    remove->Bind(wxEVT_BUTTON, &QuorGaugeDescDialog::OnDelCaItem, this);
    // Carries the row's bulk map key as a number inside the pointer, not an address. OnDelCaItem
    // casts it back to find the row, so nothing must dereference it.
    remove->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(refreshId)));
    edit.m_box->Add(remove, 0, wxALL, 3);
    grid->Add(edit.m_box, wxGBPosition(at, 1), wxDefaultSpan, wxEXPAND);
    for (wxWindow* control : {static_cast<wxWindow*>(edit.m_min), static_cast<wxWindow*>(edit.m_max),
                              static_cast<wxWindow*>(edit.m_color)})
    {
        control->Bind(wxEVT_TEXT_ENTER, &QuorGaugeDescDialog::OnApply, this);
        m_applyLookup[control->GetId()] = row.get();
    }
    // Picking a colour stores and redraws at once, without waiting for Enter. This also stores
    // both bounds, since Update takes the row as a whole.
    edit.m_color->Bind(wxEVT_COMBOBOX, &QuorGaugeDescDialog::OnApply, this);
    m_applyLookup[refreshId] = row.get();
    m_bulkLookup[refreshId] = row.get();
    m_rows.push_back(std::move(row));
    grid->Layout();
}

void QuorGaugeDescDialog::CreateButtons(wxBoxSizer* box)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& button :
         {std::make_pair(int(ID_OK), "Ok"), std::make_pair(int(ID_CANCEL), "Cancel"),
          std::make_pair(int(ID_RESET), "Reset"), std::make_pair(int(ID_SAVE_AS), "Save As")})
    {
        auto* control = new wxButton(this, button.first, button.second);
        control->Bind(wxEVT_BUTTON, &QuorGaugeDescDialog::OnButton, this);
        row->Add(control, 0, wxALL, 2);
    }
    box->Add(row, 0, wxALIGN_RIGHT);
}

// Finds a slider or text row by property name; null when there is none. Range rows are left out
// because they all carry the same layout entry, so the name would not tell them apart.
DescItemDesc* QuorGaugeDescDialog::FindRow(const wxString& property)
{
    for (auto& row : m_rows)
        if (row->entry.m_name == property && !row->areaEdit)
            return row.get();
    return nullptr;
}

// Shows the descriptor's present state on the gauge. The numbers are set first so that the redraw
// finds them ready; Refresh(false) asks for a repaint without erasing the background.
void QuorGaugeDescDialog::RefreshParent()
{
    m_desc->SetGaugeNumbers();
    m_gauge->RedrawWidget();
    m_gauge->Refresh(false);
}

// Stores what one row's controls show in the descriptor. Passing false for refresh lets a caller
// store many rows and redraw once.
void QuorGaugeDescDialog::RefreshByDesc(DescItemDesc* row, bool refresh)
{
    // Tested first, since range rows keep their controls in areaEdit. The row of the add button
    // has no range and is passed over.
    if (row->areaEdit)
    {
        if (row->areaEdit->m_area)
            row->areaEdit->Update();
    }
    else if (row->textCtrl && row->numeric)
    {
        double shown = 0;
        // The row shows the property times its factor: the typed number is divided back. A text
        // without a leading number stores nothing.
        if (LeadingNumber(row->textCtrl->GetValue(), shown))
            (*m_desc)[row->entry.m_name] = shown / NumericFactor(row->entry);
    }
    else if (row->textCtrl)
        (*m_desc)[row->entry.m_name] = row->textCtrl->GetValue();
    if (refresh)
        RefreshParent();
}

// Also picks up texts typed but not confirmed with Enter, which is why Ok and Save As call it
// before saving.
void QuorGaugeDescDialog::UpdateModell(bool refresh)
{
    for (auto& entry : m_bulkLookup)
        RefreshByDesc(entry.second, false);
    if (refresh)
        RefreshParent();
}

// Puts the descriptor back to the backup, redraws the gauge and then brings the controls into
// line. The editor stays open unless the caller closes it.
void QuorGaugeDescDialog::ResetGauge()
{
    // The ids are read while the range pointers still belong to the present array. After Set the
    // rows are matched by id alone, and the old pointers are not followed again.
    std::map<DescItemDesc*, int> areaIds;
    for (auto& row : m_rows)
        if (row->areaEdit && row->areaEdit->m_area)
            areaIds[row.get()] = row->areaEdit->m_area->m_id;
    m_desc->Set(m_backup.get());
    RefreshParent();
    // Read after the restore, so the texts use the restored descriptor's format and not an edited
    // one.
    const wxString format = m_desc->GetGaugeNumberFormat();
    for (auto& row : m_rows)
    {
        if (row->slider)
            row->slider->SetValue(row->startPosition);
        else if (row->textCtrl)
            row->textCtrl->ChangeValue(row->numeric ? NumericText(*row) : m_desc->GetText(row->entry.m_name));
        else if (row->areaEdit && row->areaEdit->m_area)
        {
            ColoredArea* restored = nullptr;
            for (size_t i = 0; i < m_desc->m_coloredAreas.GetCount(); ++i)
                if (m_desc->m_coloredAreas[i].m_id == areaIds[row.get()])
                    restored = &m_desc->m_coloredAreas[i];
            if (restored)
            {
                row->areaEdit->m_area = restored;
                row->areaEdit->RefreshCtrl(format);
            }
            else
            {
                // The range is gone from the restored descriptor; the row no longer edits anything.
                row->areaEdit->m_area = nullptr;
            }
        }
    }
}

// Stores the edited state under a new name and makes the gauge use it. An empty type keeps the
// type the descriptor has. Returns false when the store refuses the name; the copy is then freed
// and the descriptor keeps its edits.
bool QuorGaugeDescDialog::SaveGaugeDesc(const wxString& name, const wxString& type)
{
    GaugeDescManager* store = m_gauge->GetDescManager();
    auto copy = std::make_unique<QUORGaugeDesc>(m_desc);
    copy->SetName(name);
    if (!type.empty())
        copy->SetType(type);
    if (!store->AddGaugeDescriptor(copy.get()))
        return false;
    // The store keeps the stored copy among its descriptors.
    copy.release();
    // The edits now live in the stored copy, so the descriptor edited here returns to its state at
    // opening. The copy has to be made before this, or it would hold the backup's values.
    m_desc->Set(m_backup.get());
    SetTitleText(name);
    m_gauge->SetGaugeDescByName(name);
    // Looked up after the gauge has switched, so without a given descriptor it is the gauge's
    // current one by then. With a given descriptor, that one's name is recorded instead.
    QUORGaugeDesc* recorded = m_given ? m_given : m_gauge->GetCurrentDesc();
    if (store->m_groupManager)
        store->m_groupManager->SaveDesc(m_gauge->m_gaugeProperties.m_id, recorded->GetName());
    return true;
}

// A modal dialog must only end its loop, as its caller still holds it. A modeless one, as the
// registered opener makes, has no such caller and destroys itself; wxWidgets delays the deletion
// of a top-level window, so the running event handler can still return.
void QuorGaugeDescDialog::CloseEditor(int code)
{
    if (IsModal())
    {
        EndModal(code);
        return;
    }
    SetReturnCode(code);
    Destroy();
}

// Handles the scroll events bound in AddSlider, so the gauge follows while the thumb is dragged.
void QuorGaugeDescDialog::OnSlider(wxScrollEvent& event)
{
    const auto found = m_bulkLookup.find(event.GetId());
    if (found == m_bulkLookup.end())
        return;
    DescItemDesc* row = found->second;
    const int position = row->slider->GetValue();
    // Below 2 the position is stored as a long, otherwise as a double: position 25 with factor 10
    // stores 2.5. The type matters, as SliderPosition reads with GetLong in the one case and
    // GetReal in the other.
    if (row->entry.m_factor < 2)
        (*m_desc)[row->entry.m_name] = long(position);
    else
        (*m_desc)[row->entry.m_name] = double(position) / row->entry.m_factor;
    RefreshParent();
}

// Stores and redraws only the row the event came from; unconfirmed texts in other rows stay as
// typed.
void QuorGaugeDescDialog::OnApply(wxCommandEvent& event)
{
    const auto found = m_applyLookup.find(event.GetId());
    if (found != m_applyLookup.end())
        RefreshByDesc(found->second, true);
}

void QuorGaugeDescDialog::OnAddCaItem(wxCommandEvent& event)
{
    wxLogDebug("add coloured range %d", event.GetId());
    const auto found = m_bulkLookup.find(event.GetId());
    if (found == m_bulkLookup.end())
        return;
    ColoredAreaEdit& block = *found->second->areaEdit;
    // The new range starts with id -1, both bounds 0 and no colour name. The temporary ends with
    // this statement, so the array's own element is fetched for the store and for the row.
    m_desc->m_coloredAreas.Add(ColoredArea(-1, 0, 0, wxString()));
    ColoredArea& area = m_desc->m_coloredAreas.Last();
    m_gauge->GetDescManager()->ManageColoredArea(AddAreaOp, &area, static_cast<int>(m_desc->GetLong("id")));
    // The ranges are kept by pointer in the array, so the other rows still point at theirs.
    AddColoredArea(block.m_page, block.m_grid, &m_desc->m_coloredAreas.Last(), found->second->entry);
    block.m_page->Layout();
    // Lets the dialog grow to hold the added row.
    Fit();
}

// Takes a range out of the grid, both maps, the store, the descriptor and the row list. The order
// matters: whatever still needs the row or its range comes before the step that frees it.
void QuorGaugeDescDialog::OnDelCaItem(wxCommandEvent& event)
{
    auto* button = static_cast<wxWindow*>(event.GetEventObject());
    const int id =
        static_cast<int>(reinterpret_cast<intptr_t>(static_cast<wxButton*>(button)->GetClientData()));
    const auto found = m_bulkLookup.find(id);
    if (found == m_bulkLookup.end())
        return;
    DescItemDesc* row = found->second;
    ColoredAreaEdit& edit = *row->areaEdit;
    wxGridBagSizer* grid = edit.m_grid;
    wxGBSizerItem* item = grid->FindItem(edit.m_box);
    // Read before the box leaves the grid, because its label and the rows below are found from it.
    // It is -1 when the box is not in the grid, and the grid is then left as it is.
    const int at = item ? item->GetPos().GetRow() : -1;
    // The clicked "X" is among these windows and still inside its own click: they go once the event
    // is over.
    std::vector<wxWindow*> doomed;
    for (wxSizerItem* child : edit.m_box->GetChildren())
        if (wxWindow* window = child->GetWindow())
        {
            window->Hide();
            doomed.push_back(window);
        }
    if (at >= 0)
    {
        if (wxGBSizerItem* label = grid->FindItemAtPosition(wxGBPosition(at, 0)))
        {
            wxWindow* window = label->GetWindow();
            grid->Detach(window);
            window->Hide();
            doomed.push_back(window);
        }
        // Also destroys the box sizer, so edit.m_box must not be used from here on. The windows in
        // it belong to the page and live until the delayed Destroy.
        grid->Remove(edit.m_box);
        // Rows below move up, in order, so that no two items meet on one cell.
        const int rows = NextRow(grid);
        // With the range on row 2 removed, row 3 goes to 2, then 4 to 3. Going downwards means the
        // target cells have just been emptied. If the last row was removed, the loop does nothing.
        for (int r = at + 1; r < rows; ++r)
            for (int c = 0; c < 2; ++c)
                if (wxGBSizerItem* below = grid->FindItemAtPosition(wxGBPosition(r, c)))
                    below->SetPos(wxGBPosition(r - 1, c));
    }
    grid->Layout();
    // The list is captured by value, since the local vector is gone when this runs.
    CallAfter([doomed] {
        for (wxWindow* window : doomed)
            window->Destroy();
    });
    m_bulkLookup.erase(found);
    // The apply map holds the row under several ids: both bounds, the colour and the refresh id.
    // All must go before the row is freed, or they would point to freed memory.
    for (auto it = m_applyLookup.begin(); it != m_applyLookup.end();)
        it = it->second == row ? m_applyLookup.erase(it) : std::next(it);
    if (edit.m_area)
    {
        // Called while the range still exists, because it is handed over by pointer; RemoveAt
        // frees it just below.
        m_gauge->GetDescManager()->ManageColoredArea(DeleteAreaOp, edit.m_area,
                                                     static_cast<int>(m_desc->GetLong("id")));
        for (size_t i = 0; i < m_desc->m_coloredAreas.GetCount(); ++i)
            if (&m_desc->m_coloredAreas[i] == edit.m_area)
            {
                // Frees only this range; the others stay where the other rows point.
                m_desc->m_coloredAreas.RemoveAt(i);
                break;
            }
        edit.m_area = nullptr;
    }
    // Frees the row, and with it edit, so this comes after their last use.
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        if (it->get() == row)
        {
            m_rows.erase(it);
            break;
        }
    RefreshParent();
}

void QuorGaugeDescDialog::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_OK:
        // The redraw is put off here because RefreshParent follows once the descriptor has been
        // saved.
        UpdateModell(false);
        m_gauge->GetDescManager()->SaveGaugeDescriptor(m_desc);
        RefreshParent();
        CloseEditor(OkCode);
        break;
    case ID_CANCEL:
        ResetGauge();
        CloseEditor(CancelCode);
        break;
    case ID_RESET:
        ResetGauge();
        break;
    case ID_SAVE_AS: {
        UpdateModell(true);
        wxString name = m_desc->GetName();
        wxString type;
        // The type is compared with the literal text "null"; only then is the user asked to choose
        // one.
        const bool typeIsNull = m_desc->GetType() == "null";
        bool ok = false;
        if (s_askName)
            ok = s_askName(this, name, typeIsNull, m_gauge->GetDescManager(), type);
        else
        {
            NameDialog dialog(this, name, typeIsNull, m_gauge->GetDescManager());
            ok = dialog.ShowModal() == wxID_OK;
            name = dialog.GetStr();
            type = dialog.GetType();
        }
        // A name the store refuses (it says why) leaves the editor open with the edits, so the user can
        // choose another name instead of losing them.
        if (ok && SaveGaugeDesc(name, type))
            CloseEditor(OkCode);
        break;
    }
    default:
        event.Skip();
    }
}

// Undoes the edits as the Cancel button does, whether the dialog is modal or not.
void QuorGaugeDescDialog::OnClose(wxCloseEvent& event)
{
    ResetGauge();
    CloseEditor(CancelCode);
}

// The type list is added only when the descriptor has no type and a store can supply the choices.
NameDialog::NameDialog(wxWindow* parent, const wxString& name, bool typeIsNull, GaugeDescManager* store)
    : wxDialog(parent, wxID_ANY, "Name:", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    m_name = new wxTextCtrl(this, wxID_ANY, name);
    box->Add(m_name, 0, wxALL | wxEXPAND, 5);
    if (typeIsNull && store)
    {
        wxArrayString types;
        store->GetTypeList(types);
        m_type = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, types,
                                wxCB_READONLY | wxCB_SORT);
        // Selects the first type, so that pressing Ok at once still gives one. An empty list has
        // nothing to select.
        if (!types.IsEmpty())
            m_type->SetSelection(0);
        box->Add(10, 10);
        box->Add(new wxStaticText(this, wxID_ANY, "The descriptor type is null!\nPlease select a type:"), 0,
                 wxLEFT | wxRIGHT, 5);
        box->Add(m_type, 0, wxALL | wxEXPAND, 5);
    }
    box->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 5);
    SetSizerAndFit(box);
}

wxString NameDialog::GetStr() const
{
    return m_name->GetValue();
}

// Empty when no type was asked for, which SaveGaugeDesc takes as keeping the present type.
wxString NameDialog::GetType() const
{
    return m_type ? m_type->GetValue() : wxString();
}

// Installs the function that opens this editor for a gauge. Run it before an editor is asked for.
void RegisterGaugeDescEditor()
{
    QuorWidgetBaseEditor::SetOpener([](QuorWidgetBase* gauge, QUORGaugeDesc* desc) {
        // A widget without a descriptor of its own (the log graph) and none given: nothing to edit.
        if (!desc && !gauge->GetCurrentDesc())
        {
            Logger::log(LOG_WARNING, "No gauge descriptor to edit");
            return;
        }
        // Not deleted here: the dialog is shown modeless and destroys itself in CloseEditor.
        auto* dialog = new QuorGaugeDescDialog(gauge, desc);
        dialog->Show();
    });
}
