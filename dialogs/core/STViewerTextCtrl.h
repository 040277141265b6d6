// The numeric text field of a data-defined dialog, bound to one configuration symbol, and the shared
// steps of every field viewer: conditions, the changed-value colour and the write sequence.
#pragma once

#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

class wxWindow;

namespace ViewerSteps {
/// Enables by the enable condition and shows the row by the visible condition (empty: no change), then
/// repaints. A condition whose result is no number counts as true.
void applyConditions(wxWindow* control, wxWindow* parent, STDataMgrBase* manager, const wxString& enable,
                     const wxString& visible);
/// Black while the ECU holds the edited value, red otherwise.
void applyColour(wxWindow* control, STDataMgrBase* manager, const Symbol& symbol);
/// updateModel, requestWrite, the deferred refresh of every viewer, then the dialog's revalidation.
void writeSequence(STDataViewerBase* viewer, wxWindow* parent);
} // namespace ViewerSteps

class STViewerTextCtrl : public wxTextCtrl, public STDataViewerBase
{
public:
    static const char* const OutOfRangeMessage;
    static const char* const OutOfRangeCaption;

    STViewerTextCtrl(wxWindow* parent, int id, const wxString& value, const wxPoint& pos, const wxSize& size,
                     long style, const wxValidator& validator = wxDefaultValidator,
                     const wxString& name = wxTextCtrlNameStr);

    void setFormat(int digits);
    void setSymbol(const Symbol& symbol) { m_symbol = symbol; }
    void setConditions(const wxString& enable, const wxString& visible)
    {
        m_enableCondition = enable;
        m_visibleCondition = visible;
    }
    const Symbol& getSymbol() const { return m_symbol; }
    double getValue() const { return m_value; }

    /// Whether the text differs from what the last refresh showed, letter case aside.
    bool isValueChanged() const;
    /// Whether the typed number lies outside Lo .. Hi; a text that is no number is not out of range.
    bool isValueOutOfRange() const;
    /// Takes the typed entry: a text that is no number, or one the raw storage cannot hold, is refused
    /// (the stored value shows again, nothing is written); one outside Lo .. Hi is put to the user.
    void acceptGuiValue();
    /// The out-of-range question: Yes the typed value, No the limit passed, Cancel the previous value.
    void acceptSelectedValue();
    void updateAndValidateModelAndViewers();
    void ReValidate();

    /// Shows the edited value, except over text typed into the focused field and not yet accepted.
    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "STViewerTextCtrl - symbol: " + m_symbol.getName(); }
    std::vector<Symbol*> getSymbols() override { return {new Symbol(m_symbol)}; }

private:
    void OnEnter(wxCommandEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    /// Puts back what the last refresh showed.
    void refuse(const wxString& why);

    wxWindow* m_parent;
    wxString m_format;
    wxString m_enableCondition;
    wxString m_visibleCondition;
    Symbol m_symbol;
    double m_value = 0.0;
    wxString m_shownText;
    bool m_prompting = false;
};

/// A caption line of a dialog; only its visible condition acts.
class STViewerStaticText : public wxStaticText, public STDataViewerBase
{
public:
    STViewerStaticText(wxWindow* parent, int id, const wxString& label, const wxString& visibleCondition);

    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "STViewerStaticText"; }

private:
    wxString m_visibleCondition;
};
