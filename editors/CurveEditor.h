// The curve editor: one curve of the ECU description (a pair of configuration arrays, x bins and y bins)
// shown as a grid of two text columns beside a point graph in which points are selected and dragged.
// Edits are queued and written in batches by a one-second timer; the live value of the curve's realtime
// symbol is marked on the graph; on a dashboard in edit mode a menu switches the editor to another curve.
#pragma once

#include "common/Containers.h"
#include "data/HeldElements.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "editors/AggGraphControl.h"
#include "parsers/EditorDescs.h"
#include "widgets/table/UserConfigGaugeBase.h"

#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/valtext.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class FirmwareConfigLoader;
class STDataModelBase;
class Symbol;
class SymbolMgr;
class UpdateViewerEvent;
class wxHotKeyManager;
class wxPanel;
class wxStaticText;

class CurveEditor : public UserConfigGaugeBase,
                    public RTDataViewerBase,
                    public STDataViewerBase,
                    public agg_graph_control::EventHandler
{
public:
    /// Gauge type of the curve editor in the widget creator table.
    static constexpr int GaugeTypeId = 16;

    struct TextCtrlPos
    {
        int col = 0;
        unsigned row = 0;
        bool operator<(const TextCtrlPos& other) const
        {
            if (unsigned(col) != unsigned(other.col))
                return unsigned(col) < unsigned(other.col);
            return row < other.row;
        }
        bool operator==(const TextCtrlPos& other) const { return col == other.col && row == other.row; }
        bool operator!=(const TextCtrlPos& other) const { return !(*this == other); }
    };
    static const TextCtrlPos INVALID_TEXT_CTRL_POS;

    struct ColumnDesc
    {
        std::unique_ptr<Symbol> symbol;
        wxString format;
        double resolution = 0;
        double smallStep = 0;
        double largeStep = 0;
        double min = 0;
        double max = 0;
        bool editable = false;
    };

    CurveEditor(wxWindow* parent, int id, QuorCurveDialogDesc* curve, SymbolMgr* symbols,
                GaugeGroupManagerIF* groupManager, GaugeDescManager* gaugeStore, GaugeProperties& record);
    /// Writes what is still queued to the curve it was edited on before anything goes.
    ~CurveEditor() override;

    /// Installs the creator of gauge type 16 and the editor's default hot-key profile.
    static void RegisterCreator();
    /// How an import failure reaches the user; a message box unless replaced (tests).
    static std::function<void(const wxString& message)>& ImportErrorReporter();

    bool init(STDataMgrBase* stDataMgr, RTDataMgrBase* rtDataMgr, QuorCurveDialogDescH* curves);
    bool initSymbols();
    void setupColumnDescs();
    void buildGUI();
    wxString getDialogName() const { return m_desc ? m_desc->name : wxString(); }
    static wxString getFormat(int digits) { return wxString::Format("%%.%df", digits); }
    bool isXBinSequence() const;
    void fillXBinSequence();

    // STDataViewerBase
    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "CurveEditor " + getDialogName(); }

    // RTDataViewerBase
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValue(double) override {}
    void SetValueIdx(int) override {}

    // UserConfigGaugeBase
    void AppendPopupMenu(wxMenu& menu) override;
    void SetEditMode(bool edit) override;
    void b_refreshData() override { readData(); }
    void b_writeData() override { writeData(); }
    void b_burnData() override { burnData(); }
    void b_UnRegisterViewer() override;
    void importFromFile(const wxString& path) override;
    void onDropFiles(const wxArrayString& files) override { onDropFilesResult(files); }
    /// True when the drop was one existing file (imported when its extension is "quorcfg" or "txt").
    bool onDropFilesResult(const wxArrayString& files);
    /// The import with its outcome: a file the loader cannot parse or refuses to load changes nothing and is
    /// reported with the loader's reasons.
    bool importFile(const wxString& path, wxString* error);
    /// Puts the file's values of the curve into its viewers; false, with nothing changed and the reasons in
    /// the loader's errors, when the loader refuses the file, or in `why` (the lines it left out, each with
    /// its line and reason) when the load took nothing of the file for the curve.
    bool loadStaticViewers(FirmwareConfigLoader& loader, wxString* why = nullptr);
    void loadModelFromDialog(STDataModelBase& model);

    // agg_graph_control::EventHandler
    void onEmptyAreaSelected() override;
    void onPointSelected(int index) override;
    void onPointsSelected(int index) override;
    void onPointDeselected(int index) override;
    void onPointMoved(const agg_graph_control::Point& point) override;
    void onPointDropped() override;

    // Shown values and cells.
    void updateViewerValuesFromECU();
    void updateTextControls();
    void updateTextCtrl(const TextCtrlPos& cell);
    void updateGraphCtrl();
    wxRealPoint getViewerPoint(unsigned row) const { return m_points[row]; }
    double getViewerValue(const TextCtrlPos& cell) const;
    void setViewerValue(const TextCtrlPos& cell, double value);
    /// The value the column's field holds nearest `value` inside the column's limits: the raw number it
    /// becomes, rounded once, brought back through the field's scale and translate.
    double fieldValue(int col, double value) const;
    /// What the cell shows: its value to the column's digits, or whole where those digits would read as
    /// another value and the value is one the user or a tool made since the last refresh.
    wxString cellText(const TextCtrlPos& cell) const;
    /// True where the column's digits cannot show the cell's value (its point is ringed on the graph).
    bool isOffDigits(const TextCtrlPos& cell) const;
    bool isChangedOrNotWritten(const TextCtrlPos& cell);
    bool isSelected(const TextCtrlPos& cell) const { return m_selected.count(cell) != 0; }
    bool isRowSelected(unsigned row) const;

    // Selection and editing.
    void select(const TextCtrlPos& cell, bool focus, bool keepRowUnmarked = false);
    void deselect(TextCtrlPos cell, bool keepRowUnmarked = false);
    void deselectAll();
    void selectAll();
    void selectNext();
    void selectNextRow();
    void selectNextCol();
    void selectRows();
    void navigate();
    bool acceptAction(const wxKeyEvent& event);
    bool acceptAction(const wxMouseEvent& event);
    void setNextTextCtrlPos();
    bool canDoAction();
    void doAction();
    void update(const TextCtrlPos& cell, bool increase, bool small);
    void changeViewerValue(const TextCtrlPos& cell, bool increase, bool small);
    /// Takes the cell's text as the user's value; false where it is as shown or holds no number.
    bool updateViewerFromTextCtrl(const TextCtrlPos& cell);
    void interpolate();
    wxTextValidator getValidator() const;

    // Writes.
    void addEcuUpdateRequest(const TextCtrlPos& cell);
    void OnEcuUpdateTimer(wxTimerEvent& event);
    /// Writes every queued cell to the current curve and empties the queue (the timer's work).
    void flushEcuUpdateRequests();
    void updateECU(const TextCtrlPos& cell);

    // Cursor, menu, switch.
    void OnUpdateValue(UpdateViewerEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouseRightClick(wxMouseEvent& event);
    void OnPopupMenuChangeCurve(wxCommandEvent& event);
    QuorCurveDialogDesc* findCurveByTitle(const wxString& title) const;
    void ChangeCurve(const wxString& title);

    // Cell handlers.
    void OnMouseLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnText(wxCommandEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnSetFocus(wxFocusEvent& event);

    // Read access for hosts and tests.
    AggGraphControl* GetGraph() const { return m_graph; }
    wxPanel* GetContentPanel() const { return m_panel; }
    wxTextCtrl* GetCell(const TextCtrlPos& cell) const;
    unsigned GetPointCount() const { return m_pointCount; }
    const ColumnDesc& GetColumn(int col) const { return m_columnDescs[col]; }
    const std::set<TextCtrlPos>& GetSelection() const { return m_selected; }
    const std::set<TextCtrlPos>& GetPendingWrites() const { return m_ecuUpdateRequests; }
    QuorCurveDialogDesc* GetCurve() const { return m_desc; }
    /// The text shown instead of grid and graph when a bin symbol is missing (empty otherwise).
    wxString GetProblemText() const;
    wxTimer& GetEcuUpdateTimer() { return m_ecuUpdateTimer; }
    TextCtrlPos GetSelectionStart() const { return m_selectionStart; }
    TextCtrlPos GetCurPos() const { return m_curPos; }

private:
    TextCtrlPos cellOf(int windowId) const;
    const Symbol* columnSymbol(int col) const { return m_columnDescs[col].symbol.get(); }
    void addConfigletPanel() {}
    void buildProblemPanel(const wxString& text);
    void destroyContent();

    QuorCurveDialogDesc* m_desc = nullptr;
    SymbolMgr* m_symbolMgr = nullptr;
    QuorCurveDialogDescH* m_curves = nullptr;
    wxString m_xRealTimeName, m_yRealTimeName;
    wxString m_yBinName;
    Symbol* m_xBinSymbol = nullptr;
    /// The x symbol of a generated x axis; only the editor holds it.
    std::unique_ptr<Symbol> m_sequenceSymbol;
    wxString m_sequenceName = "SEQUENCE";
    unsigned m_pointCount = 0;
    std::vector<wxRealPoint> m_points;
    /// What the last refresh showed of each point, x and y, and the ECU's numbers behind it.
    HeldElements m_held[2];
    std::vector<ColumnDesc> m_columnDescs;
    std::vector<wxTextCtrl*> m_textCtrls[2];
    std::unordered_map<int, TextCtrlPos> m_ctrlPos;
    std::set<TextCtrlPos> m_selected;
    std::set<unsigned> m_changedRows;
    std::set<TextCtrlPos> m_ecuUpdateRequests;
    TextCtrlPos m_curPos, m_nextPos;
    TextCtrlPos m_selectionStart;
    unsigned m_action = 0;
    bool m_symbolsRegistered = false;
    bool m_selectingByCode = false;
    bool m_keysActive = false;
    bool m_readBackAfterWrite = false;
    bool m_symbolsOk = false;
    wxPanel* m_panel = nullptr;
    wxStaticText* m_problem = nullptr;
    AggGraphControl* m_graph = nullptr;
    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    std::map<int, wxString> m_menuCurves;
    wxTimer m_ecuUpdateTimer;
    double m_cursorValue = 0;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CurveEditor);
    wxDECLARE_EVENT_TABLE();

public:
    CurveEditor();
};
