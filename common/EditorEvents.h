// Events between GUI objects: table editing, statistics-table clicks, the output matrix, wizard pages,
// commands to the main window, page show and hide, the replay slider, and the two
// command-event types for a changed editor value and a needed user-menu rebuild.
#pragma once

#include "common/EventSupport.h"
#include "common/StateWizardStepResult.h"
#include "common/wxVariantHash.h"

#include <wx/event.h>
#include <wx/variant.h>

class TableEditorEvent;
class TableEvent;
class CheckBoxMatrixEvent;
class StateWizardPageEvent;
class QuorGUICommandEvent;
class BackgroundImageEvent;
class PagePerformEvent;
class SliderPosEvent;
class TablePanel;
class StateWizardPageBase;

wxDECLARE_EVENT(EVT_TABLE_EDITOR, TableEditorEvent);
wxDECLARE_EVENT(wxEVT_TABLE, TableEvent);
wxDECLARE_EVENT(wxEVT_CHECKBOXMATRIX, CheckBoxMatrixEvent);
wxDECLARE_EVENT(wxEVT_STATEWIZARD_PAGE_CHANGED, StateWizardPageEvent);
wxDECLARE_EVENT(wxEVT_QUOR_GUI_COMMAND, QuorGUICommandEvent);
wxDECLARE_EVENT(wxEVT_BACKGROUND_IMAGE_CHANGED, BackgroundImageEvent);
wxDECLARE_EVENT(wxEVT_PAGE_SHOW, PagePerformEvent);
wxDECLARE_EVENT(wxEVT_PAGE_HIDE, PagePerformEvent);
wxDECLARE_EVENT(wxEVT_SLIDERPOS, SliderPosEvent);
// Plain command events: the int carries the sender's detail (the changed index, or 1).
wxDECLARE_EVENT(EditorValueChangedEvent, wxCommandEvent);
wxDECLARE_EVENT(RefreshUserMenuEvent, wxCommandEvent);

// What the user did to a table in the grid editor; the kind is the id.
class TableEditorEvent : public wxEvent
{
public:
    enum EventType
    {
        CELL_CHANGED = 0,
        ROW_AXIS_EDITED = 1,
        ROW_AXIS_MOVED = 2,
        ROW_INSERTED = 3,
        COL_AXIS_EDITED = 4,
        COL_AXIS_MOVED = 5,
        COL_INSERTED = 6,
        CELLS_COPIED = 7,
        ALL_UNDONE = 9,
        SELECTION_INTERPOLATED = 11,
        CELLS_CHANGED = 12,
        WRITE_REQUESTED = 13,
        BURN_REQUESTED = 14,
        REFRESH_REQUESTED = 15,
        IMPORT_REQUESTED = 16,
        REMAP_REQUESTED = 17,
        CURSOR_MOVED = 18,
        CELLS_RESIZED = 19,
        /// Accept All Changes: the grid's values are the ECU's from now on.
        ALL_ACCEPTED = 20
    };

    explicit TableEditorEvent(int id = 0);
    // `kind` is an EventType value; it becomes the id.
    TableEditorEvent(int kind, int row, int col, double value);
    TableEditorEvent(const TableEditorEvent& other);

    wxEvent* Clone() const override { return new TableEditorEvent(*this); }

    wxString ToString() const;

    int GetRow() const { return m_row; }
    void SetRow(int row) { m_row = row; }
    int GetCol() const { return m_col; }
    void SetCol(int col) { m_col = col; }
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    wxString GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = CloneString(name); }
    bool IsReadAfterWrite() const { return m_readAfterWrite; }
    void SetIsReadAfterWrite(bool flag) { m_readAfterWrite = flag; }
    bool IsFast() const { return m_fast; }
    void SetIsFast(bool flag) { m_fast = flag; }

private:
    TableEditorEvent& operator=(const TableEditorEvent&) = delete;

    int m_row = -1;
    int m_col = -1;
    double m_value = 0.0;
    wxString m_name;
    bool m_readAfterWrite = false;
    bool m_fast = false;

    wxDECLARE_DYNAMIC_CLASS(TableEditorEvent);
};

// A table cell position (row, column); (-1, -1), the default, is no cell.
struct cell
{
    int row = -1;
    int col = -1;

    bool operator==(const cell& other) const { return row == other.row && col == other.col; }
    bool operator!=(const cell& other) const { return !(*this == other); }
};

constexpr cell invalid_cell{-1, -1};

// A click on a statistics-table cell; climbs the window hierarchy when left unhandled.
class TableEvent : public wxEvent
{
public:
    enum TableEventType
    {
        TABLE_EVENT_NONE = 0,
        TABLE_EVENT_RIGHT_CLICK = 3
    };

    explicit TableEvent(int id = -1);
    // `type` is a TableEventType value; the id is -1.
    TableEvent(int type, int row, int col);
    TableEvent(const TableEvent& other);

    wxEvent* Clone() const override { return new TableEvent(*this); }

    // (row, column) when both are 0 or more, else invalid_cell.
    cell GetCell() const;

    int GetRow() const { return m_row; }
    void SetRow(int row) { m_row = row; }
    int GetCol() const { return m_col; }
    void SetCol(int col) { m_col = col; }
    wxVariant GetValue() const { return DeepCopyVariant(m_value); }
    void SetValue(const wxVariant& value) { m_value = DeepCopyVariant(value); }
    int GetValueType() const { return m_valueType; }
    void SetValueType(int type) { m_valueType = type; }
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    // Not owned.
    TablePanel* GetPanel() const { return m_panel; }
    void SetPanel(TablePanel* panel) { m_panel = panel; }

private:
    TableEvent& operator=(const TableEvent&) = delete;

    int m_row = -1;
    int m_col = -1;
    wxVariant m_value;
    int m_valueType = 0;
    int m_type = TABLE_EVENT_NONE;
    TablePanel* m_panel = nullptr;

    wxDECLARE_DYNAMIC_CLASS(TableEvent);
};

// A toggled cell (kind 1), a switched row (kind 2) or a chosen WBO2 channel (kind 3) of the output
// matrix; climbs the window hierarchy when left unhandled.
class CheckBoxMatrixEvent : public wxEvent
{
public:
    enum Kind
    {
        KIND_NONE = 0,
        KIND_CELL = 1,
        KIND_ROW = 2,
        KIND_WBO2 = 3
    };

    explicit CheckBoxMatrixEvent(int id = 0);
    CheckBoxMatrixEvent(unsigned row, unsigned col, bool state);
    CheckBoxMatrixEvent(unsigned row, bool state);

    wxEvent* Clone() const override { return new CheckBoxMatrixEvent(*this); }

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    unsigned int GetRow() const { return m_row; }
    void SetRow(unsigned int row) { m_row = row; }
    unsigned int GetCol() const { return m_col; }
    void SetCol(unsigned int col) { m_col = col; }
    bool IsState() const { return m_state; }
    void SetIsState(bool state) { m_state = state; }
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }

private:
    int m_kind = KIND_NONE;
    unsigned int m_row = 0;
    unsigned int m_col = 0;
    bool m_state = false;
    int m_value = 0;

    wxDECLARE_DYNAMIC_CLASS(CheckBoxMatrixEvent);
};

// The page a step-list wizard shows now and the step result that led to it.
class StateWizardPageEvent : public wxEvent
{
public:
    explicit StateWizardPageEvent(int id = 0, wxEventType type = wxEVT_STATEWIZARD_PAGE_CHANGED);

    wxEvent* Clone() const override { return new StateWizardPageEvent(*this); }

    StateWizardStepResult GetResult() const { return m_result; }
    void SetResult(const StateWizardStepResult& result) { m_result = result; }
    // Not owned: the page outlives the event.
    StateWizardPageBase* GetPage() const { return m_page; }
    void SetPage(StateWizardPageBase* page) { m_page = page; }

private:
    StateWizardStepResult m_result;
    StateWizardPageBase* m_page = nullptr;

    wxDECLARE_DYNAMIC_CLASS(StateWizardPageEvent);
};

// A command to the main window; the command code comes before the id.
class QuorGUICommandEvent : public wxEvent
{
public:
    enum Command
    {
        CMD_NONE = 0,
        CMD_OPEN_LOG = 1,
        CMD_OPEN_CONFIG = 2,
        CMD_OPEN_FILE = 3,
        CMD_OPEN_LOG_SEPARATELY = 4,
        CMD_PREFS_ECU_COMM = 5,
        CMD_PREFS_GPS_COMM = 6,
        CMD_OPEN_CONFIG_PATH = 7,
        CMD_OPEN_LOG_PATH = 8,
        CMD_GAUGE_GROUP_SHOWN = 9,
        CMD_SHOW_TRIGGER_LOG = 10,
        CMD_OPEN_PREFERENCES = 11,
        CMD_EDIT_MODE_CHANGED = 100
    };

    explicit QuorGUICommandEvent(int command = 0, int id = 0);
    QuorGUICommandEvent(const QuorGUICommandEvent& other);

    wxEvent* Clone() const override { return new QuorGUICommandEvent(*this); }

    // Stores a copy under `name`, replacing what was there.
    void SetValue(const wxString& name, const wxVariant& value);
    // A copy of the value under `name`, or of `defaultValue`; never inserts.
    wxVariant GetValue(const wxString& name, const wxVariant& defaultValue) const;

    int GetCommand() const { return m_command; }
    void SetCommand(int command) { m_command = command; }
    wxVariant GetVariant() const { return DeepCopyVariant(m_variant); }
    void SetVariant(const wxVariant& value) { m_variant = DeepCopyVariant(value); }
    wxVariantHash GetValues() const { return m_values; }
    void SetValues(const wxVariantHash& values) { m_values = values; }

private:
    QuorGUICommandEvent& operator=(const QuorGUICommandEvent&) = delete;

    int m_command;
    wxVariant m_variant;
    wxVariantHash m_values;

    wxDECLARE_DYNAMIC_CLASS(QuorGUICommandEvent);
};

// The background image of all gauge groups was chosen and saved.
class BackgroundImageEvent : public wxEvent
{
public:
    explicit BackgroundImageEvent(int id = 0);

    wxEvent* Clone() const override { return new BackgroundImageEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(BackgroundImageEvent);
};

// A page panel is about to be shown (wxEVT_PAGE_SHOW) or hidden (wxEVT_PAGE_HIDE).
class PagePerformEvent : public wxEvent
{
public:
    explicit PagePerformEvent(int id = 0, wxEventType type = wxEVT_PAGE_SHOW);

    wxEvent* Clone() const override { return new PagePerformEvent(*this); }

private:
    wxDECLARE_DYNAMIC_CLASS(PagePerformEvent);
};

// The replay slider moved; the per cent follows position and maximum while the maximum is not 0.
class SliderPosEvent : public wxEvent
{
public:
    explicit SliderPosEvent(int id = 0);

    wxEvent* Clone() const override { return new SliderPosEvent(*this); }

    int GetPos() const { return m_pos; }
    void SetPos(int pos);
    unsigned int GetMax() const { return m_max; }
    void SetMax(unsigned int max);
    // -1.0 while unknown.
    double GetPercent() const { return m_percent; }

private:
    void updatePercent();

    int m_pos = 0;
    unsigned int m_max = 0;
    double m_percent = -1.0;

    wxDECLARE_DYNAMIC_CLASS(SliderPosEvent);
};
