// The standard button row of a canvas dialog: OK/Yes/Save on the left of No, Cancel, Apply and Help, all
// pushed to the right edge.
#pragma once

#include <wx/sizer.h>

class bcButton;

class bcStdDialogButtonSizer : public wxBoxSizer
{
public:
    bcStdDialogButtonSizer();
    ~bcStdDialogButtonSizer() override;

    /// Files the button by its id (OK, Yes, Save, Apply, No, Cancel, Help, context help); others are ignored.
    void AddButton(bcButton* button);
    void SetAffirmativeButton(bcButton* button) { m_buttonAffirmative = button; }
    void SetNegativeButton(bcButton* button) { m_buttonNegative = button; }
    void SetCancelButton(bcButton* button) { m_buttonCancel = button; }
    /// Lays the filed buttons out once: a stretching spacer, then affirmative, negative, cancel, apply, help.
    void Realize();

    bcButton* GetAffirmativeButton() const { return m_buttonAffirmative; }
    bcButton* GetApplyButton() const { return m_buttonApply; }
    bcButton* GetNegativeButton() const { return m_buttonNegative; }
    bcButton* GetCancelButton() const { return m_buttonCancel; }
    bcButton* GetHelpButton() const { return m_buttonHelp; }

private:
    // Widgets of the dialog's host, not owned here.
    bcButton* m_buttonAffirmative = nullptr;
    bcButton* m_buttonApply = nullptr;
    bcButton* m_buttonNegative = nullptr;
    bcButton* m_buttonCancel = nullptr;
    bcButton* m_buttonHelp = nullptr;
};
