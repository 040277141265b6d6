/*
 * Defines the GUI event types and ties each event class to its type in the constructors. A sender
 * builds an event and fills it through setters, and Clone then runs the copy constructor, so a
 * queued event is a separate object. Three classes write that copy constructor by hand to pass
 * text or variants through CloneString and DeepCopyVariant; a field added to one of them must be
 * added there too, or clones carry its default value.
 */
#include "common/EditorEvents.h"

wxDEFINE_EVENT(EVT_TABLE_EDITOR, TableEditorEvent);
// The macro creates objects by class name through a default constructor, so each class here needs
// a constructor whose arguments all have defaults.
wxIMPLEMENT_DYNAMIC_CLASS(TableEditorEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_TABLE, TableEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TableEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_CHECKBOXMATRIX, CheckBoxMatrixEvent);
wxIMPLEMENT_DYNAMIC_CLASS(CheckBoxMatrixEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_STATEWIZARD_PAGE_CHANGED, StateWizardPageEvent);
wxIMPLEMENT_DYNAMIC_CLASS(StateWizardPageEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_QUOR_GUI_COMMAND, QuorGUICommandEvent);
wxIMPLEMENT_DYNAMIC_CLASS(QuorGUICommandEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_BACKGROUND_IMAGE_CHANGED, BackgroundImageEvent);
wxIMPLEMENT_DYNAMIC_CLASS(BackgroundImageEvent, wxEvent);

// Both types carry the same class, so a handler bound to both tells show from hide by the event
// type alone.
wxDEFINE_EVENT(wxEVT_PAGE_SHOW, PagePerformEvent);
wxDEFINE_EVENT(wxEVT_PAGE_HIDE, PagePerformEvent);
wxIMPLEMENT_DYNAMIC_CLASS(PagePerformEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_SLIDERPOS, SliderPosEvent);
wxIMPLEMENT_DYNAMIC_CLASS(SliderPosEvent, wxEvent);

wxDEFINE_EVENT(EditorValueChangedEvent, wxCommandEvent);
wxDEFINE_EVENT(RefreshUserMenuEvent, wxCommandEvent);

TableEditorEvent::TableEditorEvent(int id) : wxEvent(id, EVT_TABLE_EDITOR) {}

// The kind travels as the event id, so a handler bound with an id receives just that kind of edit.
TableEditorEvent::TableEditorEvent(int kind, int row, int col, double value)
    : wxEvent(kind, EVT_TABLE_EDITOR), m_row(row), m_col(col), m_value(value)
{
}

TableEditorEvent::TableEditorEvent(const TableEditorEvent& other)
    : wxEvent(other), m_row(other.m_row), m_col(other.m_col), m_value(other.m_value),
      m_name(CloneString(other.m_name)), m_readAfterWrite(other.m_readAfterWrite), m_fast(other.m_fast)
{
}

wxString TableEditorEvent::ToString() const
{
    return "TableEditorEvent:\n\tname = " + m_name + "\n" +
           wxString::Format("\trow: %d, col: %d, value: %f, readAfterWrite: %d, fast: %d", m_row, m_col,
                            m_value, m_readAfterWrite ? 1 : 0, m_fast ? 1 : 0);
}

TableEvent::TableEvent(int id) : wxEvent(id, wxEVT_TABLE)
{
    // A plain wxEvent does not propagate by default; without this an unhandled event would stop at
    // the window it was sent to.
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

TableEvent::TableEvent(int type, int row, int col)
    : wxEvent(-1, wxEVT_TABLE), m_row(row), m_col(col), m_type(type)
{
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

TableEvent::TableEvent(const TableEvent& other)
    : wxEvent(other), m_row(other.m_row), m_col(other.m_col), m_value(DeepCopyVariant(other.m_value)),
      m_valueType(other.m_valueType), m_type(other.m_type), m_panel(other.m_panel)
{
}

cell TableEvent::GetCell() const
{
    // One negative index is enough: row 3 with column -1 gives invalid_cell, not a half-valid
    // position.
    return m_row >= 0 && m_col >= 0 ? cell{m_row, m_col} : invalid_cell;
}

CheckBoxMatrixEvent::CheckBoxMatrixEvent(int id) : wxEvent(id, wxEVT_CHECKBOXMATRIX)
{
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

CheckBoxMatrixEvent::CheckBoxMatrixEvent(unsigned row, unsigned col, bool state)
    : wxEvent(-1, wxEVT_CHECKBOXMATRIX), m_kind(KIND_CELL), m_row(row), m_col(col), m_state(state)
{
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

// The column keeps its default 0 here, so receivers must check the kind before reading it.
CheckBoxMatrixEvent::CheckBoxMatrixEvent(unsigned row, bool state)
    : wxEvent(-1, wxEVT_CHECKBOXMATRIX), m_kind(KIND_ROW), m_row(row), m_state(state)
{
    m_propagationLevel = wxEVENT_PROPAGATE_MAX;
}

StateWizardPageEvent::StateWizardPageEvent(int id, wxEventType type) : wxEvent(id, type) {}

QuorGUICommandEvent::QuorGUICommandEvent(int command, int id)
    : wxEvent(id, wxEVT_QUOR_GUI_COMMAND), m_command(command)
{
}

QuorGUICommandEvent::QuorGUICommandEvent(const QuorGUICommandEvent& other)
    : wxEvent(other), m_command(other.m_command), m_variant(DeepCopyVariant(other.m_variant)),
      m_values(other.m_values)
{
}

void QuorGUICommandEvent::SetValue(const wxString& name, const wxVariant& value)
{
    m_values[name] = DeepCopyVariant(value);
}

wxVariant QuorGUICommandEvent::GetValue(const wxString& name, const wxVariant& defaultValue) const
{
    // A lookup with find leaves the map unchanged when the name is missing, which operator[] would
    // not.
    const auto it = m_values.find(name);
    return DeepCopyVariant(it == m_values.end() ? defaultValue : it->second);
}

BackgroundImageEvent::BackgroundImageEvent(int id) : wxEvent(id, wxEVT_BACKGROUND_IMAGE_CHANGED) {}

PagePerformEvent::PagePerformEvent(int id, wxEventType type) : wxEvent(id, type) {}

SliderPosEvent::SliderPosEvent(int id) : wxEvent(id, wxEVT_SLIDERPOS) {}

void SliderPosEvent::SetPos(int pos)
{
    m_pos = pos;
    updatePercent();
}

void SliderPosEvent::SetMax(unsigned int max)
{
    m_max = max;
    updatePercent();
}

void SliderPosEvent::updatePercent()
{
    // With a maximum of 0 the percentage stays as it was. Position 50 set first leaves -1.0, and a
    // maximum of 200 then gives 25.0, so the setters may come in either order. The factor 100.0
    // keeps the division in floating point.
    if (m_max != 0)
        m_percent = static_cast<unsigned int>(m_pos) * 100.0 / m_max;
}
