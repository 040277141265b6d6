#include "firstwindows/GeneralConfigFrame.h"

#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Restores the file's current group when the frame is done with it.
class PathKeeper
{
public:
    explicit PathKeeper(ConfigBase* config) : m_config(config), m_saved(config->getPath()) {}
    ~PathKeeper() { m_config->setPath(m_saved); }

private:
    ConfigBase* m_config;
    wxString m_saved;
};

std::vector<wxString> entriesOf(ConfigBase* config, const wxString& group)
{
    std::vector<wxString> keys;
    config->setPath(group);
    wxString name;
    long index = 0;
    for (bool more = config->getFirstEntry(name, index); more; more = config->getNextEntry(name, index))
        keys.push_back(name);
    return keys;
}

wxString withSlash(const wxString& group)
{
    return group.EndsWith("/") ? group : group + "/";
}
} // namespace

GeneralConfigFrame::GeneralConfigFrame(wxWindow* parent, int id, const wxString& title, ConfigBase* config)
    : wxFrame(parent, id, title), m_config(config)
{
    m_panel = new wxPanel(this);
    m_mainSizer = new wxBoxSizer(wxVERTICAL);
    m_panel->SetSizer(m_mainSizer);
}

wxWindow* GeneralConfigFrame::currentParent() const
{
    return m_current ? static_cast<wxWindow*>(m_current->GetStaticBox()) : m_panel;
}

void GeneralConfigFrame::addGroup(const wxString& caption)
{
    m_current = new wxStaticBoxSizer(wxVERTICAL, m_panel, caption);
    wxFont bold = m_current->GetStaticBox()->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_current->GetStaticBox()->SetFont(bold);
    m_current->GetStaticBox()->SetForegroundColour(*wxBLACK);
    m_mainSizer->Add(m_current, 0, wxEXPAND | wxALL, 5);
}

void GeneralConfigFrame::addComboBox(const wxString& name, const wxString& caption, const wxString& value)
{
    wxWindow* parent = currentParent();
    wxSizer* target = m_current ? static_cast<wxSizer*>(m_current) : m_mainSizer;
    if (!caption.empty())
        target->Add(new wxStaticText(parent, wxID_ANY, caption), 0, wxALL, 2);
    m_combo = new wxComboBox(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxCB_READONLY, wxDefaultValidator, name);
    target->Add(m_combo, 0, wxEXPAND | wxALL, 2);
    m_combo->Bind(wxEVT_TEXT, &GeneralConfigFrame::OnComboText, this);
    m_combo->Bind(wxEVT_COMBOBOX, &GeneralConfigFrame::OnComboText, this);
}

void GeneralConfigFrame::addEntrySelectComboBox(const wxString& key, wxArrayString choices,
                                                const wxString& defaultPrefix, const wxString& selectorPrefix,
                                                const wxString& groupPath)
{
    wxString entry = key;
    wxString label = key.AfterLast('/');
    if (!selectorPrefix.empty())
    {
        entry = selectorPrefix + (m_combo ? m_combo->GetValue() : wxString()) + "/" + groupPath + key;
        label = key;
    }
    wxString value;
    if (m_config)
    {
        PathKeeper keep(m_config);
        if (!m_config->read(entry, &value) && !m_config->read(defaultPrefix + key, &value))
            value.clear();
    }
    wxWindow* parent = currentParent();
    wxSizer* target = m_current ? static_cast<wxSizer*>(m_current) : m_mainSizer;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* combo = new wxComboBox(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, choices, 0);
    row->Add(combo, 1, wxEXPAND | wxALL, 2);
    target->Add(row, 0, wxEXPAND);
    m_entryCombos.emplace_back(entry, combo);
    m_panel->Layout();
    Fit();
}

wxComboBox* GeneralConfigFrame::GetEntryComboBox(const wxString& entryPath) const
{
    for (const auto& bound : m_entryCombos)
        if (bound.first == entryPath)
            return bound.second;
    return nullptr;
}

wxString GeneralConfigFrame::groupPathOf(const FieldGroup& group) const
{
    if (group.prefix.empty())
        return group.path;
    // Empty path segments name the same group, so no session gives "/sessions/" + suffix.
    return group.prefix + (m_combo ? m_combo->GetValue() : wxString()) + "/" + group.suffix;
}

void GeneralConfigFrame::fillGroup(FieldGroup& group)
{
    group.grid->Clear(true);
    group.fields.clear();
    if (!m_config)
        return;
    PathKeeper keep(m_config);
    wxString read = groupPathOf(group);
    const wxString stored = read;
    std::vector<wxString> keys = entriesOf(m_config, read);
    if (keys.empty())
    {
        read = group.defaultPath;
        keys = entriesOf(m_config, read);
    }
    for (const wxString& key : keys)
    {
        m_config->setPath(read);
        const wxString value = m_config->read(key, wxString());
        group.grid->Add(new wxStaticText(group.box, wxID_ANY, key), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        auto* field = new wxTextCtrl(group.box, wxID_ANY, value);
        group.grid->Add(field, 1, wxEXPAND | wxALL, 2);
        // Saving writes into the session group, even what was shown from the defaults.
        group.fields.emplace_back(withSlash(stored) + key, field);
    }
}

void GeneralConfigFrame::addTextCtrlGroup(const wxString& path, const wxString& defaultPath,
                                          const wxString& prefix, const wxString& suffix)
{
    FieldGroup group;
    group.path = path;
    group.defaultPath = defaultPath;
    group.prefix = prefix;
    group.suffix = suffix;
    group.box = new wxPanel(currentParent());
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    group.grid = grid;
    group.box->SetSizer(grid);
    (m_current ? static_cast<wxSizer*>(m_current) : m_mainSizer)->Add(group.box, 0, wxEXPAND);
    m_groups.push_back(group);
    fillGroup(m_groups.back());
}

void GeneralConfigFrame::addTextCtrlGroup(const BoolHash& flags)
{
    auto* box = new wxPanel(currentParent());
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    for (const auto& flag : flags)
    {
        grid->Add(new wxStaticText(box, wxID_ANY, flag.first), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        auto* field = new wxTextCtrl(box, wxID_ANY, flag.second ? "1" : "0");
        field->Disable();
        grid->Add(field, 1, wxEXPAND | wxALL, 2);
    }
    box->SetSizer(grid);
    (m_current ? static_cast<wxSizer*>(m_current) : m_mainSizer)->Add(box, 0, wxEXPAND);
}

void GeneralConfigFrame::selectMainGroup()
{
    m_current = nullptr;
}

void GeneralConfigFrame::addWarningText(const wxString& text)
{
    auto* warning = new wxStaticText(currentParent(), wxID_ANY, text);
    wxFont bold = warning->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    warning->SetFont(bold);
    warning->SetForegroundColour(*wxRED);
    (m_current ? static_cast<wxSizer*>(m_current) : m_mainSizer)->Add(warning, 0, wxEXPAND | wxALL, 5);
}

void GeneralConfigFrame::addSaveButton(int alignment)
{
    auto* button = new wxButton(m_panel, wxID_SAVE, "Save");
    m_mainSizer->Add(button, 0, alignment | wxALL, 5);
    button->Bind(wxEVT_BUTTON, &GeneralConfigFrame::OnSave, this);
    m_mainSizer->Fit(m_panel);
    SetClientSize(m_panel->GetSize());
}

wxTextCtrl* GeneralConfigFrame::GetField(const wxString& fullKey) const
{
    for (const FieldGroup& group : m_groups)
        for (const auto& field : group.fields)
            if (field.first == fullKey)
                return field.second;
    return nullptr;
}

void GeneralConfigFrame::OnComboText(wxCommandEvent& event)
{
    event.Skip();
    for (FieldGroup& group : m_groups)
        if (!group.prefix.empty())
            fillGroup(group);
    m_panel->Layout();
}

void GeneralConfigFrame::OnSave(wxCommandEvent&)
{
    if (m_config)
    {
        PathKeeper keep(m_config);
        for (const FieldGroup& group : m_groups)
            for (const auto& field : group.fields)
                m_config->write(field.first, field.second->GetValue());
        for (const auto& bound : m_entryCombos)
            m_config->write(bound.first, bound.second->GetValue());
        if (!m_config->save())
        {
            // The edits are still in the fields: the user may free the disk or the folder and save again.
            ErrorPresenter::get().showError("Error", "The settings could not be saved; they are kept in this "
                                                     "window. Check that the configuration folder is writable "
                                                     "and press Save again.");
            return;
        }
    }
    Close();
}

namespace {
void finish(GeneralConfigFrame* frame)
{
    frame->selectMainGroup();
    frame->addWarningText("Not applied until QuorDesk restart!");
    frame->addSaveButton(wxALIGN_RIGHT);
    frame->Centre(wxBOTH);
    frame->Show();
}
} // namespace

GeneralConfigFrame* ConfigFrameHelper::EditConfigFrame(wxWindow* parent, FirmwareInfo* info)
{
    auto* frame = new GeneralConfigFrame(parent, -1, "Parameters Config", ConfigHelper2::getConfig(0));
    frame->addGroup("Firmware Parameters");
    frame->addTextCtrlGroup("", "/defaultparams/", "/sessions/", "params/");
    frame->addGroup("Detected Firmware Parameters");
    frame->addTextCtrlGroup(info ? info->getDetectedParams() : BoolHash());
    finish(frame);
    return frame;
}

GeneralConfigFrame* ConfigFrameHelper::TorqueConfigFrame(wxWindow* parent)
{
    auto* frame = new GeneralConfigFrame(parent, -1, "Torque Config", ConfigHelper2::getConfig(0));
    frame->addGroup("Projects");
    frame->addComboBox("/sessions/", "", "");
    frame->addGroup("TorqueConfig");
    frame->addTextCtrlGroup("", "/defaultTorqueConfig/", "/sessions/", "torqueConfig/");
    frame->addGroup("TorqueConfig / DrivetTrain");
    frame->addTextCtrlGroup("", "/defaultTorqueConfig/drivetrain/", "/sessions/", "torqueConfig/drivetrain/");
    finish(frame);
    return frame;
}
