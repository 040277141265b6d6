// ExpressionPanel: the editor of the expression library - a "Filters" and an "Expressions" page on
// which an entry is chosen or named, its formula and used-by list edited, symbol names inserted, and
// the entry saved or deleted. All data lives in the store; the panel keeps only what its controls show.
#pragma once

#include <wx/panel.h>

class wxComboBox;
class wxNotebook;
class wxTextCtrl;

class PageBase : public wxPanel
{
public:
    PageBase(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
             const wxString& name);

    /// Fills the name list from the store.
    virtual void refreshCombo() = 0;
    virtual void buildGUI() = 0;
    virtual void OnComboBox(wxCommandEvent& event) = 0;

    wxComboBox* m_nameCombo = nullptr;
    wxTextCtrl* m_expressionText = nullptr;
    wxTextCtrl* m_usedByText = nullptr;

protected:
    void buildRows(const wxString& nameLabel, const wxString& formulaLabel);
    /// Shows the entry read for the combo's current name; a name without entry leaves the boxes.
    void showEntry(bool found, const wxString& formula, const wxString& usedBy);

private:
    void OnComboSelected(wxCommandEvent& event) { OnComboBox(event); }
};

class FilterPage : public PageBase
{
public:
    FilterPage(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name);
    void refreshCombo() override;
    void buildGUI() override;
    void OnComboBox(wxCommandEvent& event) override;
};

class ExpressionPage : public PageBase
{
public:
    ExpressionPage(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name);
    void refreshCombo() override;
    void buildGUI() override;
    void OnComboBox(wxCommandEvent& event) override;
};

class ExpressionPanel : public wxPanel
{
public:
    ExpressionPanel(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "panel");

    void OnValidate(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);

    wxNotebook* m_notebook = nullptr;
    FilterPage* m_filterPage = nullptr;
    ExpressionPage* m_expressionPage = nullptr;
    wxComboBox* m_symbolCombo = nullptr;

    static int idComboId();
    static int idValidBtt();
    static int idSaveBtt();
    static int idDelexpr();
    static int idSymbols();
    static int idAddsymb();

private:
    PageBase* selectedPage() const;
};
