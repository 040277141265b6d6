// The injector output panel: the eight injector outputs assigned to the eight injector groups on a check-box
// matrix, each group's function and WBO2 channel, the assigned pins in the group colours on the connector
// drawing, the real cylinder order, and a testing mode that switches groups on by hand and always off
// again. The panel is its own button-row controller; its configuration binding is STViewerCBMatrix2.
#pragma once
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "dialogs/outputs/RealCylinderOrder.h"
#include "firmware/id/FirmwareVersion.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/panel.h>

#include <memory>

class CheckBoxMatrix2;
class CheckBoxMatrixEvent;
class CommandRequestBase;
class EconosealPanel;
class STViewerCBMatrix2;
class wxComboBox;
class wxStaticBoxSizer;

class CheckBoxMatrixViewer2 : public wxPanel, public StaticViewersController
{
public:
    static constexpr int ID_TEST_MODE = 6000;
    static constexpr int ID_CYL_ORDER = 6001;
    static constexpr int ID_ROTATE_LEFT = 6002;
    static constexpr int ID_ROTATE_RIGHT = 6003;
    static const char* const GROUP_COLOURS[8];

    /// Builds the panel and, when the description has "h0", its binding, registered with the data
    /// manager and filled at once. `engine` tells the testing mode whether the ECU is connected and the
    /// engine stopped.
    CheckBoxMatrixViewer2(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols,
                          CommandRequestBase* request, const FirmwareVersion& version,
                          OutputTestGuard::EngineState engine);
    /// Switches every group under test off, then unregisters and deletes the binding.
    ~CheckBoxMatrixViewer2() override;

    int getNumOfInjectors() const { return m_numOfInjectors; }
    /// Clamps to 1-8, rebuilds the row order, the separator line and the row labels.
    void setNumOfInjectors(int n);
    void setInjGroupValue(unsigned group, int mask);
    int getInjGroupValue(unsigned group) const { return group <= 7 ? m_injGroupValues[group] : 0; }
    void setOutputName(int group, const wxString& name, bool conflicted, const wxString& conflictWith);
    void setSecondWBO2Enabled(bool enabled);
    /// A second WBO2 sensor is enabled and the firmware is 1.2.13 or later.
    bool isWBO2ChannelsEnabled() const;
    void setWBO2Channel(int group, int channel);
    int getWBO2Channel(int group) const { return group >= 0 && group <= 7 ? m_wbo2Channels[group] : 0; }
    unsigned char getRealCylinderOrder() const { return m_cylOrder.byteToStore(); }
    /// Shows the firing-order row only when the output count matches the cylinder count.
    void updateRealCylinderOrder(unsigned char ignchmax, unsigned char alternateCyl, unsigned char value);

    int getInjGroupIdx(unsigned row) const { return row <= 7 ? m_injGroupIdx[row] : 0; }
    int getGuiRow(unsigned group) const { return group <= 7 ? m_guiRow[group] : 0; }
    int separatorRow() const { return m_separatorRow; }

    /// The link went away: every group under test is switched off and testing ends.
    void onLinkLost();
    bool isTesting() const { return m_guard.isTesting(); }

    CheckBoxMatrix2* matrix() const { return m_matrix; }
    EconosealPanel* pins() const { return m_econosealPanel; }
    wxComboBox* testModeCombo() const { return m_testModeCombo; }
    wxComboBox* cylOrderCombo() const { return m_cylOrderCombo; }
    STViewerCBMatrix2* binding() const { return m_binding.get(); }

private:
    void buildGUI();
    void makeMap();
    void updateLabels();
    void setOnlyOneCheckBoxPerCol(unsigned row, unsigned col);
    void setEconosealPanel(unsigned row, unsigned col, bool on);
    void updateInjGroupValuesFromGui();
    void updateStaticModel();
    void leaveTesting();
    void showRealCylinderOrder(bool show);
    void refreshCylOrderText();

    void OnCheckBoxMatrix(CheckBoxMatrixEvent& event);
    void OnTestModeCombo(wxCommandEvent& event);
    void OnRealCylinderOrderCombo(wxCommandEvent& event);
    void OnCylRotButton(wxCommandEvent& event);

    SymbolTable* m_symbolTable;
    CommandRequestBase* m_request;
    FirmwareVersion m_firmwareVersion;
    OutputTestGuard m_guard;
    wxComboBox* m_testModeCombo = nullptr;
    wxStaticBoxSizer* m_cylOrderBox = nullptr;
    wxComboBox* m_cylOrderCombo = nullptr;
    CheckBoxMatrix2* m_matrix = nullptr;
    EconosealPanel* m_econosealPanel = nullptr;
    std::unique_ptr<STViewerCBMatrix2> m_binding;
    int m_numOfInjectors = 1;
    RealCylinderOrder::Choice m_cylOrder;
    bool m_secondWBO2Enabled = false;
    int m_injGroupIdx[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int m_guiRow[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    int m_injGroupValues[8] = {};
    int m_wbo2Channels[8] = {};
    int m_separatorRow = -1;
};
