/*
 * Edits one theme of the store through rows generated from the store's list of theme properties.
 * Field edits arrive as change events that only enable buttons; Apply writes the texts into the
 * store's theme object and repaints the graph, and Save applies what is pending and then writes to
 * the database. A backup copy, taken on opening and again after each successful save, is what
 * Restore returns to. Observers on the store close the window when its theme goes away. Window
 * layout and the two window flags are loaded on opening and written back by the destructor.
 */
#include "descriptors/ui/MVG_ThemeEditor.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "config/ConfigHashHelper.h"
#include "config/ConfigHelper2.h"
#include "config/GuiSettings.h"
#include "controls/ColorSetupPanel.h"
#include "controls/ControlNullEx.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/MVG_DescEditor.h"
#include "descriptors/ui/MVG_ProfilesEditor.h"
#include "widgets/GaugeProperties.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>
#include <wx/wxsqlite3.h>

// Used for the first title and again after a rename, so both read alike.
const char* const MVG_ThemeEditor::kTitlePrefix = "Multi Graph theme editor for profile: ";

namespace {

// Names the frame and is also the configuration key for its layout and flags. After a change of
// this text, values saved under the old key are no longer found.
const char* const kThemeClass = "MVG_ThemeEditor";

// The menu handler is bound to the whole range from the first to the last of these ids. A new
// command must lie within 6305 to 6308 or the range in InitEditor must grow with it.
enum
{
    ID_THEME_CLOSE = 6305,
    ID_THEME_FLOAT = 6306,
    ID_THEME_ON_TOP = 6307,
    ID_THEME_RENAME = 6308,
};

// A flag that is absent or null counts as off.
bool ThemeState(const wxVariantHash& states, const char* key)
{
    const auto it = states.find(key);
    return it != states.end() && !it->second.IsNull() && it->second.GetBool();
}

} // namespace

MVG_ThemeEditor::MVG_ThemeEditor(wxWindow* parent, GaugeDescManager* manager, int profileId,
                                 MultiGraphDescManager* profiles)
    : m_mgManager(profiles ? profiles : (manager ? manager->m_multiGraphDescs : nullptr)),
      m_profileId(profileId)
{
    // The defaults go in before the configuration is read, so both keys exist even without a
    // configuration.
    m_states["floatonparent"] = true;
    m_states["stayontop"] = false;
    if (ConfigBase* config = ConfigHelper2::getConfig(1))
        ConfigHashHelper::GetValues(kThemeClass, m_states, config);
    long style = wxDEFAULT_FRAME_STYLE;
    // wxWidgets requires a parent for a floating frame, so the flag is passed over without one.
    if (ThemeState(m_states, "floatonparent") && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    if (ThemeState(m_states, "stayontop"))
        style |= wxSTAY_ON_TOP;
    // The frame is created in a second step because its style depends on the flags just loaded,
    // which a base-class initializer could not know yet.
    Create(parent, wxID_ANY,
           kTitlePrefix + m_mgManager->GetMultiGraphThemeProfileTitle(static_cast<unsigned>(profileId)),
           wxDefaultPosition, wxDefaultSize, style, kThemeClass);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The restore point is copied before the fields exist, so no edit made here can get into it.
    m_backup = std::make_unique<MultiGraphTheme>(Theme());
    InitEditor();
    setProgramIcon(this);
    // Loaded after InitEditor, which sets sizes of its own and would otherwise override the saved
    // layout.
    if (ConfigBase* config = ConfigHelper2::getConfig(1))
        ConfigMgrFrameLayout(config, kThemeClass).loadTo(this, wxRect(-1, -1, -1, -1));
    const wxSize size = GetSize();
    // Raises a small saved size to at least 200 by 400: 150 by 600 becomes 200 by 600.
    SetSize(std::max(size.x, 200), std::max(size.y, 400));
    // A reload takes the theme objects away: the editor closes.
    m_dropObserver = m_mgManager->AddDropObserver([this](unsigned descId) {
        if (descId != 0 || m_dropped)
            return;
        // The flag makes any further notification return early, so Destroy is queued once.
        // Destroying waits for CallAfter because the destructor removes both observers, which
        // should not happen while the store is still calling one of them.
        m_dropped = true;
        Hide();
        CallAfter([this] { Destroy(); });
    });
    // Its theme deleted, the editor closes too: it would otherwise edit the first theme in its stead.
    m_themeDropObserver = m_mgManager->AddThemeDropObserver([this](unsigned themeId) {
        // Notifications about other themes are ignored. The flag is shared with the observer
        // above, so whichever fires first closes the window.
        if (themeId != static_cast<unsigned>(m_profileId) || m_dropped)
            return;
        m_dropped = true;
        Hide();
        CallAfter([this] { Destroy(); });
    });
    Show();
}

// The layout is saved first, while the window still has its position and size. Both observers
// capture this object and must be removed before it is gone, so the store has to outlive the
// editor.
MVG_ThemeEditor::~MVG_ThemeEditor()
{
    if (ConfigBase* config = ConfigHelper2::getConfig(1))
    {
        ConfigMgrFrameLayout(config, kThemeClass).saveFrom(this);
        ConfigHashHelper::SaveValues(kThemeClass, m_states, config);
    }
    m_mgManager->RemoveDropObserver(m_dropObserver);
    m_mgManager->RemoveThemeDropObserver(m_themeDropObserver);
}

// Fetches the object anew by id on each call instead of keeping a pointer, so callers work on what
// the store holds at that moment.
MultiGraphTheme& MVG_ThemeEditor::Theme()
{
    return *m_mgManager->GetMultiGraphTheme(static_cast<unsigned>(m_profileId));
}

void MVG_ThemeEditor::InitEditor()
{
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(ID_THEME_CLOSE, "&Close editor");
    bar->Append(file, "&File");
    auto* settings = new wxMenu;
    settings->AppendCheckItem(ID_THEME_FLOAT, "Float on parent");
    settings->AppendCheckItem(ID_THEME_ON_TOP, "Stay on top");
    bar->Append(settings, "&Settings");
    auto* profile = new wxMenu;
    profile->Append(ID_THEME_RENAME, "Set the current profile title");
    bar->Append(profile, "&Profile");
    SetMenuBar(bar);
    bar->Check(ID_THEME_FLOAT, ThemeState(m_states, "floatonparent"));
    bar->Check(ID_THEME_ON_TOP, ThemeState(m_states, "stayontop"));
    // One handler serves the whole id range. The float flag is only remembered and takes effect
    // when the next editor is opened, while "Stay on top" also changes this window's style at
    // once.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            switch (event.GetId())
            {
            case ID_THEME_CLOSE:
                Close();
                break;
            case ID_THEME_FLOAT:
                m_states["floatonparent"] = event.IsChecked();
                break;
            case ID_THEME_ON_TOP:
                m_states["stayontop"] = event.IsChecked();
                SetWindowStyleFlag(event.IsChecked() ? GetWindowStyleFlag() | wxSTAY_ON_TOP
                                                     : GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
                break;
            case ID_THEME_RENAME:
                Rename();
                break;
            }
        },
        ID_THEME_CLOSE, ID_THEME_RENAME);

    auto* scrolled = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* grid = new wxGridBagSizer(0, 0);
    const MultiGraphTheme& theme = Theme();
    int row = 0;
    // Each property makes one row and one entry in m_lines, in the same order, so a row number is
    // also an index into m_lines.
    for (const MultiGraphThemeProperty& property : m_mgManager->m_themeProperties)
    {
        auto* label = new wxStaticText(scrolled, wxID_ANY, property.m_title);
        wxFont bold = label->GetFont();
        bold.SetWeight(wxFONTWEIGHT_BOLD);
        label->SetFont(bold);
        grid->Add(label, wxGBPosition(row, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        ThemeLine line{property};
        if (MultiGraphTheme::IsColorName(property.m_name))
        {
            auto* colour = new ColorSetupPanel(scrolled, theme.MakeString(property.m_name), wxC2S_CSS_SYNTAX);
            colour->UseChooser(DescEditorPrompter::ColourChooser());
            colour->GetTextCtrl()->SetMinSize(wxSize(132, -1));
            colour->SetName(property.m_name);
            // Apply reads the value from the text control and asks the field about null and change
            // state. For a colour these are the inner text box and the whole panel; for a number
            // one control plays both parts.
            line.text = colour->GetTextCtrl();
            line.field = colour;
            line.colour = colour;
        }
        else
        {
            auto* text = new wxTextCtrlNullEx(scrolled, wxID_ANY, theme.MakeString(property.m_name), "NULL",
                                              wxDefaultPosition, wxSize(160, -1), 0,
                                              wxTextValidator(wxFILTER_NUMERIC));
            text->SetName(property.m_name);
            line.text = text;
            line.field = text;
        }
        // A colour row adds the whole panel, not just its text box. The cast gives both branches a
        // common pointer type.
        grid->Add(line.colour ? static_cast<wxWindow*>(line.colour) : line.text, wxGBPosition(row, 1),
                  wxDefaultSpan, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 2);
        m_lines.push_back(line);
        ++row;
    }
    // Without any property there is no second column that could grow.
    if (row > 0)
        grid->AddGrowableCol(1);
    // The sizer must be set before FitInside, which takes the scrollable area from it.
    scrolled->SetSizer(grid);
    scrolled->SetScrollRate(10, 10);
    scrolled->FitInside();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Returns the button so that those switched on and off later can be kept; "Save As" and "Close
    // Editor" stay enabled and need no member.
    auto button = [this, buttons](const wxString& label, std::function<void()> action) {
        auto* b = new wxButton(this, wxID_ANY, label);
        b->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
        buttons->Add(b, 0, wxALL, 5);
        return b;
    };
    m_applyButton = button("Apply", [this] { Apply(); });
    m_saveButton = button("Save", [this] { Save(); });
    button("Save As", [this] { SaveAs(); });
    m_restoreButton = button("Restore", [this] { RestoreTheme(); });
    button("Close Editor", [this] { Close(); });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(scrolled, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(sizer);
    // The scrolled area does not ask for the width of its content, so the width comes from the
    // grid: 310 for the grid gives 340. Height is free because the rows scroll.
    const wxSize fitted(grid->CalcMin().x + 30, -1);
    sizer->SetSizeHints(this);
    SetSize(std::max(fitted.x, GetSize().x), wxGetDisplaySize().y / 2);
    SetMinSize(wxSize(GetSize().x, 100));
    m_restoreButton->Disable();
    m_applyButton->Disable();
    // The theme may already carry applied but unsaved changes from an earlier editor; then saving
    // is possible at once.
    m_saveButton->Enable(theme.m_changed);
    // Bound last, since ProcessChange uses the buttons and must not undo their starting state
    // while the fields are being built.
    Bind(EditorValueChangedEvent, [this](wxCommandEvent& event) { ProcessChange(event.GetInt()); });
}

// The type is a bit mask: 2 enables Restore, 1 enables Apply and 3 enables both, while Save is
// enabled for any value. Once the theme is dropped, late events are ignored.
void MVG_ThemeEditor::ProcessChange(int type)
{
    if (m_dropped)
        return;
    Logger::logf(LOG_MESSAGE, "MVG_ThemeEditor::ProcessChange type=%i", type);
    if (type & 2)
        m_restoreButton->Enable();
    if (type & 1)
        m_applyButton->Enable();
    m_saveButton->Enable();
}

// Copies every row into the store's theme, not only the modified ones, and clears the change
// marks, also on rows that are skipped for being empty.
void MVG_ThemeEditor::Apply()
{
    MultiGraphTheme& theme = Theme();
    for (ThemeLine& line : m_lines)
    {
        // A row showing its null text was emptied: the theme keeps its value.
        if (!line.field->IsNull())
            theme.SetByString(line.property.m_name, line.text->GetValue());
        line.field->ResetChange(true);
    }
    // The mark stays with the theme object, so an editor opened later still offers Save.
    theme.m_changed = true;
    m_applyButton->Disable();
    m_restoreButton->Enable();
    // The graph is held by a reference that may be empty; then there is nothing to repaint.
    if (MultiValueGraph* graph = m_multiGraph.get())
        graph->RedrawWidget();
}

bool MVG_ThemeEditor::Save()
{
    // An enabled Apply button is the sign of pending edits, so they are taken over before writing.
    if (m_applyButton->IsEnabled())
        Apply();
    bool saved = false;
    try
    {
        saved = m_mgManager->SaveMultiGraphTheme(static_cast<unsigned>(m_profileId));
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The theme was not saved:\n" + e.GetMessage());
        return false;
    }
    // False means that no database took the theme. As after an exception, the method leaves before
    // the buttons and the backup change, so the user can try again.
    if (!saved)
    {
        DescEditorPrompter::Error(this, "The theme is in no open theme database: nothing was saved.");
        return false;
    }
    m_saveButton->Disable();
    m_restoreButton->Disable();
    // The saved state becomes the new restore point. If a value was 2 on opening, was saved as 3
    // and is then applied as 4, Restore brings back 3.
    m_backup = std::make_unique<MultiGraphTheme>(Theme());
    return true;
}

// Stores the theme as last applied under a new title; texts still pending in the fields are not
// applied first. The editor stays on its own profile. Cancelling or an empty title ends it without
// a write.
void MVG_ThemeEditor::SaveAs()
{
    wxString title;
    if (!DescEditorPrompter::Get().EnterText(this, "Save as theme to new profile", "Profile title:", title) ||
        title.empty())
        return;
    try
    {
        m_mgManager->SaveAsMultiGraphTheme(static_cast<unsigned>(m_profileId), title);
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The theme was not saved:\n" + e.GetMessage());
    }
}

// The prompter runs the dialog and calls back into the store with the new title. An empty result
// means no rename took place, so title and list stay as they are.
void MVG_ThemeEditor::Rename()
{
    const unsigned id = static_cast<unsigned>(m_profileId);
    const wxString title = DescEditorPrompter::RenameProfile(
        this, m_mgManager->GetMultiGraphThemeProfileTitle(id),
        [this, id](const wxString& t) { return m_mgManager->SetMultiGraphThemeProfileTitle(id, t); });
    if (title.empty())
        return;
    SetTitle(kTitlePrefix + title);
    // The parent is not necessarily the profiles window, hence the cast. Its list is read again
    // with -1, which keeps its selection by id.
    if (auto* profiles = dynamic_cast<MVG_ProfilesEditor*>(GetParent()))
        profiles->RefreshThemeList(-1);
}

void MVG_ThemeEditor::RestoreTheme()
{
    // The store's own object takes the restore point's values: the graph keeps drawing from it.
    m_mgManager->SetMultiGraphTheme(*m_backup, static_cast<unsigned>(m_profileId));
    if (MultiValueGraph* graph = m_multiGraph.get())
        graph->RedrawWidget();
    m_restoreButton->Disable();
    // Read after the store has taken the backup, so the fields show the restored values. Clearing
    // the marks then makes the rows count as unmodified. The backup itself is kept and can be
    // restored again.
    const MultiGraphTheme& theme = Theme();
    for (ThemeLine& line : m_lines)
    {
        line.field->ChangeValueEx(theme.MakeString(line.property.m_name), false);
        line.field->ResetChange(true);
    }
}

// A row beyond the list or one holding a number has no colour chooser and is ignored.
void MVG_ThemeEditor::ChooseColour(size_t row)
{
    // A user edit: the field turns modified and reports the change.
    if (row < m_lines.size() && m_lines[row].colour)
        m_lines[row].colour->Choose();
}
