// A small dialog that lists an array of integers (axis header values) and inserts a row derived from its
// neighbours at an index the user picks; every insertion goes straight into the caller's array.
#pragma once

#include <wx/dialog.h>
#include <wx/dynarray.h>
#include <wx/hashmap.h>

class wxButton;
class wxComboBox;
class wxFlexGridSizer;
class wxStaticBoxSizer;

using IntArray = wxArrayInt;
WX_DECLARE_STRING_HASH_MAP(wxFlexGridSizer*, SizerHash1);

class ArrayEditorDialog : public wxDialog
{
public:
    /// Window id of the insertion-index chooser.
    static constexpr int RowComboId = 1000;

    ArrayEditorDialog(IntArray* array, wxWindow* parent, int id);
    ~ArrayEditorDialog() override;

    void addBox(const wxString& title);
    void showArray();
    void insertRow();
    void addDialogButtons();
    void OnComboBoxSelected(wxCommandEvent& event);

    /// The value an insertion at `index` puts into `array`: a copy of the first or last element at the
    /// ends, the truncated mean of the neighbours between them, and 0 when there is nothing to copy.
    static int ValueToInsert(const IntArray& array, int index);

    wxComboBox* GetRowCombo() const { return m_rowCombo; }
    wxFlexGridSizer* GetHeadersGrid() const;

private:
    int m_boxCount = 0;
    wxStaticBoxSizer* m_mainSizer = nullptr;
    wxFlexGridSizer* m_currentGrid = nullptr;
    wxComboBox* m_rowCombo = nullptr;
    SizerHash1 m_boxes;
    wxButton* m_okButton = nullptr;
    wxString m_headersTitle;
    IntArray* m_array = nullptr;

    wxDECLARE_EVENT_TABLE();
};
