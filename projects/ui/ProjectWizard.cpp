#include "projects/ui/ProjectWizard.h"

#include "common/DirHelper.h"
#include "config/UserLog.h"
#include "firmware/ui/FirmwareChoice.h"
#include "projects/Project.h"
#include "projects/ui/ProjectDialogs.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

namespace {
ProjectWizard::SaveChooser& saveChooser()
{
    static ProjectWizard::SaveChooser chooser;
    return chooser;
}

wxString chooseSavePath(wxWindow* parent, const wxString& title, const wxString& folder,
                        const wxString& filter, const wxString& name)
{
    if (saveChooser())
        return saveChooser()(parent, title, folder, filter);
    wxFileDialog dialog(parent, title, folder, name, "QuorDesk project (" + filter + ")|" + filter,
                        wxFD_SAVE);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

/// A file name for a project's name: the characters a file name may not hold become "_".
wxString projectFileName(const wxString& name)
{
    wxString file = name;
    for (wxUniCharRef c : file)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|' || c < 32)
            c = '_';
    return file.Trim().Trim(false) + ".quorprj";
}

/// Where the firmware selector's choices come from, for the user who finds none.
wxString firmwareSources()
{
    return "\nThe selector offers the firmware releases in " + DirHelper::GetPath(DH_PROJECTS, true) +
           " (Tools > Firmware > Firmware web tool downloads them) and the firmware versions whose "
           "descriptions are installed in " +
           DirHelper::GetPath(DH_FW_DESC, true) + ".";
}

wxXmlNode* element(wxXmlNode* parent, const wxString& name)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    if (parent)
        parent->AddChild(node);
    return node;
}
} // namespace

void ProjectWizard::SetSaveChooser(SaveChooser chooser)
{
    saveChooser() = std::move(chooser);
}

ProjectWizard::ProjectWizard(const FirmwareInfo& info, wxWindow* parent, int id, const wxString& title)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    m_fwDlg = new SimpleFwDlg(this, "Select a firmware and patches for the project", info);
    m_fwDlg->Init(static_cast<ProjectIF*>(nullptr));

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, wxID_ANY, "Project name:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_name = new wxTextCtrl(this, wxID_ANY);
    nameRow->Add(m_name, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(nameRow, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(200, -1)), 0, wxEXPAND | wxALL, 5);
    top->Add(new wxButton(this, idFirmware, "Firmware and patch selector"), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, idSave, "Save project"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, idCancel, "Cancel"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, idSaveAndLoad, "Save and Load"), 0, wxALL, 5);
    top->Add(buttons, 0, wxALL, 5);
    SetSizerAndFit(top);

    for (int button : {idFirmware, idSave, idCancel, idSaveAndLoad})
        Bind(wxEVT_BUTTON, &ProjectWizard::OnButton, this, button);
}

void ProjectWizard::SetupFirmware()
{
    if (FirmwareChoice::show(*m_fwDlg) != wxID_OK)
        return;
    FirmwareConfigItemArray items;
    FirmwareConfigItemOwner owner;
    m_fwDlg->getFirmwareConfigItemArray(items, &owner);
    if (items.empty())
    {
        ProjectMessage("No firmware was chosen." + firmwareSources(), "New project", wxOK | wxICON_WARNING,
                       this);
        return;
    }
    m_items = std::move(items);
    m_owner = std::move(owner);
}

bool ProjectWizard::SetupAndSaveProject()
{
    // The wizard is modal: a refusal is told in a box over it, not only in the log behind it.
    const auto refuse = [this](const wxString& logLine, const wxString& text) {
        UserLog::uLog(UL_ERROR, logLine);
        ProjectMessage(text, "New project", wxOK | wxICON_WARNING, this);
        return false;
    };
    const wxString whereFrom = firmwareSources();
    if (m_items.empty())
        return refuse("Firmware not found! Choose a firmware.",
                      "No firmware is chosen for the project: press \"Firmware and patch selector\" and "
                      "choose one." +
                          whereFrom);
    FwPath* record = m_fwDlg->GetFwPath();
    if (!record)
        return refuse("Firmware not found!",
                      "The chosen firmware is no longer there: choose another." + whereFrom);
    const wxString name = m_name->GetValue();
    if (name.empty())
        return refuse("The project name field is empty!",
                      "The project has no name: type one in \"Project name\".");
    // Projects are the user's files: they go to the projects folder of the user's root, and always carry
    // the extension the choosers and the project list look for.
    wxString path = chooseSavePath(this, "Choose a file", DirHelper::GetPath(DH_PROJECTS, true), "*.quorprj",
                                   projectFileName(name));
    if (path.empty())
        return false;
    if (!path.Lower().EndsWith(".quorprj"))
        path += ".quorprj";
    if (wxFileName::Exists(path) &&
        ProjectMessage("The file " + path + " already exists.\nDo you want to replace it?", "Question",
                       wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES)
        return false;

    wxXmlDocument doc;
    wxXmlNode* root = element(nullptr, "QuorDeskProjectFile");
    doc.SetRoot(root);
    wxXmlNode* set = element(element(root, "ProjectSettings"), "set");
    set->AddAttribute("name", name);
    const FirmwareVersion& version = record->m_version;
    set->AddAttribute("firmwareversion", wxString::Format("%d.%d.%d", version.getMajor(), version.getMinor(),
                                                          version.getPatch()));
    set->AddAttribute("type", wxString::Format("%i", record->m_use16x14 ? 1 : 0));
    element(root, "ConfigFiles");
    wxXmlNode* firmwareFiles = element(root, "FirmwareFiles");
    for (FirmwareConfigItem* item : m_items)
    {
        if (item->m_type != "firmware_patch")
            continue;
        wxXmlNode* file = element(firmwareFiles, "File");
        file->AddAttribute("type", "firmware_patch");
        file->AddAttribute("name", item->m_name);
        file->AddAttribute("path", item->m_value);
        file->AddAttribute("active", "1");
    }

    wxString why;
    if (!Project::SaveXml(doc, path, 1, &why))
        return refuse("Could not save the project file.\nFile: " + path,
                      "The project could not be saved to " + path + (why.empty() ? wxString() : ": " + why) +
                          ".\nChoose a folder you may write to, such as " +
                          DirHelper::GetPath(DH_WORKDIR, false) + ".");
    m_savedPath = path;
    UserLog::uLog(UL_OK, "New project created and file saved.\nFile: " + path);
    return true;
}

void ProjectWizard::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case idFirmware:
        SetupFirmware();
        break;
    case idSave:
        if (SetupAndSaveProject())
            EndModal(wxID_OK);
        break;
    case idCancel:
        EndModal(wxID_CANCEL);
        break;
    case idSaveAndLoad:
        if (SetupAndSaveProject())
            EndModal(wxID_APPLY);
        break;
    default:
        break;
    }
}
