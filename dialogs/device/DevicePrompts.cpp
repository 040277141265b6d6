/*
 * Links the numbers behind each prompt's buttons to the named answers that callers work with. A
 * choice prompt's constructor gathers its choices, makes its texts with messageText and passes
 * both to build, which creates one button per choice with the choice's id; OnButton then ends the
 * modal run with the id pressed, and the matching mapping function turns it into an answer.
 * Several prompts use the same small numbers, so a result has meaning only through the mapping of
 * its own prompt. A closed prompt returns wxID_CANCEL, which is none of those numbers and so falls
 * to the mapping's default. The two upload choosers build their own layout straight on wxDialog.
 */
#include "dialogs/device/DevicePrompts.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/QuorMessage.h"
#include "firmware/id/ECUInfo.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/panel.h>

#include <vector>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// The result ids of the prompts' buttons; the answers above them are named in PromptAnswers.h.
enum SaveConfigResult
{
    // The numbers do not give the button order: SaveConfigErrorDialog places the MSQ export (4)
    // before Cancel (3).
    SaveWebTool = 0,
    SaveDownload = 1,
    SaveDownloadTo = 2,
    SaveCancel = 3,
    SaveMsqExport = 4
};
enum ModeResult
{
    // Shared by BootModeDialog and TriggerFrameModeDialog, which lets modeAnswerOf serve both.
    ModeStay = 0,
    ModeLeave = 1
};
enum ConnectedConfigResult
{
    // These are button ids, not the bits of `flags`: bit 2 alone brings in the buttons with ids 1
    // and 2.
    OpenUpload = 0,
    OpenUploadAdvanced = 1,
    OpenVerify = 2,
    OpenGoOffline = 3,
    OpenCancel = 4
};
enum FirmwareUploadResult
{
    FirmwareWizard = 0,
    FirmwareUpload = 1,
    FirmwareCancel = 2
};
// The Zelta helper's buttons end its run with their place counted from 1.
enum ZeltaResult
{
    // ZeltaCfgUploadHelperDlg creates its buttons with ids 0 to 2 and adds one on a press, so
    // these values must stay one above the button's place: the second button, id 1, gives 2.
    ZeltaEarlier = 1,
    ZeltaDefault = 2,
    ZeltaSkip = 3
};
} // namespace

SaveConfigAnswer saveConfigAnswerOf(int result)
{
    switch (result)
    {
    case SaveWebTool:
        return SaveConfigAnswer::WebTool;
    case SaveDownload:
        return SaveConfigAnswer::Download;
    case SaveDownloadTo:
        return SaveConfigAnswer::DownloadTo;
    case SaveMsqExport:
        return SaveConfigAnswer::MsqExport;
    // Takes the Cancel button (3), wxID_CANCEL from the close box and any number without a case,
    // so an unexpected result starts no action.
    default:
        return SaveConfigAnswer::Cancel;
    }
}

ModeAnswer modeAnswerOf(int result)
{
    switch (result)
    {
    case ModeStay:
        return ModeAnswer::Stay;
    case ModeLeave:
        return ModeAnswer::Leave;
    // Neither mode prompt has a Cancel button, so Escape and the close box both arrive as
    // wxID_CANCEL and get an answer of their own, distinct from Stay and Leave.
    default:
        return ModeAnswer::Closed;
    }
}

ConnectedConfigAnswer connectedConfigAnswerOf(int result)
{
    switch (result)
    {
    case OpenUpload:
        return ConnectedConfigAnswer::Upload;
    case OpenUploadAdvanced:
        return ConnectedConfigAnswer::UploadAdvanced;
    case OpenVerify:
        return ConnectedConfigAnswer::Verify;
    case OpenGoOffline:
        return ConnectedConfigAnswer::GoOffline;
    default:
        return ConnectedConfigAnswer::Cancel;
    }
}

FirmwareUploadAnswer firmwareUploadAnswerOf(int result)
{
    switch (result)
    {
    case FirmwareWizard:
        return FirmwareUploadAnswer::Wizard;
    case FirmwareUpload:
        return FirmwareUploadAnswer::Upload;
    default:
        return FirmwareUploadAnswer::Cancel;
    }
}

ZeltaConfigAnswer zeltaConfigAnswerOf(int result)
{
    switch (result)
    {
    case ZeltaEarlier:
        return ZeltaConfigAnswer::EarlierConfig;
    case ZeltaDefault:
        return ZeltaConfigAnswer::DefaultConfig;
    // ZeltaSkip has no case of its own: 3 lands here together with wxID_CANCEL and unknown
    // numbers.
    default:
        return ZeltaConfigAnswer::Skip;
    }
}

// Reads a zero-based choice; a negative one, such as the -1 of "nothing selected", gives Cancel.
// uploadConfigTypeOf is the inverse: 1 becomes TableB and goes back to 1, and Cancel becomes -1.
UploadTarget uploadTargetOf(int chosen)
{
    switch (chosen)
    {
    case 0:
        return UploadTarget::TableA;
    case 1:
        return UploadTarget::TableB;
    case 2:
        return UploadTarget::BothTables;
    default:
        return UploadTarget::Cancel;
    }
}

int uploadConfigTypeOf(UploadTarget target)
{
    switch (target)
    {
    case UploadTarget::TableA:
        return 0;
    case UploadTarget::TableB:
        return 1;
    case UploadTarget::BothTables:
        return 2;
    // Leaves the switch for the -1 below. Without a default label, a compiler that checks enum
    // switches can point out a target added later.
    case UploadTarget::Cancel:
        break;
    }
    return -1;
}

// ---- the common layout --------------------------------------------------------------------------

ChoicePromptDialog::ChoicePromptDialog(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    // The close box gives no choice; Escape presses the Cancel choice where there is one, as its button
    // would, and gives no choice otherwise.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        // EndModal may only be called during a modal run. A prompt shown modeless is just hidden,
        // so its object lives on until its owner destroys it.
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Hide();
    });
    // The hook sees the key before the focused button does. m_cancelId is read at the moment of
    // the key press, so the value that build sets later counts: Escape gives 3 in
    // SaveConfigErrorDialog and wxID_CANCEL in BootModeDialog. Other keys must be skipped, or Tab
    // and Enter would stop working.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && IsModal())
            EndModal(m_cancelId);
        else
            event.Skip();
    });
}

// The returned window is a wxStaticText, which the constructors rely on when they cast it back to
// call Wrap. It is a child of the dialog at once, but stands in no sizer until build places it.
wxWindow* ChoicePromptDialog::messageText(const wxString& text, int points, bool bold)
{
    auto* label = new wxStaticText(this, wxID_ANY, text);
    wxFont font = label->GetFont();
    if (points > 0)
        font.SetPointSize(points);
    if (bold)
        font.MakeBold();
    label->SetFont(font);
    return label;
}

// Call it once, at the end of a constructor: it creates the buttons and fits the window to what it
// was given, so texts have to be wrapped before.
void ChoicePromptDialog::build(const std::vector<wxWindow*>& messageRows, const std::vector<Choice>& choices,
                               bool icon)
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* message = new wxBoxSizer(wxHORIZONTAL);
    if (icon)
        message->Add(
            new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX)), 0,
            wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* row : messageRows)
        texts->Add(row, 1, wxALL, 5);
    message->Add(texts, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    main->Add(message, 0, wxEXPAND);
    main->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (const Choice& choice : choices)
    {
        // The label decides, not the id: a choice with another wording gets neither the right-hand
        // place nor the Escape key. The spacer goes in front of the button, so Cancel has to be
        // the last choice to stand alone at the right end.
        if (choice.label == "Cancel")
        {
            buttons->AddStretchSpacer(1);
            m_cancelId = choice.id;
        }
        buttons->Add(new wxButton(this, choice.id, choice.label), 0, wxALL, 5);
        // A button press travels up to the dialog as a command event, so binding there by id is
        // enough. Each choice of a prompt needs a distinct id, because the id is also the result.
        Bind(wxEVT_BUTTON, &ChoicePromptDialog::OnButton, this, choice.id);
    }
    main->Add(buttons, 0, wxEXPAND);
    SetSizerAndFit(main);
    SetInitialSize(GetBestSize());
}

// In a modeless prompt the press is only recorded and the window stays open; the opener reads it
// with GetReturnCode.
void ChoicePromptDialog::OnButton(wxCommandEvent& event)
{
    if (IsModal())
        EndModal(event.GetId());
    else
        SetReturnCode(event.GetId());
}

// ---- the prompts --------------------------------------------------------------------------------

OpenQuorCfgDialog::OpenQuorCfgDialog(wxWindow* parent, int id, const wxString&, long flags,
                                     const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : ChoicePromptDialog(parent, id, "Open QuorCfg", pos, size, style, name)
{
    // The unnamed title parameter is ignored in favour of the fixed caption. As an example, flags
    // 13 (1 + 4 + 8) gives "Config upload", "Go offline" and "Cancel". Without bit 8 Escape
    // returns wxID_CANCEL, which connectedConfigAnswerOf also reads as Cancel.
    std::vector<Choice> choices;
    if (flags & 1)
        choices.push_back({OpenUpload, "Config upload"});
    if (flags & 2)
    {
        choices.push_back({OpenUploadAdvanced, "Config Upload Advanced"});
        choices.push_back({OpenVerify, "Config Verify"});
    }
    if (flags & 4)
        choices.push_back({OpenGoOffline, "Go offline"});
    if (flags & 8)
        choices.push_back({OpenCancel, "Cancel"});
    build({messageText("ECU is connected. Please, choose an option.", 12, true)}, choices);
}

AdvFirmwareUploadDialog::AdvFirmwareUploadDialog(wxWindow* parent, int id, const wxString&, long flags,
                                                 const wxPoint& pos, const wxSize& size, long style,
                                                 const wxString& name)
    : ChoicePromptDialog(parent, id, "Firmware Upload", pos, size, style, name)
{
    // Here Cancel is bit 4, not 8 as in OpenQuorCfgDialog: flags 5 shows the wizard and Cancel.
    std::vector<Choice> choices;
    if (flags & 1)
        choices.push_back({FirmwareWizard, "Firmware Upload Wizard"});
    if (flags & 2)
        choices.push_back({FirmwareUpload, "Firmware Upload"});
    if (flags & 4)
        choices.push_back({FirmwareCancel, "Cancel"});
    const wxString text =
        wxString("Please preferrably  use the Firmware Update Wizard instead.\n") +
        "With this dialog, after new firmware successfully uploaded,\n" +
        "you must MANUALLY upload the saved .quorcfg with IDENTICAL DEVICE SERIALNUMBER.\n" +
        "Uploading a full .quorcfg from a different device is not sufficient to get ECU calibrations "
        "right.\n" +
        "The  Firmware Update Wizard does it for you automatically.";
    build({messageText(text, 0, false)}, choices);
}

SaveConfigErrorDialog::SaveConfigErrorDialog(wxWindow* parent, int id, const wxString&,
                                             const wxString& firmwareVersion, bool online,
                                             const wxString& reason, const wxPoint& pos, const wxSize& size,
                                             long style, const wxString& name)
    : ChoicePromptDialog(parent, id, "Save Config Warning", pos, size, style, name)
{
    StringHash values;
    values["firmware_version"] = firmwareVersion;
    // The same `online` flag picks the text and adds the two download buttons below, so the
    // wording and the choices have to be changed together.
    const QuorMessage message = QuorMessageHashHelper::GetQuorMsg(
        online ? "online_save_config_str" : "offline_save_config_str", &values);
    std::vector<Choice> choices = {{SaveWebTool, "Firmware web tool"}};
    if (online)
    {
        choices.push_back({SaveDownload, "Config Download"});
        choices.push_back({SaveDownloadTo, "Config Download To ..."});
    }
    // What the program holds can always be kept: the MSQ export names each value without the header.
    choices.push_back({SaveMsqExport, "MSQ export"});
    // Kept last for build's right-hand placing. Online the ids run 0, 1, 2, 4, 3 from left to
    // right, offline 0, 4, 3.
    choices.push_back({SaveCancel, "Cancel"});
    auto* text = messageText(PlainCatalogueText(message.m_html), 0, false);
    // Wrap measures with the label's current font, so it has to follow messageText, which sets the
    // font, and come before build, which measures the result.
    static_cast<wxStaticText*>(text)->Wrap(420);
    if (reason.empty())
    {
        build({text}, choices);
        return;
    }
    auto* why = messageText("Can't save config: " + reason, 0, false);
    static_cast<wxStaticText*>(why)->Wrap(420);
    build({why, text}, choices);
}

BootModeDialog::BootModeDialog(const FirmwareInfo& info, wxWindow* parent, int id, const wxString&,
                               const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : ChoicePromptDialog(parent, id, "Boot Mode Detected", pos, size, style, name), m_info(info)
{
    auto* detected = messageText(
        PlainCatalogueText(QuorMessageHashHelper::GetQuorMsg("boot_mode_detected", nullptr).m_html), 12,
        true);
    static_cast<wxStaticText*>(detected)->Wrap(420);
    auto* device = messageText("Device: " + ECUInfo::getDeviceAsString(m_info.getDevice()), 8, true);
    auto* reason = messageText(stayReason(m_info), 8, true);
    build({detected, device, reason}, {{ModeStay, "Stay"}, {ModeLeave, "Leave"}});
}

// A raw byte other than zero is shown as it is. With a zero byte the decoded state stands in, cut
// to its low eight bits: state 5 shows as 0x05, and a negative state as 0x00.
wxString BootModeDialog::stayReason(const FirmwareInfo& info)
{
    // The byte as the bootloader sent it: a state without a text of its own still shows its code.
    const unsigned raw = info.m_bootStateChar
                             ? info.m_bootStateChar
                             : (info.getBootState() >= 0 ? unsigned(info.getBootState()) & 0xFF : 0u);
    return "Stay reason: " + ECUInfo::getBootStateAsString(info.getBootState()) +
           wxString::Format(" (0x%02X)", raw);
}

TriggerFrameModeDialog::TriggerFrameModeDialog(wxWindow* parent)
    : ChoicePromptDialog(parent, wxID_ANY, "Trigger Frame Mode detected", wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_DIALOG_STYLE, "dialogBox")
{
    StringHash none;
    auto* text = messageText(
        PlainCatalogueText(QuorMessageHashHelper::GetQuorMsg("tf_mode_detected", &none).m_html), 0, true);
    static_cast<wxStaticText*>(text)->Wrap(420);
    build({text}, {{ModeStay, "Stay"}, {ModeLeave, "Leave"}});
}

// ---- the configuration upload choosers ----------------------------------------------------------

CfgUploadDlg::CfgUploadDlg(wxWindow* parent, wxString& fileName)
    : wxDialog(parent, wxID_ANY, "Select config file to upload")
{
    // `fileName` only fills the field here; a file picked with Browse is held in m_fileNameText.
    // The field is read-only, so the user can change the path through the chooser alone.
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(
        new wxStaticText(this, wxID_ANY,
                         "Select a config file to upload. Press now OK to upload the latest config file\n"
                         "to the ECU or you can browse for another file and then press OK\n"
                         "You can skip this step by pressing Cancel"),
        0, wxEXPAND | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_fileNameText =
        new wxTextCtrl(this, wxID_ANY, fileName, wxDefaultPosition, wxSize(380, -1), wxTE_READONLY);
    row->Add(m_fileNameText, 1, wxEXPAND | wxALL, 3);
    auto* browse = new wxButton(this, wxID_ANY, "Browse");
    row->Add(browse, 0, wxALL, 3);
    main->Add(row, 0, wxEXPAND | wxALL, 5);
    main->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(main);
    browse->Bind(wxEVT_BUTTON, &CfgUploadDlg::onBrowseButtons, this);
}

void CfgUploadDlg::onBrowseButtons(wxCommandEvent&)
{
    const wxString current = m_fileNameText->GetValue();
    // The chooser starts beside the file shown. An empty field, or a bare file name without a
    // folder, starts it in the work directory.
    wxString folder = current.empty() ? wxString() : wxFileName(current).GetPath(wxPATH_GET_VOLUME);
    if (folder.empty())
        folder = DirHelper::GetPath(DH_WORKDIR, true);
    wxFileDialog chooser(this, "Choose quorcfg file", folder, wxFileName(current).GetFullName(),
                         "QUOR Config files (*.quorcfg)|*.quorcfg", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() == wxID_OK)
        m_fileNameText->SetValue(chooser.GetPath());
    // Scrolls the field back to its first character, since a long path may otherwise show just its
    // end.
    m_fileNameText->ShowPosition(0);
}

wxString CfgUploadDlg::latestConfigFile(const wxString& folder)
{
    wxArrayString files;
    if (!wxDir::Exists(folder))
        return wxString();
    FileHelper::GetAllFiles(folder, &files, "*.quorcfg", wxDIR_FILES);
    wxString latest;
    wxDateTime newest;
    for (const wxString& file : files)
    {
        const wxDateTime changed = wxFileName(file).GetModificationTime();
        // Files without a readable time are passed over, and `newest` is tested for validity
        // before it is compared, as an invalid wxDateTime must not be. The strict comparison keeps
        // the first of two files with equal times. If no file has a valid time the result is
        // empty.
        if (changed.IsValid() && (!newest.IsValid() || changed > newest))
        {
            newest = changed;
            latest = file;
        }
    }
    return latest;
}

ZeltaCfgUploadHelperDlg::ZeltaCfgUploadHelperDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Warning")
{
    auto* panel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    panel->SetBackgroundColour(wxColour(255, 255, 255));
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    const wxString picture = DirHelper::GetPath(DH_ICONS, true) + "ul-warning-xl.png";
    wxBitmap warning = wxFileName::FileExists(picture)
                           ? wxBitmap(picture, wxBITMAP_TYPE_PNG)
                           : wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX);
    grid->Add(new wxStaticBitmap(panel, wxID_ANY, warning), 0, wxALL, 15);
    auto* text = new wxStaticText(
        panel, wxID_ANY,
        wxString("Config has not been saved before firmware upload,\nbecause files are missing from the "
                 "appropriate directory.\n") +
            "You can download them via the Firmware Webtool\n\nYou can now continue to upload an earlier "
            "config "
            "(NOT RECOMMENDED!) or " +
            "you can upload the default firmware config. The default firmware configs can be found in the "
            "'defaultfirmwareconfigs'" +
            " directory of the QuorDesk installation.\n\n" + "Please choose!");
    text->Wrap(300);
    grid->Add(text, 0, wxALL, 5);
    panel->SetSizer(grid);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const char* const labels[] = {"Upload an\nearlier config", "Upload a default\nfirmware config",
                                  "Skip config upload"};
    // The loop index is the button id and the label's place in one, so reordering the labels
    // changes what ZeltaResult has to say.
    for (int id = 0; id < 3; ++id)
    {
        buttons->Add(new wxButton(this, id, labels[id], wxDefaultPosition, wxSize(120, 40)), 0, wxALL, 3);
        Bind(wxEVT_BUTTON, &ZeltaCfgUploadHelperDlg::OnButton, this, id);
    }
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(panel, 0, wxEXPAND | wxALL, 2);
    main->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 3);
    SetSizerAndFit(main);
}

void ZeltaCfgUploadHelperDlg::OnButton(wxCommandEvent& event)
{
    // Pressing "Skip config upload", id 2, ends the run with 3, which is ZeltaSkip. The shift
    // keeps 0 from being a result; ids outside the three buttons are ignored.
    const int id = event.GetId();
    if (id < 0 || id > 2)
        return;
    if (IsModal())
        EndModal(id + 1);
    else
        SetReturnCode(id + 1);
}
