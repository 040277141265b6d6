// The injector output matrix: eight injector groups (rows) by the eight injector outputs of the 36-pin
// connector (columns), with each row's function text, WBO2 channel choice and test toggle. It keeps no
// model; every user action is posted to the parent as a CheckBoxMatrixEvent.
#pragma once
#include <wx/panel.h>

#include <map>

class wxCheckBox;
class wxComboBox;
class wxGridBagSizer;
class wxStaticLine;
class wxStaticText;
class wxToggleButton;

class CheckBoxMatrix2 : public wxPanel
{
public:
    struct CheckBoxPos
    {
        unsigned row;
        unsigned col;
    };
    /// The connector pin of each output column.
    static constexpr int OUTPUT_PINS[8] = {7, 19, 8, 20, 9, 18, 6, 17};

    explicit CheckBoxMatrix2(wxWindow* parent);

    unsigned getRowCount() const { return 8; }
    unsigned getColCount() const { return 8; }
    /// Sets a box without raising an event; out-of-range cells are ignored.
    void setCheckBox(unsigned row, unsigned col, bool checked);
    bool getCheckBox(unsigned row, unsigned col) const;
    /// The row label's text and its background colour ("#FF0000").
    void setRowLabel(unsigned row, const wxString& text, const wxString& colour);
    /// The row's function text: black, or red followed by " (CONFLICTED: <conflictWith>)".
    void setOutput(int row, const wxString& name, bool conflicted, const wxString& conflictWith);
    /// Shows the separator line under one row (none for a row outside 0-7).
    void showLine(int row);
    void showTestButtons(bool show);
    /// Shows the channel headers and the choices of the first `count` rows (at most 8).
    void showWBO2Channels(unsigned count);
    void hideWBO2Channels();
    /// "FIRST" for channel <= 0, "SECOND" above; raises no event.
    void setWBO2Channel(unsigned row, int channel);
    void showRealCylinderOrder(bool show);
    void setRealCylinderOrder(unsigned position, const wxString& text);

    wxCheckBox* checkBox(unsigned row, unsigned col) const { return m_checkBoxes[row * 8 + col]; }
    wxToggleButton* testButton(unsigned row) const { return m_testButtons[row]; }
    wxComboBox* wbo2Combo(unsigned row) const { return m_wbo2Combos[row]; }
    wxStaticLine* line(unsigned row) const { return m_lines[row]; }
    wxStaticText* rowLabel(unsigned row) const { return m_rowLabels[row]; }
    wxStaticText* outputLabel(unsigned row) const { return m_outputLabels[row]; }
    wxStaticText* cylOrderLabel(unsigned row) const { return m_cylOrderLabels[row]; }
    wxStaticText* wbo2Header() const { return m_wbo2Header; }

private:
    void build();
    void relayout();
    void post(wxEvent& event);
    void onCheckBox(wxCommandEvent& event);
    void onTestButton(wxCommandEvent& event);
    void onWBO2Combo(wxCommandEvent& event);

    wxCheckBox* m_checkBoxes[64] = {};
    wxStaticText* m_cylOrderLabels[8] = {};
    wxStaticText* m_rowLabels[8] = {};
    wxStaticText* m_outputLabels[8] = {};
    wxStaticLine* m_lines[8] = {};
    wxComboBox* m_wbo2Combos[8] = {};
    wxToggleButton* m_testButtons[8] = {};
    wxStaticText* m_wbo2Header = nullptr;
    wxStaticText* m_channelHeader = nullptr;
    std::map<int, CheckBoxPos> m_checkBoxPos;
    std::map<int, unsigned> m_testButtonRows;
    std::map<int, unsigned> m_wbo2ComboRows;
    wxGridBagSizer* m_sizer = nullptr;
};
