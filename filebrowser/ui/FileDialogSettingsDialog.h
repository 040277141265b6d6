// The column chooser of the open dialog: which columns show and in which order. "Name" stays first and
// shown; "Save and close" stores the lines and ends with 1.
#pragma once
#include <wx/dialog.h>

class wxCheckListBox;

class FileDialogSettingsDialog : public wxDialog
{
public:
    explicit FileDialogSettingsDialog(wxWindow* parent);

    wxCheckListBox* checkList() const { return m_checkList; }
    /// Exchanges two lines (text and check) and selects `to`.
    void SwapLines(const int& from, const int& to);
    /// "Move up" (-1) or "Move down" (+1) of the selected line; the first line never moves.
    void MoveSelected(int direction);
    void Save();

private:
    void OnSave(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnMoveButton(wxCommandEvent& event);

    wxCheckListBox* m_checkList = nullptr;
    int m_moveUp;
    int m_moveDown;
};
