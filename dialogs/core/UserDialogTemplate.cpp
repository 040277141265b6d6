/*
 * Builds a scrolled panel from a UserDialog description and ties its rows to the edited
 * configuration. newInstance hands over the data manager, then Create opens the window and
 * CreateDialog turns each field into a grid row through one of the add methods. Rows are found
 * again in two ways: by symbol name in m_icons and m_labels, where notify paints validation
 * results, and by control in m_rowOfControl, where ShowRow looks up the row to hide or show. An
 * import works on a scratch model first, and the dialog is written only when the loader has given
 * no reason to refuse.
 */
#include "dialogs/core/UserDialogTemplate.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/core/CalibrationHook.h"
#include "dialogs/core/ConfigletPanel.h"
#include "dialogs/core/DialogLook.h"
#include "dialogs/core/DialogPrompter.h"
#include "dialogs/core/STViewerComboBox.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/core/TemplateValidation.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/UserDialogBase.h"
#include "parsers/MTConfigData.h"
#include "parsers/UserDialogs.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

#include <memory>

const char* const UserDialogTemplate::MarkedIconFile = "green_right_arrow_m.png";
const char* const UserDialogTemplate::WarningIconFile = "ul-warning-m.png";
const char* const UserDialogTemplate::ErrorIconFile = "ul-error-m.png";

wxBitmap UserDialogTemplate::s_markedIcon;
wxBitmap UserDialogTemplate::s_warningIcon;
wxBitmap UserDialogTemplate::s_errorIcon;

namespace {

// The bitmaps are static and shared by all dialogs, so a picture is read from disk only until it
// has loaded once.
void loadRowIcon(wxBitmap& bitmap, const char* file)
{
    if (bitmap.IsOk())
        return;
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + file;
    // A missing or unreadable icon leaves its rows without a mark; say which file, the next dialog
    // tries again.
    if (!wxFileExists(path))
        Logger::log(LOG_MESSAGE, "UserDialogTemplate: row icon missing: " + path);
    else if (!bitmap.LoadFile(path, wxBITMAP_TYPE_PNG))
        Logger::log(LOG_MESSAGE, "UserDialogTemplate: row icon unreadable: " + path);
}

/// The label without its leading "!", and whether that mark asked for red.
wxString labelText(const wxString& label, bool& red)
{
    // "!Boost" gives "Boost" and red, while "Boost" comes back as it is. Only the first mark is
    // taken off, so "!!Boost" shows as "!Boost".
    red = label.StartsWith("!");
    return red ? label.Mid(1) : label;
}

wxArrayString oneName(const wxString& name)
{
    wxArrayString names;
    names.Add(name);
    return names;
}

// Both copy loops below delete what a viewer's getSymbols returned, so that method must hand out
// heap objects made for the caller, not pointers into a shared table.
void releaseSymbols(std::vector<Symbol*>& symbols)
{
    for (Symbol* s : symbols)
        delete s;
    symbols.clear();
}

} // namespace

// The controller part starts without a manager or a name, and the window does not exist until
// Create; newInstance fills these in.
UserDialogTemplate::UserDialogTemplate() : StaticViewersController(nullptr, wxString()) {}

UserDialogTemplate::~UserDialogTemplate()
{
    // Pairs with registerViewer in Create. The validator pointer is used once more here, so the
    // validator has to outlive the dialog.
    TemplateValidation::unregisterViewer(m_validator, this);
}

// `parent` must not be null. As its child window the new panel is destroyed with it, so the caller
// does not delete the returned pointer.
StaticViewersController* UserDialogTemplate::newInstance(wxWindow* parent, const UserDialog& dialog,
                                                         UserDialogBase* manager, SymbolMgr* symbols,
                                                         STDataMgrBase* stData,
                                                         ConfigValidatorBase* validator,
                                                         const wxArrayString& markedSymbols)
{
    auto* dlg = new UserDialogTemplate();
    // Must precede Create: addFieldRow reads the list while it builds a row, and a later change
    // does not repaint existing markers.
    dlg->m_markedSymbols = markedSymbols;
    // Also precedes Create, whose last step, Revalidate, does nothing while there is no data
    // manager.
    dlg->setController(stData);
    dlg->Create(parent, dialog, symbols, validator, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                wxVSCROLL | wxTAB_TRAVERSAL);
    dlg->setDialogName(dialog.m_name);
    dlg->setUserDialogManager(manager);
    // The fields exist only after Create, so the current values are filled in here.
    dlg->updateData(true);
    if (parent->GetSizer())
        parent->GetSizer()->Add(dlg, 1, wxEXPAND, 0);
    dlg->EnableScrolling(false, true);
    dlg->SetScrollRate(5, 5);
    // This last call sets the scroll step again: none sideways, 10 pixels downwards over 100
    // units, which asks for a virtual height of 1000 pixels.
    dlg->SetScrollbars(0, 10, 0, 100, 0, 0, false);
    return dlg;
}

bool UserDialogTemplate::Create(wxWindow* parent, const UserDialog& dialog, SymbolMgr* symbols,
                                ConfigValidatorBase* validator, wxWindowID id, const wxPoint& pos,
                                const wxSize& size, long style)
{
    // The help opens beside the frame that holds the dialog.
    setHelpTopic(dialog.m_helpID);
    m_ownerWindow = parent;
    m_validator = validator;
    // Loaded before any row is built, because addFieldRow copies the marker picture into its
    // static bitmap at once.
    loadRowIcon(s_markedIcon, MarkedIconFile);
    loadRowIcon(s_warningIcon, WarningIconFile);
    loadRowIcon(s_errorIcon, ErrorIconFile);
    TemplateValidation::registerViewer(m_validator, this);
    if (!wxScrolledWindow::Create(parent, id, pos, size, style, wxPanelNameStr))
        return false;
    m_sizer = new wxGridBagSizer(0, 0);
    SetSizer(m_sizer);
    CreateDialog(dialog, symbols);
    return true;
}

// The order of the tests decides the kind of row: no symbol name gives a heading, an unknown name
// a red warning row, a symbol with m_bitLo of -1 a numeric field, and any other symbol a
// drop-down. With a null `symbols`, each field that names a symbol becomes a warning row.
void UserDialogTemplate::CreateDialog(const UserDialog& dialog, SymbolMgr* symbols)
{
    m_symbolNames.Clear();
    for (const UserEditField& field : dialog.m_fields)
    {
        if (field.m_symbol.empty())
        {
            addLabel(field.m_label, field.m_visible);
            continue;
        }
        Symbol* symbol = symbols ? symbols->getSymbol(field.m_symbol) : nullptr;
        if (!symbol)
        {
            addMissingWarning(field.m_label, field.m_symbol);
            continue;
        }
        if (symbol->m_bitLo == -1)
        {
            addEditField(field.m_label, *symbol, field.m_enable, field.m_visible);
            m_symbolNames.Add(symbol->getName());
            continue;
        }
        // `symbols` cannot be null here, since it has just supplied `symbol`. A companion name
        // that is not found leaves a plain drop-down of the first symbol.
        Symbol* second = field.m_companion.empty() ? nullptr : symbols->getSymbol(field.m_companion);
        addComboBox(field.m_label, *symbol, second, field.m_enable, field.m_visible);
        // notify looks only at names in this list, so a drop-down with a companion gets no
        // validation marks although its icon and label are in the maps.
        if (!second)
            m_symbolNames.Add(symbol->getName());
    }
    addConfigletPanel(dialog, symbols);
    // The grid knows its columns only once rows are placed; a dialog of one column has no labels to grow.
    if (m_sizer->GetCols() > 1 && !m_sizer->IsColGrowable(1))
        m_sizer->AddGrowableCol(1);
    // Runs after the last row, because notify can mark only rows that are already in the maps.
    Revalidate();
}

// Only reads the counter and reserves nothing. Whoever places items in this row must finish with
// endRow, or the next row would claim the same grid cells.
int UserDialogTemplate::nextRow()
{
    return m_rows;
}

void UserDialogTemplate::endRow(int row)
{
    m_rows = row + 1;
    // Refitted after each row, so the panel's size and minimum size follow the content as it
    // grows.
    m_sizer->Fit(this);
    m_sizer->SetSizeHints(this);
}

void UserDialogTemplate::addLabel(const wxString& text, const wxString& visibleCondition)
{
    const int row = nextRow();
    bool red = false;
    const wxString shown = labelText(text, red);
    wxStaticText* label;
    // Only a heading with a visibility condition becomes a viewer and enters m_rowOfControl;
    // ShowRow ignores a plain heading.
    if (!visibleCondition.empty())
    {
        auto* viewer = new STViewerStaticText(this, wxID_ANY, shown, visibleCondition);
        label = viewer;
        m_rowOfControl[viewer] = row;
        addViewer(viewer);
    }
    else
        label = new wxStaticText(this, wxID_ANY, shown);
    wxFont font = label->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(font);
    if (red)
        label->SetForegroundColour(wxTheColourDatabase->Find("RED"));
    m_sizer->Add(label, wxGBPosition(row, 0), wxGBSpan(1, 4), wxALL | wxEXPAND, 3);
    endRow(row);
}

void UserDialogTemplate::addMissingWarning(const wxString& label, const wxString& symbolName)
{
    const int row = nextRow();
    m_sizer->Add(new wxStaticText(this, wxID_ANY, label), wxGBPosition(row, 0), wxGBSpan(1, 1),
                 wxALL | wxEXPAND, 3);
    auto* warning =
        new wxStaticText(this, wxID_ANY, "variable '" + symbolName + "' not found in the ini file!!!");
    warning->SetForegroundColour(wxTheColourDatabase->Find("RED"));
    m_sizer->Add(warning, wxGBPosition(row, 1), wxGBSpan(1, 1), wxALL | wxEXPAND, 3);
    endRow(row);
}

// Shared by numeric fields and drop-downs. The caller registers the control as a viewer only
// afterwards, so by then its row is recorded and ShowRow can find it.
void UserDialogTemplate::addFieldRow(const wxString& label, const Symbol& symbol, wxWindow* control,
                                     const wxString& units, const wxString& tip)
{
    const int row = nextRow();
    const wxString& name = symbol.getName();
    const bool marked = m_markedSymbols.Index(name) != wxNOT_FOUND;
    auto* marker = new wxStaticBitmap(this, wxID_ANY, marked ? s_markedIcon : wxNullBitmap);
    m_sizer->Add(marker, wxGBPosition(row, 0), wxGBSpan(1, 1), wxALL, 3);

    bool red = false;
    auto* text = new wxStaticText(this, wxID_ANY, labelText(label, red));
    if (red)
        text->SetForegroundColour(*wxRED);
    text->SetToolTip(tip);
    // Keyed by symbol name, like m_icons below: if two rows use the same symbol, the maps keep the
    // later one.
    m_labels[name] = text;
    m_sizer->Add(text, wxGBPosition(row, 1), wxGBSpan(1, 1), wxALL | wxALIGN_CENTER_VERTICAL | wxEXPAND, 3);
    m_sizer->Add(control, wxGBPosition(row, 2), wxGBSpan(1, 1), wxALL | wxALIGN_RIGHT, 3);

    // Without units the status icon moves up into their column, 3; with units it sits in column 4,
    // the last one that ShowRow visits.
    int iconColumn = 3;
    if (!units.empty())
    {
        m_sizer->Add(new wxStaticText(this, wxID_ANY, units), wxGBPosition(row, 3), wxGBSpan(1, 1),
                     wxALL | wxALIGN_CENTER_VERTICAL, 3);
        iconColumn = 4;
    }
    auto* icon = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap);
    m_icons[name] = icon;
    m_sizer->Add(icon, wxGBPosition(row, iconColumn), wxGBSpan(1, 1), wxALL, 3);

    m_rowOfControl[control] = row;
    endRow(row);
}

void UserDialogTemplate::addEditField(const wxString& label, const Symbol& symbol, const wxString& enable,
                                      const wxString& visible)
{
    wxTextValidator numeric(wxFILTER_NUMERIC | wxFILTER_EXCLUDE_LIST);
    numeric.SetExcludes(oneName(","));
    auto* field = new STViewerTextCtrl(this, wxNewId(), "", wxDefaultPosition, wxSize(60, -1),
                                       wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB, numeric, wxTextCtrlNameStr);
    field->setFormat(symbol.m_digits);
    field->SetName(label);
    field->setSymbol(symbol);
    field->setConditions(enable, visible);
    // The limits are printed with six decimals whatever m_digits says: a range of 0 to 100 reads
    // "max : 100.000000, min : 0.000000".
    const wxString tip =
        symbol.getName() + wxString::Format(" - max : %f, min : %f", symbol.m_hi, symbol.m_lo);
    addFieldRow(label, symbol, field, symbol.m_units, tip);
    addViewer(field);
}

void UserDialogTemplate::addComboBox(const wxString& label, const Symbol& symbol, const Symbol* second,
                                     const wxString& enable, const wxString& visible)
{
    // The two combo classes are each needed as a window for the grid and as a viewer for the
    // controller, so both base pointers are taken while the concrete type is known.
    wxWindow* control;
    STDataViewerBase* viewer;
    if (second)
    {
        auto* combo = new STViewerComboBoxSpec(this, symbol, *second, enable, visible);
        control = combo;
        viewer = combo;
    }
    else
    {
        auto* combo = new STViewerComboBox(this, symbol, enable, visible);
        control = combo;
        viewer = combo;
    }
    const wxString& units = second ? second->m_units : symbol.m_units;
    // Empty units skip comboUnits, which would turn them into six blanks; addFieldRow would then
    // see units and move the icon to column 4.
    addFieldRow(label, symbol, control, units.empty() ? wxString() : comboUnits(units), symbol.getName());
    addViewer(viewer);
}

void UserDialogTemplate::addConfigletPanel(const UserDialog& dialog, SymbolMgr* symbols)
{
    wxString folder;
    // Leaves before nextRow, so a dialog without a configlet folder gets no extra row.
    if (!ConfigletPanel::folderFor(dialog.m_name, folder) || !wxDirExists(folder))
        return;
    const int row = nextRow();
    auto* panel = new ConfigletPanel(this, folder, symbols);
    m_sizer->Add(panel, wxGBPosition(row, 0), wxGBSpan(1, 3), wxALL | wxEXPAND, 3);
    addViewer(panel);
    endRow(row);
}

wxString UserDialogTemplate::comboUnits(const wxString& units)
{
    // "rpm" is padded with three blanks, and "degrees" is cut to "degree" with no padding. The min
    // keeps the unsigned subtraction from wrapping when the text is longer than six characters.
    return units.Left(6).Pad(6 - std::min<size_t>(units.length(), 6));
}

wxString UserDialogTemplate::cleanMessage(const wxString& message)
{
    wxString text = message;
    text.Replace("<br>", "\n");
    for (const char* tag : {"<b>", "</b>", "</a>", "$MENU_LINK"})
        text.Replace(tag, "");
    text.Replace("  ", " ");
    text.Replace("\t", " ");
    // Line ends are unified before blank lines are folded: "a\r\n\r\nb" becomes "a\n\nb" and then
    // "a\nb". In the other order the pair would not be recognised.
    text.Replace("\r\n", "\n");
    text.Replace("\n\n", "\n");
    // Compiled once and reused. Only the opening tag is matched, so the words of the link stay in
    // the text.
    static const wxRegEx link("<a href=\"[^\"]*\">");
    link.ReplaceAll(&text, "");
    return text.Trim(true);
}

void UserDialogTemplate::notify(const StringHash& results)
{
    // All marks are cleared first, since a symbol that is no longer in the results would otherwise
    // keep its old icon and colour.
    for (auto& [name, icon] : m_icons)
        icon->SetBitmap(wxNullBitmap);
    for (auto& [name, label] : m_labels)
        label->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    Refresh();
    for (StringHash::const_iterator it = results.begin(); it != results.end(); ++it)
    {
        const wxString& name = it->first;
        if (m_symbolNames.Index(name) == wxNOT_FOUND)
            continue;
        auto icon = m_icons.find(name);
        if (icon != m_icons.end())
        {
            // A validator message is shown as plain text: markup never reaches the tool tip.
            const wxString tip = cleanMessage(it->second);
            // The prefix is tested on the cleaned text, so "<b>Error</b>: too high" still counts
            // as an error. A message with neither prefix gets no icon, but still a tool tip and a
            // coloured label.
            if (tip.StartsWith("Error"))
                icon->second->SetBitmap(s_errorIcon);
            else if (tip.StartsWith("Warning"))
                icon->second->SetBitmap(s_warningIcon);
            icon->second->SetToolTip(tip);
        }
        auto label = m_labels.find(name);
        if (label != m_labels.end())
            label->second->SetBackgroundColour(DialogLook::warningLabelColour());
    }
}

void UserDialogTemplate::ShowRow(bool show, wxWindow* control)
{
    auto found = m_rowOfControl.find(control);
    if (found == m_rowOfControl.end())
        return;
    // Cells without an item are skipped. A heading spans four columns, so it is found four times
    // and set to the same state each time.
    for (int column = 0; column < ColumnCount; ++column)
        if (wxGBSizerItem* item = m_sizer->FindItemAtPosition(wxGBPosition(found->second, column)))
            item->Show(show);
    // Empty cells otherwise keep the sizer's default size, and a hidden row would leave a gap.
    m_sizer->SetEmptyCellSize(wxSize(0, 0));
    m_sizer->Layout();
    if (GetParent())
        GetParent()->Fit();
}

void UserDialogTemplate::Revalidate()
{
    if (m_dataMgr)
        TemplateValidation::validate(m_validator, m_dataMgr->m_model);
}

wxStaticBitmap* UserDialogTemplate::getIcon(const wxString& symbol) const
{
    auto found = m_icons.find(symbol);
    return found == m_icons.end() ? nullptr : found->second;
}

wxStaticText* UserDialogTemplate::getLabel(const wxString& symbol) const
{
    auto found = m_labels.find(symbol);
    return found == m_labels.end() ? nullptr : found->second;
}

int UserDialogTemplate::rowOf(wxWindow* control) const
{
    auto found = m_rowOfControl.find(control);
    return found == m_rowOfControl.end() ? -1 : found->second;
}

void UserDialogTemplate::loadModelFromDialog(STDataModelBase& model)
{
    if (!m_dataMgr)
        return;
    // A viewer may stand for several symbols, so each one it reports is copied.
    for (STDataViewerBase* viewer : m_viewers)
    {
        std::vector<Symbol*> symbols = viewer->getSymbols();
        for (Symbol* s : symbols)
            model.setModelData(*s, 0, 0, m_dataMgr->getDataFromViewerModel(*s, 0, 0));
        releaseSymbols(symbols);
    }
}

void UserDialogTemplate::updateDialogFromModel(STDataModelBase& model)
{
    if (!m_dataMgr)
        return;
    for (STDataViewerBase* viewer : m_viewers)
    {
        std::vector<Symbol*> symbols = viewer->getSymbols();
        for (Symbol* s : symbols)
            m_dataMgr->setModelData(*s, 0, 0, model.getViewerData(*s, 0, 0));
        releaseSymbols(symbols);
        // Comes after all of this viewer's symbols are written, so the control is refreshed from
        // the new values.
        viewer->update();
    }
}

void UserDialogTemplate::showHeaderError(const FirmwareInfo& info)
{
    FirmwareUiPrompter::get().headerNotFound(info.getFirmwareVersionText());
}

bool UserDialogTemplate::importConfig(const wxString& path)
{
    // Declared before the model built on it, so that it is destroyed after it.
    SymbolTable scratchSymbols;
    STDataModelSerial scratch(scratchSymbols, nullptr);
    // The scratch model starts with the dialog's current values, so whatever the loader leaves
    // unwritten goes back unchanged.
    loadModelFromDialog(scratch);

    auto* info = QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo");
    if (!info)
        return false;
    if (info->getHeaderFile().empty())
    {
        showHeaderError(*info);
        return false;
    }
    MTConfigData description;
    FirmwareConfigLoader loader;
    loader.setDestinationFwInfo(info);
    loader.setMTConfigData(&description);
    loader.parse(oneName(path));
    // Can be checked only after parse: this is the firmware named by the imported file, while the
    // check above concerns the destination firmware.
    if (loader.m_cfgFwInfo.getHeaderFile().empty())
    {
        showHeaderError(loader.m_cfgFwInfo);
        return false;
    }
    // A file that could not be read, or whose values do not fit, changes nothing in the dialog.
    wxString why = loader.judge();
    if (why.empty() && !loader.load(&scratch))
        why = loader.reasons();
    if (!why.empty())
    {
        Logger::log(LOG_WARNING, "Import of " + path + " refused: " + why);
        DialogPrompter::get().ask(this, "The file " + path + " could not be imported.\n" + why, "Import",
                                  wxOK | wxICON_ERROR);
        return false;
    }
    updateDialogFromModel(scratch);
    return true;
}

// The result tells whether the drop was accepted, not whether the import succeeded. The extension
// is compared case-sensitively, so "a.TXT" is accepted but not imported.
bool UserDialogTemplate::dropFiles(const wxArrayString& files)
{
    if (files.size() != 1 || !wxFileExists(files[0]))
        return false;
    const wxString ext = wxFileName(files[0]).GetExt();
    if (ext == "quorcfg" || ext == "txt")
        importFromFile(files[0]);
    return true;
}

void UserDialogTemplate::setCalibration(CalibrationBase* hook)
{
    m_calibration = hook;
    // The hook gets the manager held at this moment, so set the controller first. Passing null
    // detaches the hook, and start and stop then do nothing.
    if (m_calibration)
        m_calibration->SetDataMgrObj(m_dataMgr);
}

void UserDialogTemplate::startCalibration()
{
    if (m_calibration)
        m_calibration->start();
}

void UserDialogTemplate::stopCalibration()
{
    if (m_calibration)
        m_calibration->stop();
}
