#include "projects/ui/Unidlg2Test.h"

#include "common/Logger.h"
#include "common/ui/Helper.h"
#include "common/ui/ModalQueue.h"
#include "projects/Project.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {
Unidlg2Test::FileChooser& fileChooser()
{
    static Unidlg2Test::FileChooser chooser;
    return chooser;
}
// One past the last row in use; 0 for an empty grid.
int nextFreeRow(wxGridBagSizer* grid)
{
    int next = 0;
    for (wxSizerItem* child : grid->GetChildren())
    {
        auto* item = static_cast<wxGBSizerItem*>(child);
        int rows = 0, columns = 0;
        item->GetSpan(rows, columns);
        next = std::max(next, item->GetPos().GetRow() + rows);
    }
    return next;
}

// The theme's picture, or a plain square of the colour where the theme has none.
wxBitmap artBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size, const wxColour& colour)
{
    wxBitmap bitmap = wxArtProvider::GetBitmap(id, client, size);
    if (bitmap.IsOk())
        return bitmap;
    const wxSize made = size == wxDefaultSize ? wxSize(16, 16) : size;
    wxImage image(made);
    image.SetRGB(wxRect(made), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}
} // namespace

void Unidlg2Test::SetFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

wxString Unidlg2Test::k7FileDialog(const wxString& title, const wxString& folder, const wxString& filter,
                                   bool multiple)
{
    if (fileChooser())
        return fileChooser()(title, folder, filter);
    wxFileDialog dialog(ModalQueue::OwnerFor(nullptr), title, folder, wxString(), filter,
                        wxFD_OPEN | wxFD_CHANGE_DIR | (multiple ? wxFD_MULTIPLE : 0));
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

Unidlg2Test::Unidlg2Test(wxWindow* parent, wxWindowID id)
    : wxDialog(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    m_bmpError = artBitmap(wxART_ERROR, wxART_MENU, wxSize(14, 17), wxColour(200, 0, 0));
    m_bmpTick = artBitmap(wxART_TICK_MARK, wxART_MENU, wxSize(14, 17), wxColour(0, 140, 0));
    m_bmpDelete = artBitmap(wxART_DEL_BOOKMARK, wxART_FRAME_ICON, wxDefaultSize, wxColour(160, 0, 0));
    m_bmpAdd = artBitmap(wxART_ADD_BOOKMARK, wxART_FRAME_ICON, wxDefaultSize, wxColour(0, 110, 0));
    m_frame = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    SetSizer(m_frame);
    addDialogButtons();
}

Unidlg2Test::~Unidlg2Test() = default;

void Unidlg2Test::addDialogButtons()
{
    m_frame->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(10, -1), wxLI_HORIZONTAL,
                                  "ID_STATICLINE1"),
                 0, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_saveButton = new wxButton(this, 0, "Save prj");
    m_okButton = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    for (wxButton* button : {m_saveButton, m_okButton, cancel})
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    m_frame->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
    m_saveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
    Fit();
}

void Unidlg2Test::setDialogType(const wxString& kind)
{
    struct Kind
    {
        const char* name;
        std::vector<const char*> types;
        std::vector<std::pair<const char*, const char*>> boxes;
    };
    static const Kind kinds[] = {
        {"config",
         {"base", "header", "config"},
         {{"base", "Base"}, {"header", "Base"}, {"config", "Config Files"}}},
        {"config_upload",
         {"base", "header", "config_download", "config"},
         {{"base", "Base"}, {"header", "Base"}, {"config", "Config Files"}}},
        {"config_download",
         {"base", "config_download"},
         {{"base", "Base"}, {"config_download", "Config Files"}}},
        {"firmware",
         {"base", "firmware", "firmware_patch"},
         {{"base", "Base"}, {"firmware", "Base"}, {"firmware_patch", "Patch Files"}}},
    };
    for (const Kind& k : kinds)
    {
        if (kind != k.name)
            continue;
        for (const char* type : k.types)
            m_types.Add(type);
        for (const auto& [type, box] : k.boxes)
        {
            m_typeBoxes[type] = box;
            if (!m_boxGrids.count(box))
                addBox(box);
        }
    }
}

void Unidlg2Test::setButtonOK(const wxString& label)
{
    m_okButton->SetLabel(label);
}

void Unidlg2Test::addBox(const wxString& name)
{
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, name);
    auto* grid = new wxGridBagSizer(0, 0);
    box->Add(grid, 1, wxEXPAND | wxALL, 1);
    // Boxes stay above the separator and the buttons, in the order they were added.
    m_frame->Insert(m_boxCount, box, 0, wxEXPAND | wxALL, 1);
    m_boxGrids[name] = grid;
    m_currBoxName = name;
    m_currGrid = grid;
    ++m_boxCount;
    Logger::log(LOG_MESSAGE, "Unidlg2Test::addBox " + name);
}

wxGridBagSizer* Unidlg2Test::boxGrid(const wxString& box) const
{
    const auto found = m_boxGrids.find(box);
    return found == m_boxGrids.end() ? nullptr : found->second;
}

std::vector<wxString> Unidlg2Test::rowNames(const wxString& box) const
{
    std::vector<wxString> names;
    const auto found = m_rows.find(box);
    if (found != m_rows.end())
        for (const Row& row : found->second)
            names.push_back(row.name);
    return names;
}

void Unidlg2Test::addNewLine()
{
    const int r = nextFreeRow(m_currGrid);
    m_currGrid->Add(new wxStaticText(this, wxID_ANY, "Add New Line: "), wxGBPosition(r, 1), wxDefaultSpan,
                    wxALIGN_CENTER | wxALL, 3);
    const wxString choices[] = {"Config", "Tables", "Trigger", "IAC", "Ignition", "etc"};
    m_addCombo = new wxComboBox(this, wxID_ANY, "Config", wxDefaultPosition, wxDefaultSize, WXSIZEOF(choices),
                                choices, wxCB_DROPDOWN, wxDefaultValidator, "ADD_LINE_COMBO");
    m_currGrid->Add(m_addCombo, wxGBPosition(r, 2), wxDefaultSpan, wxALIGN_CENTER | wxALL, 3);
    m_addButton = new wxBitmapButton(this, wxID_ANY, m_bmpAdd, wxDefaultPosition, wxDefaultSize,
                                     wxBU_AUTODRAW, wxDefaultValidator, "ID_BITMAPBUTTON1");
    m_addButton->SetToolTip("Add Config Line");
    m_addButton->SetDefault();
    m_currGrid->Add(m_addButton, wxGBPosition(r, 3), wxDefaultSpan, wxALIGN_CENTER | wxALL, 3);
    m_addButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddLine(); });
    m_hasAddLine = true;
    m_rows[m_currBoxName].push_back({"addNewLine BUTTON", nullptr});
}

void Unidlg2Test::addCaption()
{
    const int r = nextFreeRow(m_currGrid);
    int column = 1;
    for (const char* caption :
         {"Delete Line", "Config Name", "Config File", "Valid", "Upload", "File select"})
    {
        auto* text = new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0, caption);
        text->SetFont(text->GetFont().Bold());
        m_currGrid->Add(text, wxGBPosition(r, column++), wxDefaultSpan, wxALIGN_CENTER);
    }
    m_rows[m_currBoxName].push_back({"CAPTION", nullptr});
}

void Unidlg2Test::addStaticLine(wxGridBagSizer* grid, int orientation, int length,
                                const wxGBPosition& position)
{
    auto* box = new wxBoxSizer(orientation);
    box->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(2, 2),
                              orientation == wxVERTICAL ? wxLI_VERTICAL : wxLI_HORIZONTAL),
             1, wxEXPAND);
    const int cells = std::max(1, length);
    const wxGBSpan span = orientation == wxVERTICAL ? wxGBSpan(cells, 1) : wxGBSpan(1, cells);
    if (!grid->Add(box, position, span, wxEXPAND | wxALL, 3))
        Logger::log(LOG_MESSAGE, wxString::Format("Unidlg2Test::addStaticLine: cell %d,%d is taken",
                                                  position.GetRow(), position.GetCol()));
}

void Unidlg2Test::addStaticCaption(wxGridBagSizer* grid, const wxString& group, int row)
{
    auto* left = new wxBoxSizer(wxHORIZONTAL);
    left->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(2, 2)), 1, wxALIGN_CENTER_VERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, " / " + group + " \\ "), 0,
              wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
    left->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(2, 2)), 1, wxALIGN_CENTER_VERTICAL);
    grid->Add(left, wxGBPosition(row, 1), wxGBSpan(1, 2), wxEXPAND | wxTOP | wxBOTTOM | wxLEFT, 3);
    auto* right = new wxBoxSizer(wxHORIZONTAL);
    right->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(2, 2)), 1, wxALIGN_CENTER_VERTICAL);
    grid->Add(right, wxGBPosition(row, 3), wxGBSpan(1, 4), wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 3);
}

void Unidlg2Test::closeGroup(wxGridBagSizer* grid, int row)
{
    // A group's brackets stay in the box it was opened in.
    if (m_groupGrid && m_groupGrid != grid)
    {
        grid = m_groupGrid;
        row = nextFreeRow(grid);
    }
    addStaticLine(grid, wxVERTICAL, row - m_groupStartRow, wxGBPosition(m_groupStartRow, 0));
    addStaticLine(grid, wxVERTICAL, row - m_groupStartRow, wxGBPosition(m_groupStartRow, kLastColumn));
    addStaticLine(grid, wxHORIZONTAL, 6, wxGBPosition(row, 1));
    m_groupOpen = false;
}

void Unidlg2Test::loadProject(FirmwareConfigItemArray items)
{
    m_items = items;
    bool configLines = false;
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        FirmwareConfigItem* item = m_items[i];
        if (!item || item->m_editState == FirmwareConfigItem::EDIT_DELETED)
            continue;
        if (item->m_name == "Base")
            m_defaultParent = item;
        const auto box = m_typeBoxes.find(item->m_type);
        if (box == m_typeBoxes.end())
            continue;
        m_currBoxName = box->second;
        m_currGrid = m_boxGrids[box->second];
        if (item->m_type == "config" && !configLines)
        {
            addNewLine();
            addCaption();
            configLines = true;
        }
        item->m_isLast = i + 1 == m_items.size();
        addLine(item, box->second);
    }
    const auto configBox = m_typeBoxes.find("config");
    if (!configLines && configBox != m_typeBoxes.end())
    {
        // An empty configuration box still offers adding.
        m_currBoxName = configBox->second;
        m_currGrid = m_boxGrids[configBox->second];
        addNewLine();
        addCaption();
    }
    // Lines added by the user go to the configuration box whatever the project's order.
    if (configBox != m_typeBoxes.end())
    {
        m_currBoxName = configBox->second;
        m_currGrid = m_boxGrids[configBox->second];
    }
    refreshAllBitmap();
    Fit();
}

void Unidlg2Test::addLine(FirmwareConfigItem* item, const wxString& box)
{
    m_currBoxName = box;
    m_currGrid = m_boxGrids[box];
    wxGridBagSizer* grid = m_currGrid;
    auto line = std::make_unique<Line>();
    Line* l = line.get();
    l->item = item;
    l->box = box;
    m_rows[box].push_back({item->m_name, l});

    int r = nextFreeRow(grid);
    const wxString group = item->m_group;
    const bool changed = group != m_lastGroup;
    bool newRadioGroup = false;
    if (!group.empty() && changed)
    {
        if (m_groupOpen)
        {
            const bool here = !m_groupGrid || m_groupGrid == grid;
            closeGroup(grid, r);
            if (here)
                ++r;
        }
        addStaticCaption(grid, group, r);
        ++r;
        m_groupStartRow = r;
        m_groupGrid = grid;
        newRadioGroup = true;
    }
    else if (group.empty() && changed && m_groupOpen)
    {
        const bool here = !m_groupGrid || m_groupGrid == grid;
        closeGroup(grid, r);
        if (here)
            ++r;
    }

    const auto place = [&](wxWindow* window, int column, int flags) {
        grid->Add(window, wxGBPosition(r, column), wxDefaultSpan, flags | wxALL, 3);
    };
    if (!item->m_mandatory && m_hasAddLine)
    {
        // Not the dialog's default button: Enter in a path field would delete the last line.
        l->remove = new wxBitmapButton(this, wxID_ANY, m_bmpDelete, wxDefaultPosition, wxDefaultSize,
                                       wxBU_AUTODRAW, wxDefaultValidator, "ID_BITMAPBUTTON1");
        l->remove->SetToolTip("Delete Line");
        l->remove->Bind(wxEVT_BUTTON, [this, l](wxCommandEvent&) { OnDelete(l); });
        place(l->remove, 1, wxALIGN_CENTER_VERTICAL);
    }
    l->label =
        new wxStaticText(this, wxID_ANY, item->m_name, wxDefaultPosition, wxDefaultSize, 0, item->m_name);
    l->label->SetFont(l->label->GetFont().Bold());
    place(l->label, 2, wxALIGN_CENTER);
    // As wide as the layout asks; the height is the toolkit's own, which a text needs on GTK.
    l->text = new wxTextCtrl(this, wxID_ANY, item->m_value, wxDefaultPosition, wxSize(300, -1), 0,
                             wxDefaultValidator, item->m_name + "_ctrl");
    l->text->Enable(item->m_active);
    place(l->text, 3, wxEXPAND);
    if (item->m_type != "config_download")
    {
        l->mark = new wxStaticBitmap(this, wxID_ANY, item->m_validate ? m_bmpError : m_bmpTick,
                                     wxDefaultPosition, wxSize(14, 17), 0, item->m_name + "_bmap");
        place(l->mark, 4, wxALIGN_CENTER);
        if (!item->m_mandatory)
        {
            if (!group.empty())
            {
                auto* radio = new wxRadioButton(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                                newRadioGroup ? wxRB_GROUP : 0, wxDefaultValidator,
                                                item->m_name + "_chkbox");
                radio->SetValue(item->m_active);
                // The line active at opening is the one another pick of its group deactivates.
                if (item->m_active)
                    m_lastRadio[group] = l;
                radio->Bind(wxEVT_RADIOBUTTON, [this, l](wxCommandEvent&) { OnChoice(l); });
                l->choice = radio;
            }
            else
            {
                auto* check = new wxCheckBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                             wxDefaultValidator, item->m_name + "_chkbox");
                check->SetValue(item->m_active);
                check->Bind(wxEVT_CHECKBOX, [this, l](wxCommandEvent&) { OnChoice(l); });
                l->choice = check;
            }
            place(l->choice, 5, wxALIGN_CENTER);
        }
    }
    l->browse = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT,
                             wxDefaultValidator, item->m_name + "_button");
    place(l->browse, 6, wxALIGN_CENTER);

    m_groupOpen = !group.empty();
    if (m_groupOpen && !m_groupGrid)
        m_groupGrid = grid;
    m_lastGroup = group;
    if (item->m_isLast && !group.empty())
        closeGroup(grid, r + 1);

    // Bound after the initial text: filling changes no item.
    l->text->Bind(wxEVT_TEXT, [this, l](wxCommandEvent&) { OnTextChange(l); });
    l->browse->Bind(wxEVT_BUTTON, [this, l](wxCommandEvent&) { OnBrowse(l); });
    m_lines.push_back(std::move(line));
    Fit();
    Layout();
}

bool Unidlg2Test::hasLineNamed(const wxString& box, const wxString& name) const
{
    for (const wxString& registered : rowNames(box))
        if (registered == name)
            return true;
    return false;
}

void Unidlg2Test::markChanged(FirmwareConfigItem* item)
{
    // A line added in this dialog stays new: the project saver adds only new lines.
    if (item->m_editState != FirmwareConfigItem::EDIT_ADDED)
        item->m_editState = FirmwareConfigItem::EDIT_CHANGED;
}

void Unidlg2Test::OnTextChange(Line* line)
{
    if (line->item->m_editState == FirmwareConfigItem::EDIT_DELETED)
        return;
    line->item->m_value = line->text->GetValue();
    markChanged(line->item);
    refreshAllBitmap();
}

void Unidlg2Test::OnChoice(Line* line)
{
    FirmwareConfigItem* item = line->item;
    if (auto* radio = dynamic_cast<wxRadioButton*>(line->choice))
    {
        if (!radio->GetValue())
            return;
        item->m_active = true;
        markChanged(item);
        line->text->Enable(true);
        const auto last = m_lastRadio.find(item->m_group);
        if (last != m_lastRadio.end() && last->second != line)
        {
            last->second->item->m_active = false;
            markChanged(last->second->item);
            last->second->text->Enable(false);
        }
        m_lastRadio[item->m_group] = line;
    }
    else if (auto* check = dynamic_cast<wxCheckBox*>(line->choice))
    {
        item->m_active = check->GetValue();
        markChanged(item);
        line->text->Enable(item->m_active);
    }
    refreshAllBitmap();
}

void Unidlg2Test::OnBrowse(Line* line)
{
    FirmwareConfigItem* item = line->item;
    wxString folder = item->getListDir();
    if (!item->m_isFile)
    {
        const wxString chosen =
            fileChooser() ? fileChooser()("Directory select:", folder, wxString())
                          : Helper::ChooseDirectory(this, "Directory select:", folder, folder, false);
        if (!chosen.empty())
            line->text->SetValue(
                wxFileName::DirName(chosen).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
        return;
    }
    wxString filter = "*.*";
    if (item->m_type == "firmware")
        filter = "Hex files (*.hex)|*.hex|All files (*.*)|*.*";
    else if (item->m_type == "firmware_patch")
    {
        const bool air = item->m_name == "Air patch file";
        filter = air ? "Air patch files (*.air)|*.air|All files (*.*)|*.*"
                     : "Coolant patch files (*.clt)|*.clt|All files (*.*)|*.*";
        const wxString sub = air ? "matfactor" : "coolantfactor";
        if (!folder.Contains(sub))
            folder += wxFileName::GetPathSeparator() + sub;
    }
    else if (item->m_type == "config")
        filter = "*.txt";
    const wxString chosen = k7FileDialog("File select:", folder, filter, false);
    // A cancelled choice changes nothing.
    if (chosen.empty())
        return;
    item->m_active = true;
    line->text->Enable(true);
    wxFileName path(chosen);
    const wxString base = item->getRelativeTo();
    if (!base.empty() && chosen.StartsWith(base))
        path.MakeRelativeTo(base);
    line->text->SetValue(path.GetFullPath());
    if (auto* check = dynamic_cast<wxCheckBox*>(line->choice))
        check->SetValue(true);
}

void Unidlg2Test::OnAddLine()
{
    const wxString name = m_addCombo ? m_addCombo->GetValue().Trim(true).Trim(false) : wxString();
    if (name.empty())
        return;
    if (hasLineNamed(m_currBoxName, name))
    {
        wxMessageBox("Config name: \"" + name + "\" already exist!\nPlease give/select unique name!\n",
                     "Add new line error!", wxOK | wxICON_ERROR | wxSTAY_ON_TOP, this);
        return;
    }
    auto item = std::make_unique<FirmwareConfigItem>();
    item->m_name = name;
    item->m_type = "config";
    item->m_active = item->m_validate = item->m_isFile = true;
    item->m_relativeTo = m_defaultParent;
    item->m_parentName = m_defaultParent ? m_defaultParent->m_name : wxString();
    item->m_editState = FirmwareConfigItem::EDIT_ADDED;
    m_items.Add(item.get());
    addLine(item.get(), m_currBoxName);
    m_addedItems.push_back(std::move(item));
}

void Unidlg2Test::OnDelete(Line* line)
{
    if (!line || line->item->m_editState == FirmwareConfigItem::EDIT_DELETED || !line->text)
        return;
    wxGridBagSizer* grid = boxGrid(line->box);
    auto& rows = m_rows[line->box];
    const auto row = std::find_if(rows.begin(), rows.end(), [line](const Row& r) { return r.line == line; });
    if (!grid || row == rows.end())
        return;
    const int at = grid->GetItemPosition(line->text).GetRow();
    rows.erase(row);
    deleteLine(line, at);
    line->item->m_editState = FirmwareConfigItem::EDIT_DELETED;
}

void Unidlg2Test::retire(wxWindow* window)
{
    // A line's own delete button is among the windows: they go once its click is handled.
    window->Hide();
    CallAfter([window] { window->Destroy(); });
}

void Unidlg2Test::DeleteStaticLine(wxGridBagSizer* grid, const wxGBPosition& position)
{
    wxGBSizerItem* item = grid->FindItemAtPosition(position);
    if (!item || !item->IsSizer())
        return;
    wxSizer* box = item->GetSizer();
    for (wxSizerItem* part : box->GetChildren())
        if (part->IsWindow())
            retire(part->GetWindow());
    grid->Remove(box);
}

std::pair<int, int> Unidlg2Test::GetGroupBorders(wxGridBagSizer* grid, int row, int column)
{
    int top = row;
    while (top > 0 && grid->FindItemAtPosition(wxGBPosition(top - 1, column)))
        --top;
    int bottom = row;
    while (grid->FindItemAtPosition(wxGBPosition(bottom + 1, column)))
        ++bottom;
    return {top, bottom};
}

void Unidlg2Test::deleteLine(Line* line, int row)
{
    wxGridBagSizer* grid = boxGrid(line->box);
    int firstRemoved = row;
    int removed = 1;
    for (int column = 0; column <= kLastColumn; ++column)
    {
        wxGBSizerItem* item = grid->FindItemAtPosition(wxGBPosition(row, column));
        if (!item)
        {
            Logger::log(LOG_MESSAGE, "Unidlg2Test::deleteLine: GetItem() = null");
            continue;
        }
        if (item->IsWindow())
        {
            wxWindow* window = item->GetWindow();
            grid->Detach(window);
            retire(window);
            continue;
        }
        // A group bracket: the group's only line takes its caption, bottom line and brackets along.
        const auto [top, bottom] = GetGroupBorders(grid, row, column);
        if (top == row && bottom == row)
        {
            if (column == 0)
            {
                DeleteStaticCaptionLine(grid, wxGBPosition(row - 1, 1));
                DeleteStaticCaptionLine(grid, wxGBPosition(row - 1, 3));
                DeleteStaticLine(grid, wxGBPosition(row + 1, 1));
                firstRemoved = row - 1;
                removed = 3;
            }
            DeleteStaticLine(grid, wxGBPosition(row, column));
            DeleteStaticLine(grid, wxGBPosition(row, kLastColumn));
        }
        else
        {
            int rows = 0, columns = 0;
            item->GetSpan(rows, columns);
            item->SetSpan(wxGBSpan(std::max(1, rows - 1), columns));
        }
    }
    line->remove = nullptr;
    line->label = nullptr;
    line->choice = nullptr;
    line->mark = nullptr;
    line->text = nullptr;
    line->browse = nullptr;

    // Close the gap: every item that starts below the removed rows moves up, top first.
    const int lastRemoved = firstRemoved + removed - 1;
    std::vector<wxGBSizerItem*> below;
    for (wxSizerItem* child : grid->GetChildren())
    {
        auto* item = static_cast<wxGBSizerItem*>(child);
        if (item->GetPos().GetRow() > lastRemoved)
            below.push_back(item);
    }
    std::sort(below.begin(), below.end(),
              [](wxGBSizerItem* a, wxGBSizerItem* b) { return a->GetPos().GetRow() < b->GetPos().GetRow(); });
    for (wxGBSizerItem* item : below)
    {
        const wxGBPosition at = item->GetPos();
        if (!item->SetPos(wxGBPosition(at.GetRow() - removed, at.GetCol())))
            Logger::log(LOG_MESSAGE,
                        wxString::Format("Unidlg2Test::deleteLine: cannot move row %d", at.GetRow()));
    }
    grid->Layout();
    Layout();
    Fit();
}

void Unidlg2Test::OnSave()
{
    if (!m_prjCfgSaver)
    {
        Logger::log(LOG_MESSAGE, "Unidlg2Test::OnButton idSaveProject m_prjCfgSaver = NULL !!!");
        return;
    }
    if (!m_prjCfgSaver->SaveConfig(m_items))
    {
        wxString why;
        if (auto* project = dynamic_cast<Project*>(m_prjCfgSaver))
            why = "\n" + wxJoin(project->saveProblems(), '\n', 0);
        wxMessageBox("The project could not be saved completely." + why, "Error", wxOK | wxICON_ERROR, this);
    }
}

void Unidlg2Test::refreshAllBitmap()
{
    bool allValid = true;
    for (const auto& line : m_lines)
    {
        const FirmwareConfigItem* item = line->item;
        if (item->m_editState == FirmwareConfigItem::EDIT_DELETED || !line->text || !line->mark)
            continue;
        const wxString path = item->getAbsolutePath();
        line->valid = item->m_isFile ? wxFileName::FileExists(path) : wxFileName::DirExists(path);
        line->mark->SetBitmap(line->valid ? m_bmpTick : m_bmpError);
        // Radio lines and unticked lines never hold OK back; a line without a choice is mandatory.
        auto* check = dynamic_cast<wxCheckBox*>(line->choice);
        if (!line->valid && (!line->choice || (check && check->GetValue())))
            allValid = false;
    }
    m_okButton->Enable(allValid);
}

wxArrayString Unidlg2Test::getFiles(const wxString& type) const
{
    wxArrayString files;
    for (const FirmwareConfigItem* item : m_items)
        if (item && item->m_type == type && item->m_editState != FirmwareConfigItem::EDIT_DELETED &&
            item->m_active)
            files.Add(item->getAbsolutePath());
    return files;
}

wxArrayString Unidlg2Test::getDownloadConfigFiles() const
{
    wxArrayString files;
    for (const FirmwareConfigItem* item : m_items)
        if (item && item->m_type == "config_download" &&
            item->m_editState != FirmwareConfigItem::EDIT_DELETED)
            files.Add(item->getAbsolutePath());
    return files;
}

wxString Unidlg2Test::getHeaderFile() const
{
    for (const FirmwareConfigItem* item : m_items)
        if (item && item->m_type == "header" && item->m_editState != FirmwareConfigItem::EDIT_DELETED)
            return item->getAbsolutePath();
    return wxString();
}
