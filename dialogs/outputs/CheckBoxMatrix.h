// The first-generation output matrix: one row per injector group, one check box per output, each row's
// bit-mask value, a text naming the functions that use the row's output and a toggle that tests the group,
// with the real-cylinder-order row above the grid. It reports every change to its observers at once and
// never talks to the device or the configuration itself; CheckBoxMatrixViewer does.
#pragma once
#include "common/Observable.h"
#include "dialogs/outputs/RealCylinderOrder.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/dynarray.h>
#include <wx/panel.h>

#include <map>
#include <vector>

class wxBoxSizer;
class wxCheckBox;
class wxComboBox;
class wxStaticBitmap;
class wxStaticText;
class wxToggleButton;

/// What a matrix shows: captions, the bound configuration symbol, the rows and the columns.
class CheckBoxMatrixDesc : public wxObject
{
public:
    wxString m_caption;
    wxString m_dialogName;
    wxString m_panelTitle;
    wxString m_symbolName;
    wxArrayString m_rowLabels;
    /// "#RRGGBB" per row.
    wxArrayString m_rowColours;
    /// Only their number counts: the number of columns.
    wxArrayString m_columnNames;
    /// The connector pin of each column.
    wxArrayInt m_pinNumbers;
    /// What a ticked box of each column adds to its row's value.
    wxArrayInt m_bitValues;

    wxDECLARE_ABSTRACT_CLASS(CheckBoxMatrixDesc);
};

extern const int ID_CBM_CYLORDER_COMBO;
extern const int ID_CBM_CYL_LEFT_ROTATE_BUTTON;
extern const int ID_CBM_CYL_RIGHT_ROTATE_BUTTON;

class CheckBoxMatrix : public wxPanel, public Observable
{
public:
    /// The test commands name groups 0-7 only.
    static constexpr int MAX_SIZE = 8;

    /// `desc` stays its creator's and must outlive the matrix.
    CheckBoxMatrix(CheckBoxMatrixDesc* desc, wxWindow* parent, int id);
    ~CheckBoxMatrix() override;

    /// The number of rows and of columns: that of the description's lists, the shortest one if they
    /// disagree, at most MAX_SIZE.
    int size() const { return m_size; }
    /// The row's value; 0 for a row that has none.
    int getValue(int row) const;
    /// Sets a cell without any event or notification and recomputes the row value.
    void setValue(int row, int column, bool ticked);
    void calcSummary(int row);
    /// The cell's box; null outside the grid.
    wxCheckBox* getObject(int row, int column) const;
    /// The row's usage text: black, or red followed by " (CONFLICTED: <conflict>)".
    void setOutput(int row, const wxString& name, bool conflicted, const wxString& conflict);
    static void setBold(wxWindow* window);
    /// Shows the firing arrow again (the picture does not depend on the count).
    void setInjectorNum(unsigned char count);

    /// Shows or hides the test buttons; hiding a pressed one switches its test off and releases it.
    void showTestButtons(bool show);
    /// Tells the observers to switch the group's test off; the buttons are left alone.
    void SwitchOffTests(unsigned char group);
    /// SwitchOffTests for every row whose button is pressed.
    void SwitchOffAllsignals();
    /// Releases a row's button (labelled "OFF") without telling anyone: a refused test never started.
    void releaseTestButton(int row);
    wxToggleButton* testButton(int row) const;
    wxStaticText* usageText(int row) const;
    wxStaticText* cylinderText(int row) const;

    /// An arrow from the base (x1, y1) to the tip (x2, y2) on a bitmap 30 pixels wide and y1 - y2 high.
    static wxBitmap getArrow(int x1, int y1, int x2, int y2);
    /// The arrow's polygon as drawn by getArrow.
    static std::vector<wxPoint> arrowPolygon(int x1, int y1, int x2, int y2);

    // The real cylinder order.
    int getCylComboIdx(unsigned char value) const { return RealCylinderOrder::packedIndex(value); }
    void updateCylOrderCombo(unsigned char max, unsigned char value);
    void refreshCylOrderText(unsigned char count);
    void showRealCylinderOrder(bool show);
    bool isRealCylinderOrderShown() const { return m_cylOrderShown; }
    void realCylinderOrderNotSupported();
    /// Loads the stored byte and the number of ignition outputs minus one, and shows them.
    void update(unsigned char max, unsigned char value);
    /// The byte to store: the user's choice, or the stored byte while it names no order.
    unsigned char getRealCylinderOrder() const { return m_realCylinderOrder; }
    wxComboBox* cylOrderCombo() const { return m_cylOrderCombo; }
    int cylRotate() const { return m_cylOrder.rotation(); }

    void OnCheckBox(wxCommandEvent& event);
    void OnTestButton(wxCommandEvent& event);
    void OnCylOrderCombo(wxCommandEvent& event);
    void OnCylRotButton(wxCommandEvent& event);

private:
    void BuildContent(wxWindow* parent, int id);
    void buildCylOrderRow(wxBoxSizer* main);
    void relayout();
    void writeBackCylOrder();

    CheckBoxMatrixDesc* m_desc;
    int m_size = 0;
    std::map<int, wxCheckBox*> m_cellBoxes;
    std::map<int, int> m_idToRow;
    std::map<int, int> m_idToColumn;
    std::map<int, int> m_rowValues;
    std::vector<wxStaticText*> m_usageTexts;
    std::vector<wxToggleButton*> m_testButtons;
    wxArrayInt m_testButtonIds;
    std::vector<wxStaticText*> m_cylinderTexts;
    wxStaticBitmap* m_arrowBitmap = nullptr;

    wxBoxSizer* m_cylOrderSizer = nullptr;
    wxComboBox* m_cylOrderCombo = nullptr;
    RealCylinderOrder::Choice m_cylOrder;
    unsigned char m_cylRotateMax = 0;
    unsigned char m_realCylinderOrder = RealCylinderOrder::NOT_SELECTED;
    bool m_cylOrderShown = false;

    wxDECLARE_EVENT_TABLE();
};
