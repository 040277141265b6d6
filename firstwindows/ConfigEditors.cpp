#include "firstwindows/ConfigEditors.h"

#include "common/ui/ProgramIcon.h"
#include "config/ConfigBase.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const wxWindowID ConfigEditPanel::ID_saveButton = wxWindow::NewControlId();
const wxWindowID SessionSelectPanel::idComboBox = wxWindow::NewControlId();

wxBEGIN_EVENT_TABLE(ConfigEditPanel, wxPanel)
    EVT_BUTTON(ConfigEditPanel::ID_saveButton, ConfigEditPanel::OnSave)
wxEND_EVENT_TABLE()

namespace {
// Restores the file's current group when the editor is done with it.
class GroupKeeper
{
public:
    explicit GroupKeeper(ConfigBase* config) : m_config(config), m_saved(config->getPath()) {}
    ~GroupKeeper() { m_config->setPath(m_saved); }

private:
    ConfigBase* m_config;
    wxString m_saved;
};

std::vector<wxString> entriesOfCurrentGroup(ConfigBase* config)
{
    std::vector<wxString> keys;
    wxString name;
    long index = 0;
    for (bool more = config->getFirstEntry(name, index); more; more = config->getNextEntry(name, index))
        keys.push_back(name);
    return keys;
}
} // namespace

ConfigEditPanel::ConfigEditPanel(wxWindow* parent, int id, const wxString& caption, ConfigBase* config,
                                 const wxString& group, const wxString& defaultGroup, const wxString& suffix)
    : wxPanel(parent, id), m_config(config), m_group(group), m_defaultGroup(defaultGroup), m_suffix(suffix)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, caption);
    wxFont bold = box->GetStaticBox()->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    box->GetStaticBox()->SetFont(bold);
    box->GetStaticBox()->SetForegroundColour(*wxBLACK);
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    if (m_config)
    {
        GroupKeeper keep(m_config);
        enterGroup();
        for (const wxString& key : entriesOfCurrentGroup(m_config))
        {
            const wxString value = m_config->read(key, wxString());
            auto* label =
                new wxStaticText(box->GetStaticBox(), wxID_ANY, key, wxDefaultPosition, wxSize(125, 25));
            auto* field =
                new wxTextCtrl(box->GetStaticBox(), wxID_ANY, value, wxDefaultPosition, wxSize(100, 10));
            grid->Add(label);
            grid->Add(field, 1, wxEXPAND);
            m_labels.push_back(label);
            m_fields.push_back(field);
        }
    }
    box->Add(grid, 1, wxEXPAND);
    box->Add(new wxButton(box->GetStaticBox(), ID_saveButton, "Save"), 0, wxALL, 5);
    auto* warning = new wxStaticText(box->GetStaticBox(), wxID_ANY, "Not applied until quorDesk restart!");
    wxFont warningFont = warning->GetFont();
    warningFont.SetWeight(wxFONTWEIGHT_BOLD);
    warning->SetFont(warningFont);
    warning->SetForegroundColour(*wxRED);
    box->Add(warning, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(box);
}

void ConfigEditPanel::enterGroup()
{
    m_config->setPath(m_group);
    if (m_config->getNumberOfEntries(false) == 0)
        m_config->setPath(m_defaultGroup);
}

void ConfigEditPanel::notify(const wxString& path)
{
    m_group = path + m_suffix;
    if (!m_config)
        return;
    GroupKeeper keep(m_config);
    enterGroup();
    // A key the session lacks shows empty rather than the previous session's value.
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_fields[i]->ChangeValue(m_config->read(m_labels[i]->GetLabel(), wxString()));
}

void ConfigEditPanel::OnSave(wxCommandEvent& event)
{
    if (!m_config)
        return;
    {
        GroupKeeper keep(m_config);
        m_config->setPath(m_group);
        for (size_t i = 0; i < m_labels.size(); ++i)
            m_config->write(m_labels[i]->GetLabel(), m_fields[i]->GetValue());
    }
    m_config->save();
}

SessionSelectPanel::SessionSelectPanel(wxWindow* parent, int id, const wxString& title) : wxPanel(parent, id)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
    m_combo = new wxComboBox(box->GetStaticBox(), idComboBox, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             0, nullptr, wxCB_DROPDOWN, wxDefaultValidator, "SELECT_SES_COMBO");
    box->Add(m_combo, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(box);
    Bind(wxEVT_COMBOBOX, &SessionSelectPanel::OnSessionSelected, this, idComboBox);
}

void SessionSelectPanel::OnSessionSelected(wxCommandEvent& event)
{
    if (event.GetId() != idComboBox)
        return;
    notifyObservers("/sessions/" + m_combo->GetValue());
}

ConfigEditFrame::ConfigEditFrame(ConfigBase* config, wxWindow* parent, int id, const wxString& title,
                                 const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style)
{
    SetIcon(QuorProgramIcon());
    auto* panel = new wxPanel(this);
    m_sessionPanel = new SessionSelectPanel(panel, wxID_ANY, "Project");
    m_editPanel = new ConfigEditPanel(panel, wxID_ANY, "/params", config, "/defaultparams/",
                                      "/defaultparams/", "/params/");
    m_sessionPanel->m_observers.Add(m_editPanel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_sessionPanel, 0, wxEXPAND | wxALL, 5);
    sizer->Add(m_editPanel, 0, wxEXPAND | wxALL, 5);
    panel->SetSizerAndFit(sizer);
    SetClientSize(panel->GetSize());
    SetMinSize(GetSize());
}

ConfigEditFrame::~ConfigEditFrame()
{
    const int at = m_sessionPanel->m_observers.Index(m_editPanel);
    if (at != wxNOT_FOUND)
        m_sessionPanel->m_observers.RemoveAt(at);
}
