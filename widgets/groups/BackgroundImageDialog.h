// "Background settings": the background of a gauge carrier, edited on a copy of its settings: the image
// file with a preview, whether it is shown, the resize method, one of nine alignments and the colour.
#pragma once

#include "common/Containers.h"
#include "widgets/BackgroundImage.h"

#include <wx/dialog.h>

#include <functional>

class bcParentPanel;
class wxBitmapComboBoxEx;
class wxCheckBox;
class wxColourPickerCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class BackgroundImageDialog : public wxDialog
{
public:
    enum
    {
        ID_BROWSE = 0,
        ID_DELETE = 1,
        ID_POSITION = 2,
    };

    /// How the dialog asks for an image file and whether to keep it relative; tests answer for the user.
    struct Prompts
    {
        /// (parent, starting folder, default file): the chosen image's full path, empty when cancelled.
        std::function<wxString(wxWindow*, const wxString&, const wxString&)> chooseImage;
        /// True when the user keeps the name relative to the program folder.
        std::function<bool(wxWindow*)> keepRelative;
    };
    static Prompts& Prompter();

    /// Edits a copy of `settings`; after wxID_OK, `m_settings` holds the edited settings.
    BackgroundImageDialog(wxWindow* parent, const BackgroundImageSettings& settings);
    ~BackgroundImageDialog() override;

    void Build();
    /// Copies the controls into `m_settings`; only OK runs it.
    void Save();

    void OnButton(wxCommandEvent& event);
    void OnCombo(wxCommandEvent& event);

    /// The window id of the alignment button of a cell 0 to 8, or wxID_NONE.
    int AlignmentButtonId(int position) const;
    int GetSelectedPosition() const { return m_selectedPos; }
    /// The picture shown, scaled into the preview box; not ok when there is none.
    const wxBitmap& GetPreviewBitmap() const { return m_previewBitmap; }
    /// Why the image is not shown; empty while it is or while no file is named.
    wxString GetPreviewProblem() const;

    BackgroundImageSettings m_settings;

    wxBitmapComboBoxEx* m_posCombo = nullptr;
    wxStaticBitmap* m_preview = nullptr;
    wxTextCtrl* m_fileField = nullptr;
    Int2IntHash m_alignButtons;
    bcParentPanel* m_alignPanel = nullptr;
    wxCheckBox* m_enabled = nullptr;
    wxColourPickerCtrl* m_colour = nullptr;
    int m_previewSize = 150;

private:
    /// Shows the image of the file (relative names against the program folder), or why it cannot.
    void loadPreview(const wxString& fileName);
    void clearPreview();
    void showProblem(const wxString& text);

    int m_selectedPos = 0;
    wxBitmap m_previewBitmap;
    wxStaticText* m_previewNote = nullptr;
    wxString m_problem;
    /// The stored colour may be unset (the page's own); it stays unset unless the user picks one.
    bool m_colourPicked = false;

    wxDECLARE_EVENT_TABLE();
};
