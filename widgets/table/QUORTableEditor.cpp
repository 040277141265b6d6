// Construction, defaults, settings, appearance and the event table of the map grid.
#include "widgets/table/QUORTableEditor.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/GuiSettings.h"
#include "config/TableEditorDesc.h"
#include "hotkeys/HotKeyManager.h"
#include "widgets/QuorControlBase.h"

#include <wx/arrimpl.cpp>
#include <wx/settings.h>

WX_DEFINE_OBJARRAY(GradientColorArray);
WX_DEFINE_OBJARRAY(PointArray);

wxIMPLEMENT_DYNAMIC_CLASS(QUORTableEditor, wxControl);

// Both ends of the menu range count, so ids 2000 to 2017 reach OnPopupMenu. The repaint timer is
// not listed here because Init binds it once its id exists.
wxBEGIN_EVENT_TABLE(QUORTableEditor, TableEditorControlBase)
    EVT_PAINT(QUORTableEditor::OnPaint)
    EVT_ERASE_BACKGROUND(QUORTableEditor::OnEraseBackground)
    EVT_KEY_DOWN(QUORTableEditor::OnKeyDown)
    EVT_LEFT_DOWN(QUORTableEditor::OnMouseLeftClick)
    EVT_LEFT_DCLICK(QUORTableEditor::OnMouseLeftDoubleClick)
    EVT_RIGHT_DOWN(QUORTableEditor::OnMouseRightClick)
    EVT_SET_FOCUS(QUORTableEditor::OnSetFocus)
    EVT_KILL_FOCUS(QUORTableEditor::OnKillFocus)
    EVT_MENU_RANGE(2000, 2017, QUORTableEditor::OnPopupMenu)
    EVT_SIZE(QUORTableEditor::OnSize)
wxEND_EVENT_TABLE()

const std::vector<HotKeyBinding>& QUORTableEditor::DefaultKeyProfile()
{
    // Built once, on the first call. An entry's position is its function code, and SetDefaults
    // indexes by it, so inserting or reordering entries shifts the codes. The 20 entries added
    // below follow those of gridEditingKeys, which must supply at least 16 to cover the 36 codes
    // of FunctionCount.
    static const std::vector<HotKeyBinding> profile = [] {
        std::vector<HotKeyBinding> keys = gridEditingKeys("QUOR_TABLE_EDITOR_KEY_");
        // Entries with key code 0 (WXK_NONE) have no default key but still take up a function
        // code.
        keys.insert(
            keys.end(),
            {
                {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_GRID_LEFTTOP_CORNER", "Go to the top-left cell", WXK_HOME,
                 0},
                {"QUOR_TABLE_EDITOR_KEY_NAVIGATE_GRID_RIGHTBOTTOM_CORNER", "Go to the bottom-right cell",
                 WXK_END, 0},
                {"QUOR_TABLE_EDITOR_KEY_LOCK_CELLS", "Lock or unlock cells", 'L', 0},
                {"QUOR_TABLE_EDITOR_KEY_LOCK_ALL_CELLS", "Lock all cells", 'L', wxMOD_CONTROL},
                {"QUOR_TABLE_EDITOR_KEY_UNLOCK_ALL_CELLS", "Unlock all cells", 'L', wxMOD_SHIFT},
                {"QUOR_TABLE_EDITOR_KEY_INTERPOLATE_CELLS", "Interpolate", 'I', 0},
                {"QUOR_TABLE_EDITOR_KEY_EDIT_VALUE", "Enter a value", WXK_RETURN, 0},
                {"QUOR_TABLE_EDITOR_KEY_HIGHLIGHT_ALL_CELLS", "Select all cells", 'A', wxMOD_CONTROL},
                {"QUOR_TABLE_EDITOR_KEY_UNDO_CELL_MODIFICATION", "Undo cell changes", 'U', 0},
                {"QUOR_TABLE_EDITOR_KEY_UNDO_ALL_CELLS_MODIFICATION", "Undo all changes", 'U', wxMOD_CONTROL},
                {"QUOR_TABLE_EDITOR_KEY_MULTIPLY_CELLS", "Multiply", WXK_NUMPAD_MULTIPLY, 0},
                {"QUOR_TABLE_EDITOR_KEY_DIVIDE_CELLS", "Divide", WXK_NUMPAD_DIVIDE, 0},
                {"QUOR_TABLE_EDITOR_KEY_SELECT_LOAD", "Go to the load cell", WXK_SPACE, 0},
                {"QUOR_TABLE_EDITOR_CHANGE_TABLE", "Change table", 0, 0},
                {"QUOR_TABLE_EDITOR_WRITE_FW_CONFIG", "Send to the ECU", 0, 0},
                {"QUOR_TABLE_EDITOR_BURN_FW_CONFIG", "Burn", 0, 0},
                {"QUOR_TABLE_EDITOR_REFRESH_FW_CONFIG", "Read again from the ECU", 0, 0},
                {"QUOR_TABLE_EDITOR_KEY_AUTO_FOLLOW_LOAD", "Follow the load", 0, 0},
                {"QUOR_TABLE_EDITOR_KEY_DISPLAY_HELP", "Show key help", 0, 0},
                {"QUOR_TABLE_EDITOR_KEY_SHOW_TRAIL", "Show load trail", 0, 0},
            });
        return keys;
    }();
    return profile;
}

QUORTableEditor::QUORTableEditor()
{
    // First half of wxWidgets' two-step creation: no window exists yet, so Create must follow.
    // Create does not run Init again.
    Init();
}

// wxWANTS_CHARS lets the grid receive keys such as Enter and the arrows, which a surrounding panel
// could otherwise take for navigation.
QUORTableEditor::QUORTableEditor(wxWindow* parent, EditManagerIF* editManager, int id, const wxPoint& pos,
                                 const wxSize& size, int)
    : TableEditorControlBase(parent, id, pos, size, wxNO_BORDER | wxWANTS_CHARS)
{
    m_editManager = editManager;
    Init();
    RecordCreationContext(parent);
}

bool QUORTableEditor::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, int style)
{
    TableEditorControlBase::Create(parent, id, pos, size, style);
    // Must follow the base call, because the client size can only be read from a window that
    // exists.
    RecordCreationContext(parent);
    return true;
}

void QUORTableEditor::RegisterHotKeys()
{
    // The profile is registered under the class name, not per grid: the first grid adds it, and
    // later ones find it there and leave it alone.
    if (wxHotKeyManager::DefaultBindings("QUORTableEditor").empty())
        wxHotKeyManager::RegisterDefaultProfile("QUORTableEditor", DefaultKeyProfile(), "2D table editor");
}

void QUORTableEditor::Init()
{
    m_rowLabels.init(QuorMatrix<double>::MaxRows, QuorMatrix<double>::MaxCols, 0.0);
    m_rowLabelsOriginal.init(QuorMatrix<double>::MaxRows, QuorMatrix<double>::MaxCols, 0.0);
    m_colLabels.init(QuorMatrix<double>::MaxRows, QuorMatrix<double>::MaxCols, 0.0);
    m_colLabelsOriginal.init(QuorMatrix<double>::MaxRows, QuorMatrix<double>::MaxCols, 0.0);
    // Call this once per object: it appends its five colours to the gradient, so a second call
    // would leave ten.
    SetDefaults();
    m_selectedRowLabel = m_selectedColLabel = -1;
    m_rowHeaderMinValue = m_rowHeaderMaxValue = m_colHeaderMinValue = m_colHeaderMaxValue = 0.0;
    RegisterHotKeys();
    m_hotKeyManager = std::make_unique<wxHotKeyManager>(this);
    loadSettings();
    m_autoFollowLoad = m_showHelp = m_helpPanelStale = m_eraseTrailPending = false;
    // The paint covers the whole window from the kept picture: no background to erase first, and no device
    // context made for it at every paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // SetOwner gives the timer its id, so it must come before the GetId call in Bind; otherwise
    // the handler would be bound to a different id than the ticks carry.
    m_loadRepaintTimer.SetOwner(this);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { RefreshPending(); }, m_loadRepaintTimer.GetId());
}

void QUORTableEditor::RecordCreationContext(wxWindow* parent)
{
    // A ratio is width over height, so a 400 by 200 client area gives 2.0. Zero height gives 0.0
    // instead of a division by zero, and so does a null parent, whose size counts as 0 by 0.
    const wxSize client = GetClientSize();
    m_clientAspectRatio = client.y != 0 ? double(client.x) / client.y : 0.0;
    m_parentWindow = parent;
    m_parentSize = parent ? parent->GetSize() : wxSize();
    m_parentAspectRatio = m_parentSize.y != 0 ? double(m_parentSize.x) / m_parentSize.y : 0.0;
}

// Defaulted here and not in the header, because destroying the unique_ptr to wxHotKeyManager needs
// the complete type, which the header only forward-declares.
QUORTableEditor::~QUORTableEditor() = default;

void QUORTableEditor::SetDefaults()
{
    m_valueWidth = 3;
    m_valueDecimals = 1;
    m_rules.setLimits(0.0, 200.0);
    // The widened float is about 0.1000000015, not exactly 0.1; the float getters turn it back
    // into 0.1f without loss.
    m_smallStepValue = m_largeStepValue = double(0.1f);
    m_cellFont = wxFont(m_cellFontSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    m_labelFont = wxFont(m_labelFontSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    m_zoomboxFont = wxFont(m_cellFontSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    m_cellTextColor = wxColour(0, 0, 0);
    m_highlightedCellBackgroundColor = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    for (const wxColour& c : {wxColour(32, 64, 255), wxColour(32, 128, 32), wxColour(224, 224, 32),
                              wxColour(128, 64, 0), wxColour(224, 128, 64)})
        m_cellBackgroundGradient.Add(c);
    m_labelTextColor = wxColour(0, 0, 0);
    m_labelBackgroundColor = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_zoomboxTextColor = wxColour(0, 0, 0);
    m_modifiedCellTextColor = wxColour(255, 0, 0);
    m_unburntCellTextColor = wxColour(0, 0, 220);
    m_lockedCellBackgroundColor = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    m_gridLinesColor = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    m_highlightedCellTextColor = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    m_currentLoadMarkerColor = wxColour(255, 128, 128);
    m_widgetBackgroundColor = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    m_cursorColor = wxColour(0, 0, 0);

    const auto& profile = DefaultKeyProfile();
    for (int code = 0; code < FunctionCount; ++code)
    {
        m_keyBindings[code] = KeyBinding{profile[code].keyCode, profile[code].modifiers};
    }
}

void QUORTableEditor::loadSettings()
{
    TableEditorDesc desc;
    ConfigMgrTableEditorSettings manager(ConfigHelper2::getConfig(0));
    manager.load(&desc);
    m_trailEnabled = desc.trailEnabled;
    m_trailLength = int(desc.trailLength);
    m_trailSensitivity = int(desc.trailSensitivity);
    m_trailLineWidth = int(desc.trailLineWidth);
    // The colour is packed as 0xRRGGBB: 0xFF8040 gives red 255, green 128, blue 64. It is split by
    // hand because wxColour's constructor from one integer expects red in the lowest byte and
    // would swap red and blue.
    const long rgb = desc.trailLineColour;
    const unsigned char red = (rgb >> 16) & 0xFF;
    const unsigned char green = (rgb >> 8) & 0xFF;
    const unsigned char blue = rgb & 0xFF;
    LOG_HERE(wxString::Format("rgb(%02X,%02X,%02X)", red, green, blue));
    m_trailColor = wxColour(red, green, blue);
}

void QUORTableEditor::SetTrail(bool enabled, int length, int sensitivity, int lineWidth,
                               const wxColour& colour)
{
    // The help panel lies over the trail: with the trail it leaves the grid's picture.
    if (enabled && !m_trailEnabled && m_showHelp)
        m_redrawAll = true;
    m_trailEnabled = enabled;
    m_trailLength = length;
    m_trailSensitivity = sensitivity;
    m_trailLineWidth = lineWidth;
    m_trailColor = colour;
    // Points gathered under the old settings are dropped, so even a call with unchanged values
    // starts the trail anew. No repaint is requested here; the change shows with the next paint.
    m_loadTrail.clear();
}

void QUORTableEditor::OnSetFocus(wxFocusEvent&)
{
    // 0 reports focus gained and 1, in OnKillFocus, focus lost. The sinker is optional, and the
    // grid does not delete it.
    if (m_focusParentSinker)
        m_focusParentSinker->OnFocusMsg(0);
}

void QUORTableEditor::OnKillFocus(wxFocusEvent&)
{
    if (m_focusParentSinker)
        m_focusParentSinker->OnFocusMsg(1);
}

void QUORTableEditor::SetLabel3DColors(const wxColour& light, const wxColour& dark)
{
    m_label3DLightColor = light;
    m_label3DDarkColor = dark;
}

void QUORTableEditor::GetLabel3DColors(wxColour* light, wxColour* dark) const
{
    if (light)
        *light = m_label3DLightColor;
    if (dark)
        *dark = m_label3DDarkColor;
}

void QUORTableEditor::SetCellBackgroundColor(const wxColour& colour)
{
    // Inserts in front and replaces nothing: the five default colours become six, and the former
    // first colour moves to index 1. GetCellBackgroundColor then returns the new one.
    m_cellBackgroundGradient.Insert(colour, 0);
}

wxColour QUORTableEditor::GetCellBackgroundColor() const
{
    return m_cellBackgroundGradient.IsEmpty() ? wxColour() : m_cellBackgroundGradient[0];
}

void QUORTableEditor::SetCellBackgroundColorGradient(const wxColour& low, const wxColour& high)
{
    if (m_cellBackgroundGradient.IsEmpty())
    {
        m_cellBackgroundGradient.Add(low);
        m_cellBackgroundGradient.Add(high);
        return;
    }
    // With two or more colours only the ends are exchanged and those between stay: the five
    // defaults keep their middle three. The low end is index 0, the high end the last entry.
    m_cellBackgroundGradient.RemoveAt(0);
    m_cellBackgroundGradient.Insert(low, 0);
    m_cellBackgroundGradient.RemoveAt(m_cellBackgroundGradient.GetCount() - 1);
    m_cellBackgroundGradient.Add(high);
}

void QUORTableEditor::AddCellBackgroundColorGradient(const wxColour& colour)
{
    // The added colour becomes the new high end, and the former high end turns into a middle
    // colour.
    m_cellBackgroundGradient.Add(colour);
}

bool QUORTableEditor::GetCellBackgroundColorGradient(wxColour* low, wxColour* high) const
{
    // An empty gradient leaves both outputs untouched. Otherwise either pointer may be null when
    // the caller wants only one end.
    if (m_cellBackgroundGradient.IsEmpty())
        return false;
    if (low)
        *low = m_cellBackgroundGradient[0];
    if (high)
        *high = m_cellBackgroundGradient.Last();
    return low != high;
}

void QUORTableEditor::Send(int kind, int row, int col, double value, bool readAfterWrite)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // The event goes to the parent's handler, not the grid's. AddPendingEvent queues a clone, so
    // this local may go out of scope, and the parent handles it later from the event loop, after
    // the caller has moved on. It carries the value given here, even if the cell changes again
    // meanwhile. Without a parent nothing is sent.
    TableEditorEvent event(kind, row, col, value);
    event.SetIsReadAfterWrite(readAfterWrite);
    event.SetEventObject(this);
    parent->GetEventHandler()->AddPendingEvent(event);
}

void QUORTableEditor::FullRepaint()
{
    // The flag has to go with the Refresh: a repaint alone may just copy the kept picture to the
    // window, while the flag marks the whole picture for drawing again. Colour and font setters
    // that only store their value, such as SetCellTextColor, need this call before existing cells
    // are sure to show the change.
    m_redrawAll = true;
    Refresh(true, nullptr);
}

void QUORTableEditor::RequestFullRedraw()
{
    FullRepaint();
}
