/*
 * Edits one set of background picture settings: file, resize method, alignment, colour and an
 * enabled switch. The constructor copies the settings, and Build turns the copy into controls and
 * ends with the first preview. While the dialog is open, clicks change only the controls and the
 * dialog's working state; Save writes them to the copy when OK is pressed, so cancelling leaves
 * the copy as it came. The file chooser and the relative-path question go through replaceable
 * functions, so browsing can run without real message windows.
 */
#include "widgets/groups/BackgroundImageDialog.h"

#include "canvas/bcButton.h"
#include "canvas/bcParentPanel.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "common/ui/wxBitmapRefArray.h"
#include "controls/wxRadioBoxEx.h"
#include "drawing/DrawHelper.h"
#include "widgets/AlignmentHelper.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

namespace {
const char* const kPositionIcons[] = {"bgpos-suit.png", "bgpos-fill.png", "bgpos-mosaic.png",
                                      "bgpos-stretch.png", "bgpos-original.png"};
// The middle cell of the three by three alignment grid, whose cells are numbered row by row from 0
// to 8.
const int kCentre = 4;
const long kAlignButtonStyle = 0x1445;
const long kAlignGroup = 1;
const int kAlignGlyph = 16;

/// An image file's name as the program reads it: relative names belong to the program folder.
wxString resolved(const wxString& fileName)
{
    // An absolute name keeps its folder, while "images/a.png" is completed with the program
    // folder. Environment variables in a name are not expanded, since no flag asks for it.
    wxFileName name(fileName);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE,
                   DirHelper::GetPath(DH_PROGRAM, true));
    return name.GetFullPath();
}

wxBitmap emptyPicture(int size)
{
    wxImage image(size, size);
    // InitAlpha only creates the alpha channel; zeroing it is what makes the picture fully
    // transparent. The cast comes first so that the product is computed as size_t.
    image.InitAlpha();
    memset(image.GetAlpha(), 0, size_t(size) * size);
    return wxBitmap(image);
}

/// The name of the chosen resize method, empty when none is chosen.
wxString selectedMethod(const wxBitmapComboBoxEx* combo)
{
    // GetString needs a valid index, so having no selection is answered before it is called.
    const int chosen = combo->GetSelection();
    return chosen == wxNOT_FOUND ? wxString() : combo->GetString(chosen);
}

BackgroundImageDialog::Prompts defaultPrompts()
{
    BackgroundImageDialog::Prompts prompts;
    prompts.chooseImage = [](wxWindow* parent, const wxString& folder, const wxString& file) {
        wxFileDialog dialog(parent, "Choose an image", folder, file,
                            "Image files (bmp,gif,png,jpg)|*.bmp;*.gif;*.png;*.jpg;*.jpeg", wxFD_OPEN);
        // Cancelling gives an empty string, which OnButton takes as "nothing chosen".
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    };
    prompts.keepRelative = [](wxWindow* parent) {
        return wxMessageBox("Keep this as a relative path?", "Confirm", wxYES_NO | wxICON_QUESTION, parent) ==
               wxYES;
    };
    return prompts;
}
} // namespace

wxBEGIN_EVENT_TABLE(BackgroundImageDialog, wxDialog)
    EVT_BUTTON(BackgroundImageDialog::ID_BROWSE, BackgroundImageDialog::OnButton)
    EVT_BUTTON(wxID_OK, BackgroundImageDialog::OnButton)
    EVT_BUTTON(BackgroundImageDialog::ID_DELETE, BackgroundImageDialog::OnButton)
    EVT_COMBOBOX(BackgroundImageDialog::ID_POSITION, BackgroundImageDialog::OnCombo)
wxEND_EVENT_TABLE()

BackgroundImageDialog::Prompts& BackgroundImageDialog::Prompter()
{
    // Built on first use and shared by each dialog in the process, so a replaced prompt stays in
    // force until it is set again.
    static Prompts prompts = defaultPrompts();
    return prompts;
}

BackgroundImageDialog::BackgroundImageDialog(wxWindow* parent, const BackgroundImageSettings& settings)
    : wxDialog(parent, wxID_ANY, "Background settings", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_settings(settings)
{
    // Must be set before Build, which uses it for the empty picture, the space kept for the
    // preview and the shrinking of the first image.
    m_previewSize = 150;
    Build();
}

// The controls are child windows and go with the dialog.
BackgroundImageDialog::~BackgroundImageDialog() = default;

void BackgroundImageDialog::Build()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* fileSizer = new wxStaticBoxSizer(wxVERTICAL, this, "Image file");
    wxStaticBox* fileBox = fileSizer->GetStaticBox();
    auto* bag = new wxGridBagSizer(0, 0);
    auto* commands = new wxBoxSizer(wxVERTICAL);
    commands->Add(new wxStaticText(fileBox, wxID_ANY, "Preview:"), 0, wxALIGN_RIGHT | wxALL, 5);
    commands->Add(new wxButton(fileBox, ID_BROWSE, "Browse"), 0, wxALL, 5);
    commands->Add(new wxButton(fileBox, ID_DELETE, "Delete"), 0, wxALL, 5);
    m_enabled = new wxCheckBox(fileBox, wxID_ANY, "Enabled");
    m_enabled->SetValue(m_settings.m_enabled);
    commands->Add(m_enabled, 0, wxALL, 5);
    bag->Add(commands, wxGBPosition(0, 0));
    auto* previewSizer = new wxBoxSizer(wxVERTICAL);
    previewSizer->SetMinSize(wxSize(m_previewSize, m_previewSize));
    m_preview = new wxStaticBitmap(fileBox, wxID_ANY, emptyPicture(m_previewSize));
    previewSizer->Add(m_preview, 0, wxALL, 5);
    bag->Add(previewSizer, wxGBPosition(0, 1), wxGBSpan(3, 1));
    m_fileField = new wxTextCtrl(fileBox, wxID_ANY, m_settings.m_fileName, wxDefaultPosition, wxDefaultSize,
                                 wxTE_READONLY);
    bag->Add(m_fileField, wxGBPosition(3, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 5);
    // Why the preview stays empty: a file that is gone or that is no image.
    m_previewNote = new wxStaticText(fileBox, wxID_ANY, wxString());
    m_previewNote->SetForegroundColour(*wxRED);
    bag->Add(m_previewNote, wxGBPosition(4, 0), wxGBSpan(1, 2), wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    bag->AddGrowableCol(1);
    fileSizer->Add(bag, 1, wxEXPAND);
    top->Add(fileSizer, 0, wxEXPAND | wxALL, 5);

    auto* placeSizer = new wxStaticBoxSizer(wxVERTICAL, this, "Image positioning");
    wxStaticBox* placeBox = placeSizer->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2);
    grid->Add(new wxStaticText(placeBox, wxID_ANY, "Resize method"), 0, wxALL, 5);
    grid->Add(new wxStaticText(placeBox, wxID_ANY, "Alignment"), 0, wxALL, 5);
    m_posCombo = new wxBitmapComboBoxEx(placeBox, ID_POSITION, wxString(), wxDefaultPosition, wxDefaultSize,
                                        BackgroundImageSettings::GetPosTypeStrings(), wxCB_READONLY,
                                        wxDefaultValidator, "comboBox");
    wxBitmapRefArray icons;
    for (const char* icon : kPositionIcons)
        icons.Add(DrawHelper::GetBitmap(icon));
    m_posCombo->SetBitmaps(icons);
    // Wide enough for the longest name beside its icon and the drop-down button.
    int nameWidth = 0;
    for (const wxString& name : BackgroundImageSettings::GetPosTypeStrings())
        nameWidth = std::max(nameWidth, m_posCombo->GetTextExtent(name).x);
    // With icons 32 pixels wide and a longest name of 60, the minimum is 32 + 10 + 60 + 48 = 150
    // pixels.
    m_posCombo->SetMinSize(wxSize(m_posCombo->m_widestBmpWidth + 10 + nameWidth + 48, -1));
    // The stored type doubles as the index in the list. A type outside the list, such as -1,
    // leaves nothing selected, and Save then looks up an empty name.
    const long position = m_settings.m_posType;
    m_posCombo->SetSelection(position >= 0 && position < long(m_posCombo->GetCount()) ? int(position)
                                                                                      : wxNOT_FOUND);
    grid->Add(m_posCombo, 0, wxALL, 5);

    m_alignPanel =
        new bcParentPanel(placeBox, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* cells = new wxGridSizer(3);
    const int stored = AlignmentHelper::FlagToPos(m_settings.m_align);
    for (int i = 0; i < 9; ++i)
    {
        // The ids exist only at run time, so these buttons cannot stand in the event table. The
        // map leads from an id back to its cell, and the toggle event is connected on the panel
        // with the dialog as its receiver.
        const int id = wxNewId();
        const long flags = AlignmentHelper::PosToFlag(i);
        auto* button = new bcButton(m_alignPanel, id,
                                    AlignmentHelper::CreateImage(flags, kAlignGlyph, wxColour(0, 0, 0, 255)),
                                    wxDefaultPosition, wxSize(26, 26), kAlignButtonStyle);
        button->SetImgLabel(AlignmentHelper::CreateImage(flags, kAlignGlyph, wxColour(255, 255, 255, 255)),
                            BCB_IMG_PRESSED);
        button->SetGroupId(kAlignGroup);
        cells->Add(button->W(), 0, 0, 0);
        m_alignButtons[id] = i;
        m_alignPanel->Connect(id, wxEVT_TOGGLEBUTTON, wxCommandEventHandler(BackgroundImageDialog::OnButton),
                              nullptr, this);
        if (i == stored)
            button->SetToggleValue(true, true);
    }
    // Kept apart from the buttons' own state because Save reads the alignment from here. OnButton
    // and OnCombo must keep it in step with the pressed button.
    m_selectedPos = stored;
    m_alignPanel->SetSizer(cells);
    cells->Fit(m_alignPanel);
    grid->Add(m_alignPanel, 0, wxALL, 5);
    placeSizer->Add(grid, 1, wxEXPAND);
    top->Add(placeSizer, 0, wxEXPAND | wxALL, 5);

    auto* colourSizer = new wxStaticBoxSizer(wxVERTICAL, this, "Background colour");
    // The picker needs some colour to show, so an unset one appears as black. That black is not
    // stored unless the user picks a colour, which the flag below records.
    m_colour = new wxColourPickerCtrl(colourSizer->GetStaticBox(), wxID_ANY,
                                      m_settings.m_color.IsOk() ? m_settings.m_color : *wxBLACK,
                                      wxDefaultPosition, wxDefaultSize, wxCLRP_USE_TEXTCTRL);
    m_colour->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& event) {
        m_colourPicked = true;
        event.Skip();
    });
    colourSizer->Add(m_colour, 0, wxEXPAND | wxALL, 5);
    top->Add(colourSizer, 0, wxEXPAND | wxALL, 5);

    if (wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL))
        top->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);

    SetSizer(top);
    top->SetSizeHints(this);

    // Comes last because a file that fails to load writes to the note and resizes the dialog
    // through its sizer, so both must be in place.
    loadPreview(m_settings.m_fileName);
}

// Searches the map backwards, from cell to id, and gives wxID_NONE for a cell without a button.
int BackgroundImageDialog::AlignmentButtonId(int position) const
{
    for (const auto& button : m_alignButtons)
        if (button.second == position)
            return button.first;
    return wxID_NONE;
}

wxString BackgroundImageDialog::GetPreviewProblem() const
{
    return m_problem;
}

void BackgroundImageDialog::clearPreview()
{
    // The file field is left alone, so a name whose file cannot be shown stays visible and is
    // still saved.
    m_previewBitmap = wxBitmap();
    m_preview->SetBitmap(emptyPicture(m_previewSize));
    m_previewNote->SetLabel(wxString());
    m_problem.clear();
}

void BackgroundImageDialog::showProblem(const wxString& text)
{
    m_problem = text;
    m_previewNote->SetLabel(text);
    // Wraps at twice the preview size, 300 pixels for a preview of 150. Wrapping puts line breaks
    // into the label, while m_problem keeps the text unbroken.
    m_previewNote->Wrap(2 * m_previewSize);
    // The dialog grows to show the whole line.
    GetSizer()->SetSizeHints(this);
}

void BackgroundImageDialog::loadPreview(const wxString& fileName)
{
    // Clearing first means that each early return below leaves an empty preview, not the picture
    // of the file before.
    clearPreview();
    if (fileName.empty())
        return;
    const wxString path = resolved(fileName);
    if (!wxFileName::FileExists(path))
    {
        showProblem("The image file does not exist: " + wxFileName(path).GetFullName());
        return;
    }
    wxImage image;
    {
        // A damaged file is told below the preview, not in the toolkit's own message boxes.
        wxLogNull quiet;
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
        {
            showProblem("The file cannot be read as an image: " + wxFileName(path).GetFullName());
            return;
        }
    }
    m_previewBitmap = wxBitmap(DrawHelper::BoxShrink(image, m_previewSize));
    m_preview->SetBitmap(m_previewBitmap);
}

void BackgroundImageDialog::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_BROWSE)
    {
        const wxString current = m_fileField->GetValue();
        // An empty field opens the images folder rather than the program folder itself.
        const wxString start = current.empty() ? wxString() : resolved(current);
        const wxString chosen =
            Prompter().chooseImage ? Prompter().chooseImage(this, DirHelper::GetPath(DH_IMAGES, false), start)
                                   : wxString();
        // A cancelled choice leaves both the field and the preview as they were.
        if (chosen.empty())
            return;
        wxString stored = chosen;
        if (Prompter().keepRelative && Prompter().keepRelative(this))
        {
            wxFileName relative(chosen);
            // With the program in /opt/app, a choice of /opt/app/images/a.png is stored as
            // images/a.png. If no relative path can be made, the absolute one is kept.
            if (relative.MakeRelativeTo(DirHelper::GetPath(DH_PROGRAM, true)))
                stored = relative.GetFullPath();
        }
        m_fileField->SetValue(stored);
        loadPreview(chosen);
        Layout();
        Refresh();
    }
    else if (id == ID_DELETE)
    {
        // Only the setting is emptied; the image file stays on disk.
        m_fileField->Clear();
        clearPreview();
        Refresh();
    }
    else if (id == wxID_OK)
    {
        // The settings must be written before the modal loop ends, since the caller goes on from
        // there. EndModal is valid only for a modal dialog, so otherwise just the return code is
        // set.
        Save();
        if (IsModal())
            EndModal(wxID_OK);
        else
            SetReturnCode(wxID_OK);
    }
    else
    {
        // Looked up with find, because indexing with an unknown id would add an entry for cell 0.
        Int2IntHashBase::const_iterator found = m_alignButtons.find(id);
        if (found != m_alignButtons.end())
            m_selectedPos = found->second;
    }
}

void BackgroundImageDialog::OnCombo(wxCommandEvent&)
{
    const long method = BackgroundImageSettings::PosStringToType(selectedMethod(m_posCombo));
    // The other methods keep the alignment the user chose.
    if (method != BackgroundImageSettings::Suit && method != BackgroundImageSettings::Fill)
        return;
    // A picture fitted to the page is centred.
    if (auto* centre = wxDynamicCast(m_alignPanel->SearchWidget(AlignmentButtonId(kCentre)), bcButton))
        centre->SetToggleValue(true, true);
    // Set directly, so that the saved alignment does not depend on the toggle above sending an
    // event.
    m_selectedPos = kCentre;
}

void BackgroundImageDialog::Save()
{
    m_settings.m_fileName = m_fileField->GetValue();
    m_settings.m_posType = BackgroundImageSettings::PosStringToType(selectedMethod(m_posCombo));
    m_settings.m_align = AlignmentHelper::PosToFlag(m_selectedPos);
    m_settings.m_enabled = m_enabled->GetValue();
    // An unset colour stays unset when the user has not touched the picker; otherwise the black
    // shown in its place would be saved as a choice.
    if (m_colourPicked || m_settings.m_color.IsOk())
        m_settings.m_color = m_colour->GetColour();
}
