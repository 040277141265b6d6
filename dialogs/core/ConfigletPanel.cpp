/*
 * Applies preset files to the edited configuration and remembers which elements it changed.
 * select() parses the file first, then sets the elements of the previous choice back from the
 * device model, and only then writes the new scalars and tables, so presets do not pile up.
 * m_changes ties the steps together: applying a value appends to it, requestWrite() sends what it
 * lists, and the next successful choice resets those elements and empties it. Preset lines that
 * could not be applied are gathered on the way and shown in one message at the end.
 */
#include "dialogs/core/ConfigletPanel.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/symbols/SymbolMgr.h"
#include "dialogs/core/ConfigletRules.h"
#include "dialogs/core/DialogPrompter.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

const int ConfigletPanel::idConfigletComboBox = wxNewId();

ConfigletPanel::ConfigletPanel(wxWindow* parent, const wxString& folder, SymbolMgr* symbols)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_symbolMgr(symbols)
{
    Bind(wxEVT_COMBOBOX, &ConfigletPanel::OnSelect, this, idConfigletComboBox);
    init(folder);
}

ConfigletPanel::~ConfigletPanel()
{
    unregisterViewer();
}

// On false `folder` keeps what it held, since presetFolder() assigns it only on success.
bool ConfigletPanel::folderFor(const wxString& name, wxString& folder)
{
    if (ConfigletRules::presetFolder(DirHelper::GetPath(DH_CONFIGLETS, true), name, folder))
        return true;
    Logger::log(LOG_WARNING,
                "Presets of \"" + name + "\" would lie outside the configlets folder; none offered.");
    return false;
}

void ConfigletPanel::init(const wxString& folder)
{
    m_folder = folder;
    auto* box = new wxStaticBox(this, wxID_ANY, "Defaults");
    wxFont bold = box->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    box->SetFont(bold);
    auto* sizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
    SetSizer(sizer);

    // Without a description there is nothing to apply a preset to: the panel shows just this
    // notice and m_combo stays null, which is why select() tests it.
    if (!m_symbolMgr || m_symbolMgr->m_cfgTable.empty())
    {
        auto* info = QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo");
        auto* text = new wxStaticText(box, wxID_ANY,
                                      "Firmware " + (info ? info->getFirmwareVersionText() : wxString()) +
                                          " not installed!\nFirmware can be downloaded with Tools/Firmware/"
                                          "Firmware Web Tool.");
        text->SetForegroundColour(*wxRED);
        sizer->Add(text, 1, wxALL | wxEXPAND, 5);
        return;
    }

    wxArrayString choices;
    choices.Add("default");
    // A missing folder is no error; the list then offers "default" alone.
    if (wxDir::Exists(folder))
        for (const char* pattern : {"*.quorcfg", "*.txt"})
            for (const wxString& file : FileHelper::ListNames(folder, pattern, wxDIR_FILES))
                add(file, choices);
    m_combo = new wxComboBox(box, idConfigletComboBox, "default", wxDefaultPosition, wxDefaultSize, choices,
                             wxCB_READONLY);
    sizer->Add(m_combo, 1, wxALL | wxEXPAND, 5);
}

void ConfigletPanel::add(const wxString& fileName, wxArrayString& choices)
{
    // The list shows the name without its extension ("race.txt" as "race"), so m_files has to keep
    // the way back to the file.
    const wxString preset = wxFileName(fileName).GetName();
    m_files[preset] = fileName;
    choices.Add(preset);
}

void ConfigletPanel::OnSelect(wxCommandEvent&)
{
    select(m_combo->GetValue());
}

void ConfigletPanel::select(const wxString& preset)
{
    if (!m_dataMgr)
        return;
    // "default" reads no file: it takes back the remembered elements, and with the list empty a
    // later Send from this panel asks for nothing.
    if (preset == "default")
    {
        refreshChangedSymbolsFromDeviceModel();
        clearChangedSymbols();
        m_applied = preset;
        m_dataMgr->updateRegisteredViewers();
        return;
    }

    // Read first: a preset that cannot be read leaves the configuration, the remembered elements and
    // the choice as they were, and says which file failed.
    const auto file = m_files.find(preset);
    // For a name missing from m_files this path serves the message below; the test on `file` comes
    // first, so the parser is not run on it.
    const wxString path = m_folder + (file == m_files.end() ? preset : file->second);
    FirmwareConfigData data(path);
    FirmwareConfigParser parser(&data);
    if (file == m_files.end() || parser.parse(path, true) < 0)
    {
        // The drop-down already shows the failed choice, so it is set back to the preset still in
        // effect.
        if (m_combo)
            m_combo->SetValue(m_applied);
        DialogPrompter::get().ask(this, "The preset file " + path + " cannot be read; nothing was changed.",
                                  "Defaults", wxOK | wxICON_ERROR);
        return;
    }
    // The reset needs the old list, so it precedes the clearing. It also precedes the new values:
    // elements the new preset does not name return to the device's value, and masked scalars below
    // merge into the device's byte instead of the previous preset's.
    refreshChangedSymbolsFromDeviceModel();
    clearChangedSymbols();
    m_applied = preset;
    Logger::log(LOG_MESSAGE, data.scalarDataToString());

    // Every line of the preset the panel does not apply is told with its line: passed over, it would leave
    // its element at the device's value while the user takes the preset as applied.
    std::vector<std::pair<int, wxString>> leftOut;
    for (const wxString& name : data.getScalarNames())
    {
        int value = 0;
        if (!data.getScalar(name, value))
            continue;
        auto found = m_symbolMgr->m_cfgTable.find(name);
        if (found == m_symbolMgr->m_cfgTable.end() || !found->second)
        {
            Logger::log(LOG_WARNING, "Preset " + path + ": symbol " + name + " not found in global.h");
            leftOut.push_back({data.getScalarLine(name), name + " is not in the firmware's description"});
            continue;
        }
        const Symbol& symbol = *found->second;
        int mask = 0;
        const bool hasMask = data.getBitmask(name, mask);
        unsigned char byte = 0;
        // Needed for masked values, where the bits outside the mask are kept from this byte.
        const auto current = static_cast<unsigned char>(m_dataMgr->getRawModelData(symbol, 0, 0));
        if (!ConfigletRules::presetByte(value, hasMask, mask, current, byte))
        {
            Logger::log(LOG_WARNING,
                        wxString::Format("Preset %s: %s = %d is no byte; the element keeps its value.", path,
                                         name, value));
            leftOut.push_back(
                {data.getScalarLine(name), wxString::Format("%s = %d is no byte", name, value)});
            continue;
        }
        // Only an element for which the call returns true is remembered, so Send and the next
        // reset pass over the others.
        if (m_dataMgr->setRawModelData(symbol, 0, 0, byte))
            m_changes.push_back({symbol, 0, 0});
    }
    // Holds the tables found in both the preset and the description. Lines of any other table are
    // reported in the loop below.
    std::set<wxString> taken;
    for (const char* table : {"h0", "h1", "h2", "h3", "h4", "h5", "bC", "bD"})
        if (loadHTable(data, table))
            taken.insert(table);
    for (const FirmwareConfigData::TableLine& line : data.getTableLines())
    {
        const wxString key = line.source.key.empty() ? line.name : line.source.key;
        if (!taken.count(line.name))
        {
            leftOut.push_back(
                {line.source.line, key + " is no table of the firmware's description a preset sets"});
            continue;
        }
        // The table takes its own cells of the line; the rest would be passed over without a word.
        const SymbolTable& tables = m_symbolMgr->getConfigTableSymbols();
        // A side below 1 counts as 1. With 8 x 4 cells the table holds 32, so a line of 40 is
        // reported as "cells 33 to 40 are not set".
        const auto table = tables.find(line.name);
        const size_t holds = table != tables.end() && table->second
                                 ? static_cast<size_t>(std::max(table->second->m_shape[0], 1)) *
                                       static_cast<size_t>(std::max(table->second->m_shape[1], 1))
                                 : 0;
        if (line.cells > holds)
            leftOut.push_back(
                {line.source.line,
                 wxString::Format("%s gives %zu cells, and table %s holds %zu: cells %zu to %zu "
                                  "are not set",
                                  key, line.cells, line.name, holds, holds + 1, line.cells)});
    }
    for (const FirmwareConfigData::PageLine& line : data.getPageLines())
        leftOut.push_back({line.line, line.key + " is a page line, which a preset does not set"});
    m_dataMgr->updateRegisteredViewers();
    if (leftOut.empty())
        return;
    // Scalars, tables and pages were gathered in separate passes; sorting by line restores the
    // order of the file, and entries of the same line keep the order they were found in.
    std::stable_sort(leftOut.begin(), leftOut.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    wxString list;
    for (const auto& entry : leftOut)
        list << wxString::Format("line %d: ", entry.first) << entry.second << "\n";
    DialogPrompter::get().ask(this,
                              "These lines of the preset file " + path +
                                  " were left out; the elements they name keep their values:\n\n" + list,
                              "Defaults", wxOK | wxICON_WARNING);
}

// Walks the cells of the description's table, not the preset's, so surplus preset cells are
// ignored and cells the preset leaves unset keep their value. True means the table is known on
// both sides, even if no cell was changed.
bool ConfigletPanel::loadHTable(const FirmwareConfigData& data, const wxString& name)
{
    QuorMatrix<unsigned char>* table = data.getTable(name);
    if (!table || !m_symbolMgr)
        return false;
    SymbolTable& tables = m_symbolMgr->getConfigTableSymbols();
    auto found = tables.find(name);
    if (found == tables.end() || !found->second)
        return false;
    const Symbol& symbol = *found->second;
    const unsigned count = static_cast<unsigned>(symbol.m_shape[0] * symbol.m_shape[1]);
    for (unsigned i = 0; i < count; ++i)
    {
        if (i >= table->size() || !table->isSet(i))
            continue;
        // Cells are numbered row by row: with 8 columns, cell 19 is row 2, column 3.
        const unsigned cols = static_cast<unsigned>(symbol.m_shape[0] > 0 ? symbol.m_shape[0] : 1);
        if (m_dataMgr->setRawModelData(symbol, i / cols, i % cols, table->get(i)))
            m_changes.push_back({symbol, i / cols, i % cols});
    }
    return true;
}

// The list is kept after the request, so a second Send asks for the same elements again.
void ConfigletPanel::requestWrite()
{
    Logger::log(LOG_MESSAGE, "ConfigletPanel::requestWriteData()");
    for (const Change& c : m_changes)
        m_dataMgr->requestWrite(c.symbol, c.row, c.column);
}

// Touches the remembered elements only, and leaves the list itself for clearChangedSymbols().
void ConfigletPanel::refreshChangedSymbolsFromDeviceModel()
{
    for (const Change& c : m_changes)
        m_dataMgr->updateRawFromDeviceModel(c.symbol, c.row, c.column);
}

void ConfigletPanel::clearChangedSymbols()
{
    m_changes.clear();
}
