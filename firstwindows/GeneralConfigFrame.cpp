#include "firstwindows/GeneralConfigFrame.h"

#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "common/ui/wxConfigCtrls.h"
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

#include <algorithm>

const wxString gcfDEFAULT_WARNING_TEXT = "Not applied until QuorDesk restart!";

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

/// The key of an entry inside a group; a group without its closing "/" still names the group.
wxString entryIn(const wxString& group, const wxString& name)
{
    if (group.empty() || group.EndsWith("/"))
        return group + name;
    return group + "/" + name;
}
} // namespace

GeneralConfigFrame::GeneralConfigFrame(wxWindow* parent, int id, const wxString& title, ConfigBase* config)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE), m_config(config)
{
    setProgramIcon(this);
    initGUI();
}

// The controls are the panel's children and go with the frame; the lists only refer to them.
GeneralConfigFrame::~GeneralConfigFrame() = default;

void GeneralConfigFrame::initGUI()
{
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_panel->SetSizer(sizer);
    m_currentSizer = sizer;
}

void GeneralConfigFrame::setOptimalSize()
{
    m_panel->Fit();
    SetClientSize(m_panel->GetSize());
    SetMinSize(GetSize());
}

wxString GeneralConfigFrame::selectorText() const
{
    return m_selector ? m_selector->GetValue() : wxString();
}

wxString GeneralConfigFrame::readValue(const wxString& entryPath, const wxString& defaultKey)
{
    wxString value;
    if (!m_config)
        return value;
    if (m_config->read(entryPath, &value) || m_config->read(defaultKey, &value))
        return value;
    return wxString();
}

void GeneralConfigFrame::addGroup(const wxString& caption)
{
    auto* box = new wxStaticBox(m_panel, wxID_ANY, caption);
    wxFont bold = box->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    box->SetFont(bold);
    box->SetForegroundColour(*wxBLACK);
    // The toolkit measures the caption in the font it was made with; the bold one is wider.
    const wxSize best = box->GetBestSize();
    box->CacheBestSize(wxSize(std::max(best.x, box->GetTextExtent(caption).x + 24), best.y));
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    m_panel->GetSizer()->Add(sizer, 0, wxEXPAND | wxALL, 5);
    m_currentSizer = sizer;
}

void GeneralConfigFrame::selectMainGroup()
{
    m_currentSizer = m_panel->GetSizer();
}

void GeneralConfigFrame::addComboBox(const wxString& selectorPrefix, const wxString& caption,
                                     const wxString& value)
{
    auto* selector = new wxComboBox(m_panel, wxNewId(), wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                    nullptr, wxCB_READONLY, wxDefaultValidator, selectorPrefix);
    if (!caption.empty())
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(m_panel, wxID_ANY, caption), 1, wxALIGN_CENTER_VERTICAL, 0);
        row->Add(selector, 1, wxALIGN_CENTER_VERTICAL, 0);
        m_currentSizer->Add(row, 0, wxEXPAND | wxRIGHT, 5);
    }
    else
        m_currentSizer->Add(selector, 1, wxEXPAND | wxRIGHT, 5);
    selector->SetValue(value);
    // Connected only now, so that the initial text re-points nothing.
    selector->Bind(wxEVT_TEXT, &GeneralConfigFrame::OnComboBox, this, selector->GetId());
    m_selector = selector;
    setOptimalSize();
}

void GeneralConfigFrame::addRow(wxWindow* label, wxWindow* control, bool labelGrows)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (labelGrows)
        row->Add(label, 1, wxALIGN_CENTER_VERTICAL, 0);
    else
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    row->Add(control, 1, wxALIGN_CENTER_VERTICAL, 0);
    m_currentSizer->Add(row, 0, wxEXPAND | wxALL, 1);
}

void GeneralConfigFrame::bind(IConfigCtrl* ctrl, const wxString& entryPath, const wxString& groupPath,
                              const wxString& defaultPath, bool dependent)
{
    ctrl->m_entryPath = entryPath;
    ctrl->m_subPath = groupPath;
    ctrl->m_defaultPath = defaultPath;
    m_configCtrls.push_back(ctrl);
    if (dependent)
        m_dependentCtrls.push_back(ctrl);
}

template <class Make>
void GeneralConfigFrame::addBoundRow(const wxString& key, const wxString& defaultPrefix,
                                     const wxString& selectorPrefix, const wxString& groupPath,
                                     bool labelGrows, Make make)
{
    const bool dependent = !selectorPrefix.empty();
    const wxString entry = dependent ? selectorPrefix + selectorText() + "/" + groupPath + key : key;
    const wxString label = dependent ? key : key.AfterLast('/');
    auto* control = make(readValue(entry, defaultPrefix + key));
    bind(control, entry, groupPath, defaultPrefix, dependent);
    addRow(new wxStaticText(m_panel, wxID_ANY, label), control, labelGrows);
    setOptimalSize();
}

void GeneralConfigFrame::addEntrySelectComboBox(const wxString& key, wxArrayString choices,
                                                const wxString& defaultPrefix, const wxString& selectorPrefix,
                                                const wxString& groupPath)
{
    addBoundRow(key, defaultPrefix, selectorPrefix, groupPath, false, [&](const wxString& value) {
        return new wxConfigComboBox(m_panel, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, choices, 0);
    });
}

void GeneralConfigFrame::addTextCtrl(const wxString& key, const wxString& defaultPrefix,
                                     const wxString& selectorPrefix, const wxString& groupPath)
{
    addBoundRow(key, defaultPrefix, selectorPrefix, groupPath, true,
                [&](const wxString& value) { return new wxConfigTextCtrl(m_panel, wxID_ANY, value); });
}

void GeneralConfigFrame::addTextCtrlGroup(const wxString& path, const wxString& defaultPath,
                                          const wxString& selectorPrefix, const wxString& groupPath)
{
    const bool dependent = !selectorPrefix.empty();
    const wxString group = dependent ? selectorPrefix + selectorText() + "/" + groupPath : path;
    if (m_config)
    {
        PathKeeper keep(m_config);
        m_config->setPath(group);
        if (m_config->getNumberOfEntries(false) == 0)
            m_config->setPath(defaultPath);
        wxString name;
        long index = 0;
        for (bool more = m_config->getFirstEntry(name, index); more;
             more = m_config->getNextEntry(name, index))
        {
            // Shown from the defaults or not, the row saves into the group.
            auto* field = new wxConfigTextCtrl(m_panel, wxID_ANY, m_config->read(name, wxString()));
            bind(field, entryIn(group, name), groupPath, defaultPath, dependent);
            addRow(new wxStaticText(m_panel, wxID_ANY, name), field, true);
        }
    }
    setOptimalSize();
}

void GeneralConfigFrame::addTextCtrlGroup(const BoolHash& flags)
{
    for (const auto& flag : flags)
    {
        auto* field = new wxTextCtrl(m_panel, wxID_ANY, wxString::Format("%i", flag.second ? 1 : 0));
        field->Disable();
        addRow(new wxStaticText(m_panel, wxID_ANY, flag.first), field, true);
    }
    setOptimalSize();
}

void GeneralConfigFrame::addWarningText(const wxString& text)
{
    auto* warning = new wxStaticText(m_panel, wxID_ANY, text);
    wxFont bold = warning->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    warning->SetFont(bold);
    warning->SetForegroundColour(*wxRED);
    // The bold text is wider than the one the control was measured with.
    warning->SetMinSize(warning->GetTextExtent(text) + wxSize(4, 0));
    m_currentSizer->Add(warning, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    setOptimalSize();
}

void GeneralConfigFrame::addSaveButton(int alignment)
{
    auto* button = new wxButton(m_panel, wxNewId(), "Save");
    m_panel->GetSizer()->Add(button, 0, alignment | wxALL, 5);
    button->Bind(wxEVT_BUTTON, &GeneralConfigFrame::OnSaveButton, this, button->GetId());
    setOptimalSize();
}

IConfigCtrl* GeneralConfigFrame::findCtrl(const wxString& entryPath) const
{
    auto found = std::find_if(m_configCtrls.begin(), m_configCtrls.end(),
                              [&](IConfigCtrl* ctrl) { return ctrl->m_entryPath == entryPath; });
    return found == m_configCtrls.end() ? nullptr : *found;
}

wxTextCtrl* GeneralConfigFrame::GetField(const wxString& entryPath) const
{
    return dynamic_cast<wxConfigTextCtrl*>(findCtrl(entryPath));
}

wxComboBox* GeneralConfigFrame::GetEntryComboBox(const wxString& entryPath) const
{
    return dynamic_cast<wxConfigComboBox*>(findCtrl(entryPath));
}

void GeneralConfigFrame::OnComboBox(wxCommandEvent& event)
{
    auto* selector = wxDynamicCast(event.GetEventObject(), wxComboBox);
    if (!selector)
        return;
    const wxString name = selector->GetName();
    const wxString text = selector->GetValue();
    for (IConfigCtrl* ctrl : m_dependentCtrls)
    {
        const wxString key = ctrl->m_entryPath.AfterLast('/');
        const wxString path = name + text + "/" + ctrl->m_subPath + key;
        ctrl->setEntryValue(readValue(path, ctrl->m_defaultPath + key));
        ctrl->m_entryPath = path;
        Logger::log(LOG_MESSAGE, "GeneralConfigFrame::OnComboBox() - entryPath = " + path);
    }
}

void GeneralConfigFrame::OnSaveButton(wxCommandEvent&)
{
    if (m_config)
    {
        for (IConfigCtrl* ctrl : m_configCtrls)
            m_config->write(ctrl->m_entryPath, ctrl->getEntryValue());
        if (!m_config->save())
        {
            // The edits are still in the fields: the user may free the disk or the folder and save again.
            ErrorPresenter::get().showError("Error",
                                            "The settings could not be saved; they are kept in this "
                                            "window. Check that the configuration folder is writable "
                                            "and press Save again.");
            return;
        }
    }
    Close();
}

GeneralConfigFrame* ConfigFrameHelper::EditConfigFrame(wxWindow* parent, FirmwareInfo* info)
{
    auto* frame = new GeneralConfigFrame(parent, -1, "Parameters Config", ConfigHelper2::getConfig(0));
    frame->addGroup("Firmware Parameters");
    frame->addTextCtrlGroup("", "/defaultparams/", "/sessions/", "params/");
    frame->addGroup("Detected Firmware Parameters");
    frame->addTextCtrlGroup(info ? info->getDetectedParams() : BoolHash());
    frame->selectMainGroup();
    frame->addWarningText(gcfDEFAULT_WARNING_TEXT);
    frame->addSaveButton(wxALIGN_RIGHT);
    frame->Centre(wxBOTH);
    frame->Show();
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
    frame->selectMainGroup();
    frame->addWarningText(gcfDEFAULT_WARNING_TEXT);
    frame->addSaveButton(wxALIGN_RIGHT);
    frame->Centre(wxBOTH);
    frame->Show();
    return frame;
}
