// The question put on a reconnect when the edited configuration differs from the ECU's: write the
// changes to the ECU, or drop them and read the ECU's configuration. The dialog only asks.
#pragma once

#include "canvas/bcParentPanel.h"

#include <wx/dialog.h>

class bcStaticBitmap;
class wxRadioButton;

/// The strip above the choices: "Config has been modified." and a picture of the direction.
class DcHeadPanel : public bcParentPanel
{
public:
    DcHeadPanel(wxWindow* parent, int id, int target);
    /// Shows the picture of the target: 0 towards the ECU, 1 from it, any other none.
    void SetTarget(int target);
    static wxString GetTargetIconFile(int target);
    int GetTarget() const { return m_target; }

private:
    bcStaticBitmap* m_picture = nullptr;
    int m_target = 0;
};

class DifferentConfigDialog : public wxDialog
{
public:
    enum
    {
        ID_WRITE = 2000,
        ID_DROP = 2001
    };
    /// What the user decided; Cancel (or closing the box) is an answer of its own: the edits stay
    /// queued and nothing is read, so a reconnect never throws away unsent work unasked.
    enum Answer
    {
        WRITE_CHANGES = 0,
        DROP_CHANGES = 1,
        CANCELLED = 2
    };

    DifferentConfigDialog(wxWindow* parent, int id, const wxString& title);

    /// Says which tables differ: those the user changed and those that differ without the user's change
    /// (a write would overwrite the ECU's with them). The write choice is preselected (and recommended)
    /// only when `writePreselected`; otherwise the drop choice is.
    void SetChanges(const wxArrayString& userTables, const wxArrayString& otherTables, bool writePreselected);
    /// The text that names the tables, every one; empty before SetChanges.
    wxString GetChangesText() const;
    /// Where that text shows: it scrolls where the screen does not hold it all.
    wxWindow* GetChangesWindow() const;

    /// 0 for the write choice, 1 for the drop choice.
    int GetChoosed() const;
    /// The answer of a dialog ended with `result` (wxID_OK or else).
    Answer GetAnswer(int result) const
    {
        return result == wxID_OK ? static_cast<Answer>(GetChoosed()) : CANCELLED;
    }
    DcHeadPanel* GetHeader() const { return m_header; }
    wxRadioButton* GetWriteChoice() const { return m_write; }
    wxRadioButton* GetDropChoice() const { return m_drop; }

    void OnRadio(wxCommandEvent& event);

private:
    void BuildGui();

    wxRadioButton* m_write = nullptr;
    wxRadioButton* m_drop = nullptr;
    DcHeadPanel* m_header = nullptr;
    class wxTextCtrl* m_changes = nullptr;
};
