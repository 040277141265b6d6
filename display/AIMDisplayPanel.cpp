/*
 * Edits which value each of the eight slots of a two-readout display shows, and previews the
 * result with live data. Settings flow from the data manager's symbols through update() into the
 * slot table, the lists and the custom editors; a user's choice flows back through requestWrite()
 * or writeSymbol(), which set the model before they request the write. Realtime values arrive in
 * refresh(), which fills two discs, one for the slot being shown and one for the slot being
 * edited. Both paths share m_slotModes, m_selectedSlot and m_displayState, where a mode or shown
 * slot of -1 is not known yet. On an AIM display the panel also runs a test that passes incoming
 * records on in timed bursts.
 */
#include "display/AIMDisplayPanel.h"

#include "comm/device/AIMDetector.h"
#include "comm/device/Megatune.h"
#include "comm/packets/PacketEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/ui/WindowPlace.h"
#include "data/symbols/SymbolMgr.h"
#include "display/AIMCommunicationConfig.h"
#include "display/AIMCustomValuesEditorPanel.h"
#include "display/AIMFlagsPanel.h"
#include "display/AIMValuesPanel.h"
#include "firmware/ui/UserDialogBase.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/time.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Drawn once per process, so two panels would carry the same IDs. The handlers are bound on the
// panel itself and thus see only events that come up from its own children.
const int idtopSelId = wxNewId();
const int idbottomSelId = wxNewId();
const int idMaxSlotSelector = wxNewId();
const int idAimForwardTimer = wxNewId();

/// The realtime symbols of the fixed-value modes, their mode names and dot formats.
const struct
{
    // The name in the realtime value table, which initRTs() puts on the list of required symbols.
    const char* symbol;
    // Has to equal the mode's name in the store's lists letter for letter: update() and
    // updateCustomPanels() find the symbol by comparing the two texts.
    const char* mode;
    const char* format;
} kFixedSymbols[] = {{"lambda", "Lambda", "X.XX"},
                     {"egt", "EGT", "No Dot"},
                     {"analin", "ANALOG", "No Dot"},
                     {"rpm", "RPM", "No Dot"},
                     {"afr", "Afr", "XX.X"}};

/// The readout suffixes of the computed AIM symbols: selected top, selected bottom, shown top, shown bottom.
const char* const kSuffixes[4] = {"tt", "tb", "bt", "bb"};

// Indexed by the leading two digits of a number that is one digit too long for its readout: 12
// gives c. The callers turn away anything above 15 first, since the table ends there.
const char kHexLetters[] = "0123456789AbcdEF";

/// What one passed-on AIM record holds the ECU link: the drain of its answer and a margin.
constexpr long kAimRecordSpacingMs = Megatune::RawClearSilenceMs + 50;

/// A number cut toward zero and held inside an int (NaN reads 0).
long long cutToInt(double value)
{
    // Tested first because NaN compares false with both bounds below and would otherwise reach the
    // cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    const double cut = std::trunc(value);
    // The bounds are checked while the number is still a double: 1e30 gives INT_MAX, whereas
    // casting it straight to an integer would be undefined.
    if (cut >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (cut <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Fits an int but is handed back as long long, so that formatAIMValue() can negate even
    // INT_MIN without overflow.
    return static_cast<long long>(cut);
}

// Expects a text exactly `places` characters long: 123 with three places becomes 12.3 for code 0
// and 1.23 for code 1. A code that leaves no digit before the point (2 with three places), a
// negative code and a shorter text give the text back unchanged.
wxString withDot(const wxString& text, int places, int dotCode)
{
    // Code 0 puts the point before the last digit, code 1 before the last two, code 2 the last three.
    const int after = dotCode + 1;
    if (dotCode < 0 || after >= places || static_cast<int>(text.length()) < places)
        return text;
    return text.Left(places - after) + "." + text.Right(after);
}

// The text of a readout that has a point but no number: blanks with the point where the dot code
// puts it. Code 1 on the bottom display gives two blanks, the point and two blanks. A code the
// display has no place for, such as 2 on the top one, gives a single blank without a point.
wxString dotPattern(bool bottom, int code)
{
    if (!bottom)
        return code == 0 ? "  . " : code == 1 ? " .  " : " ";
    return code == 0 ? "   . " : code == 1 ? "  .  " : code == 2 ? " .   " : " ";
}

// GetFont() returns a copy, so the changed font has to be set again to take effect.
void setBold(wxWindow* window, bool bold)
{
    wxFont font = window->GetFont();
    font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    window->SetFont(font);
}

} // namespace

AIMDisplayPanel::AIMDisplayPanel(wxWindow* parent, STDataMgrBase* configMgr, RTDataMgrBase* realtimeMgr,
                                 SymbolTable* symbols, SymbolMgr* symbolMgr, const FirmwareVersion& version,
                                 CommandRequestBase* commandRequest, UserDialogBase* dialogManager,
                                 const wxString& storePath)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxTAB_TRAVERSAL | wxNO_BORDER | wxHSCROLL | wxVSCROLL),
      m_symbols(symbols), m_symbolMgr(symbolMgr), m_rtMgr(realtimeMgr), m_commandRequest(commandRequest)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    // No mode has been read yet. refreshZelta() leaves a readout as it is while its mode is
    // negative.
    std::fill(std::begin(m_slotModes), std::end(m_slotModes), -1);
    getAimTestSettings();
    m_online = configMgr && configMgr->m_online;
    // Comes before the first valueOf() below, which returns only its fallback while there is no
    // data manager.
    SetDataMgr(configMgr);
    if (m_rtMgr)
        m_rtMgr->m_minNotifyInterval = 20;

    // The isAimType symbol, where the firmware has it, decides by its value 1; without it major
    // version 0 means an AIM display. Any other display gets the AIM Custom names from minor
    // version 5 on: 1.5 has them, 1.4 does not.
    if (Symbol* aimType = present("isAimType"))
    {
        (void)aimType;
        m_isAim = static_cast<int>(valueOf("isAimType", 0)) == 1;
        m_aimCustomNames = !m_isAim && version.getMinor() > 4;
    }
    else
    {
        m_isAim = version.getMajor() == 0;
        m_aimCustomNames = !m_isAim && version.getMinor() > 4;
    }
    // Fills the symbol list and the mode maps that require(), update() and updateCustomPanels()
    // work from, so it has to run before them.
    initRTs();

    m_viewersController = std::make_unique<StaticViewersController>(parent, "Main Display Settings");
    m_viewersController->setUserDialogManager(dialogManager);
    m_viewersController->setDialogName("zeltaMainDisplay");
    m_viewersController->setController(configMgr);
    m_viewersController->addViewer(this);

    const AIMDisplaySettingsStore store(storePath);
    // The lists are chosen by m_isAim, so the display type must be settled by now.
    getDisplayValues(store);
    // Mid(7) drops "Blank C" and keeps the number: "Blank C4" becomes "AIM Custom4". This has to
    // happen before the names are copied into the lists below. customNumber() accepts both
    // spellings, and updateCustomPanels() reads the digit at position 10 of the new one.
    if (!m_isAim && m_aimCustomNames)
        for (wxArrayString* names : {&m_topModeNames, &m_bottomModeNames})
            for (wxString& name : *names)
                if (name.StartsWith("Blank C"))
                    name = "AIM Custom" + name.Mid(7);

    auto* main = new wxBoxSizer(wxVERTICAL);
    m_flagsPanel = new AIMFlagsPanel(this);
    m_flagsPanel->setFlags(AIMFlagsPanel::FLAG_AIM_TYPE, m_isAim ? 1 : 0);
    // The list for the highest slot is built only for firmware that has this symbol; update()
    // limits the usable slots under the same condition.
    if (present("max_disp_state"))
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(m_flagsPanel, 1, wxALL, 3);
        row->Add(4, 4);
        auto* label = new wxStaticText(this, wxID_ANY, "Maximum Display Slot number: ");
        setBold(label, true);
        row->Add(label, 0, wxTOP, 10);
        wxArrayString slots;
        for (int i = 0; i < SLOTS; ++i)
            slots.Add(wxString::Format("%d", i));
        m_maxSlotCombo = new wxComboBox(this, idMaxSlotSelector, "", wxDefaultPosition, wxDefaultSize, slots);
        m_maxSlotCombo->Bind(wxEVT_COMBOBOX, &AIMDisplayPanel::onMaxSlotSelected, this);
        row->Add(m_maxSlotCombo, 0, wxTOP, 6);
        main->Add(row, 0, wxALL, 3);
    }
    else
        main->Add(m_flagsPanel, 0, wxEXPAND | wxALL, 3);

    addSlotSelector(main);
    m_selectedSlot = 0;

    m_previewWindow =
        new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxSize(780, 380), wxHSCROLL | wxVSCROLL);
    auto* previewRow = new wxBoxSizer(wxHORIZONTAL);
    m_valuesPanel = new AIMValuesPanel(m_previewWindow, wxID_ANY);
    m_valuesPanel->m_observers.Add(this);
    m_valuesPanel->m_topModeNames = m_topModeNames;
    m_valuesPanel->m_bottomModeNames = m_bottomModeNames;
    previewRow->Add(m_valuesPanel, 0, wxEXPAND | wxALL, 3);
    previewRow->Add(
        new wxStaticLine(m_previewWindow, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
        wxEXPAND | wxALL, 3);
    addTopBottomSelector(m_previewWindow, previewRow, store);
    // The thread is only created here and starts with the Start button. On other displays the
    // pointer stays null, which the handlers test before they use it.
    if (m_isAim)
    {
        m_testButtonPanel = new AIMTestButtonPanel(m_previewWindow, wxSize(200, -1), m_aimPortConfig.enabled);
        previewRow->Add(m_testButtonPanel, 0, wxEXPAND | wxALL, 3);
        m_aimThread = std::make_unique<AIMCommunicationThread>(m_aimPortConfig, this);
    }
    m_previewWindow->SetSizer(previewRow);
    // This does not switch sideways scrolling off: it only makes the window repaint its contents
    // that way instead of shifting the pixels already drawn.
    m_previewWindow->EnableScrolling(false, true);
    // The preview keeps its 780 x 380 pixels, whatever its row needs: the row, larger than that, is
    // scrolled within it both ways, 10 pixels a step, and the settings around it stay where they are.
    m_previewWindow->SetScrollRate(10, 10);
    m_previewWindow->SetMinSize(wxSize(780, 380));
    previewRow->FitInside(m_previewWindow);
    main->Add(m_previewWindow, 1, wxALL, 10);
    // Over the preview the wheel scrolls the preview while it has something left to scroll that way, and the
    // panel beyond that: a preview shown whole would otherwise take every turn of the wheel over it.
    m_previewWindow->Bind(wxEVT_MOUSEWHEEL, &AIMDisplayPanel::onPreviewWheel, this);
    main->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 3);

    // The slots and the preview need more room than the smallest screen has: the panel scrolls within the
    // window's room, which its window sets (its minimum size is the whole layout until then).
    SetSizer(main);
    main->SetSizeHints(this);
    main->Fit(this);
    SetScrollRate(10, 10);

    // Registered only once the widgets exist, because update() and refresh() use the lists, the
    // editors and the preview without testing for null.
    if (configMgr)
        configMgr->RegisterViewer(this);
    if (m_rtMgr)
    {
        m_mgr = m_rtMgr;
        m_rtMgr->requireChanged();
        m_rtMgr->RegisterViewer(this);
    }
    // Command events travel up from the lists and buttons through their parent windows, so binding
    // on the panel by ID catches them although they are not its direct children.
    Bind(wxEVT_COMBOBOX, &AIMDisplayPanel::onTopSelected, this, idtopSelId);
    Bind(wxEVT_COMBOBOX, &AIMDisplayPanel::onBottomSelected, this, idbottomSelId);
    for (int id : {idAIMTestStart, idAIMTestStop, idAIMTestComm})
        Bind(wxEVT_BUTTON, &AIMDisplayPanel::onTestButtons, this, id);
    Bind(wxEVT_INPUT, &AIMDisplayPanel::onInputEvent, this);
    Bind(wxEVT_COMMUNICATION, &AIMDisplayPanel::onCommunicationEvent, this);
    Bind(wxEVT_GENERAL, &AIMDisplayPanel::onEvent, this);
    Bind(wxEVT_AIMDETECTOR, &AIMDisplayPanel::onAimDetectorEvent, this);
    m_aimForwardTimer.SetOwner(this, idAimForwardTimer);
    Bind(wxEVT_TIMER, &AIMDisplayPanel::forwardAimRecords, this, idAimForwardTimer);
    require();
    update();
    // Makes the first refresh() run update() once more before it draws live values.
    m_previewInitialised = false;
}

// Undoes the constructor's registrations while the members they need still exist. The timer and
// the thread go first, since both were given this panel as their target and would otherwise still
// deliver to it while it comes apart.
AIMDisplayPanel::~AIMDisplayPanel()
{
    m_aimForwardTimer.Stop();
    if (m_aimThread)
    {
        if (m_aimThread->isRunning())
            m_aimThread->stop();
        m_aimThread.reset();
    }
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
    // Relies on m_requiredSymbols being the same list that require() registered.
    unregisterSymbols();
    if (m_customSymbolsRegistered)
        unregisterCustomsRTs();
    m_viewersController->removeViewer(this);
    if (m_rtMgr)
    {
        m_rtMgr->UnRegisterViewer(this);
        m_rtMgr->requireChanged();
    }
    // The editors are child windows and are destroyed only by the base class, after this
    // destructor has run. Taking the panel off their observer lists keeps them from calling an
    // object that is already gone. The index is tested because RemoveAt() needs a valid one.
    for (AIMCustomValuesEditorPanel* editor : {m_topCustomEditor, m_bottomCustomEditor})
        if (editor)
        {
            const int at = editor->m_observers.Index(this);
            if (at != wxNOT_FOUND)
                editor->m_observers.RemoveAt(at);
        }
    if (m_valuesPanel)
    {
        const int at = m_valuesPanel->m_observers.Index(this);
        if (at != wxNOT_FOUND)
            m_valuesPanel->m_observers.RemoveAt(at);
    }
}

// Sends a wheel turn either to the preview or to the panel, judged by how far the preview can
// still scroll in the turn's direction. A turn for the preview is skipped so that its normal
// scrolling handles it; a turn for the panel is consumed here and converted into scroll steps by
// hand.
void AIMDisplayPanel::onPreviewWheel(wxMouseEvent& event)
{
    const bool across = event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL;
    // The scroll unit of a window that way, its position and its last position, in units.
    struct Reach
    {
        int unit = 0, at = 0, last = 0;
    };
    const auto reach = [across](wxScrolledWindow* window) {
        Reach r;
        int unitX = 0, unitY = 0;
        window->GetScrollPixelsPerUnit(&unitX, &unitY);
        r.unit = across ? unitX : unitY;
        r.at = across ? window->GetViewStart().x : window->GetViewStart().y;
        const wxSize beyond = window->GetVirtualSize() - window->GetClientSize();
        const int pixels = std::max(0, across ? beyond.x : beyond.y);
        // Rounded up so that the last partial step can be reached: 25 hidden pixels at 10 a step
        // give 3. Without hidden pixels the last position is 0, which also keeps the clamp ranges
        // below valid.
        r.last = r.unit > 0 ? (pixels + r.unit - 1) / r.unit : 0;
        return r;
    };
    // Up, and left across, turn towards the start.
    const bool towardsStart = across ? event.GetWheelRotation() < 0 : event.GetWheelRotation() > 0;
    const Reach preview = reach(m_previewWindow);
    if (preview.unit > 0 && (towardsStart ? preview.at > 0 : preview.at < preview.last))
    {
        // A partial turn saved for the panel is dropped once the preview scrolls again, so it
        // cannot add to a later, unrelated turn.
        m_previewWheelRest = 0;
        event.Skip();
        return;
    }
    // At least 1, because it is the divisor below.
    const int delta = std::max(1, event.GetWheelDelta());
    // Finely resolved wheels send less than a notch at a time. With a delta of 120, three turns of
    // 40 add up: the first two give 0 notches and the third gives 1, leaving a rest of 0. Division
    // cuts toward zero, so turns the other way collect in the same manner.
    m_previewWheelRest += event.GetWheelRotation();
    const int notches = m_previewWheelRest / delta;
    m_previewWheelRest -= notches * delta;
    const Reach own = reach(this);
    if (notches == 0 || own.unit <= 0)
        return;
    // One notch at three lines per action moves three scroll steps. Vertically a positive rotation
    // means up and is subtracted; sideways it means right and is added.
    const int lines = notches * std::max(1, event.GetLinesPerAction());
    const wxPoint start = GetViewStart();
    if (across)
        Scroll(std::clamp(start.x + lines, 0, own.last), start.y);
    else
        Scroll(start.x, std::clamp(start.y - lines, 0, own.last));
}

// --- construction pieces ---

void AIMDisplayPanel::initRTs()
{
    m_requiredSymbols.Clear();
    // The LED symbols are asked for only if the symbol table has them; the names added below are
    // required regardless.
    for (const char* leds : {"small_green_leds", "small_red_leds"})
        if (m_symbols && m_symbols->count(leds))
            m_requiredSymbols.Add(leds);
    m_requiredSymbols.Add("slotNumber");
    m_requiredSymbols.Add("egtf");
    m_symbolToMode.clear();
    m_modeToSymbol.clear();
    m_symbolToDotFormat.clear();
    // One table feeds both directions, so symbol to mode and mode to symbol stay each other's
    // inverse as long as no symbol or mode name occurs twice in it.
    for (const auto& fixed : kFixedSymbols)
    {
        m_requiredSymbols.Add(fixed.symbol);
        m_symbolToMode[fixed.symbol] = fixed.mode;
        m_modeToSymbol[fixed.mode] = fixed.symbol;
        m_symbolToDotFormat[fixed.symbol] = fixed.format;
    }
}

// The position of a mode in the store's list is the number kept in the disp_mode symbols, and the
// list selections are written as they are. Names and flags are appended together so that one index
// fits all three; reordering the store's list would change what stored numbers mean.
void AIMDisplayPanel::getDisplayValues(const AIMDisplaySettingsStore& store)
{
    // A list longer than the display's 8 modes keeps its names and flags: the flags are as long as the list.
    for (const AIMDisplayMode& mode : store.modes(false, m_isAim))
    {
        m_topModeNames.Add(mode.name);
        m_topCustom.push_back(mode.custom);
        m_topFixedVar.push_back(mode.fixedVar);
    }
    for (const AIMDisplayMode& mode : store.modes(true, m_isAim))
    {
        m_bottomModeNames.Add(mode.name);
        m_bottomCustom.push_back(mode.custom);
        m_bottomFixedVar.push_back(mode.fixedVar);
    }
}

void AIMDisplayPanel::addSlotSelector(wxSizer* sizer)
{
    // Eight columns of the longest mode name are wider than the smallest screen: each list takes what the
    // screen leaves its column beside a window manager's frame and the panel's scroll bar, at most what the
    // names need; the drop-down list shows the names in full.
    constexpr int kWidestModeCombo = 130;
    constexpr int kNarrowestModeCombo = 96;
    constexpr int kColumnBorders = 4;
    constexpr int kAroundTheGrid = 6 + 32; // the grid's border, a window manager's frame and a margin
    // GetMetric() returns -1 where the platform does not know the width, which must not widen the
    // room left for the lists.
    const int bar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this));
    const int across = WindowPlace::ScreenArea(GetParent()).width - kAroundTheGrid - bar;
    // With a 15 pixel bar, a 1024 pixel screen leaves 971 pixels, so 121 a column and 117 for the
    // list. A 1280 pixel screen would give 149 and is cut to 130; an 800 pixel one would give 89
    // and is raised to 96, and the panel then scrolls sideways.
    const int comboWidth = std::clamp(across / SLOTS - kColumnBorders, kNarrowestModeCombo, kWidestModeCombo);
    sizer->Add(5, 5);
    auto* grid = new wxPanel(this, wxID_ANY);
    // The grid is filled row by row, so the buttons have to be added before the top lists and
    // those before the bottom lists for a slot's three controls to share a column.
    auto* cells = new wxFlexGridSizer(SLOTS, 0, 0);
    for (int i = 0; i < SLOTS; ++i)
    {
        const int id = wxNewId();
        m_slotButtons[i] = new wxToggleButton(grid, id, wxString::Format("Slot%d", i));
        m_slotButtonIds[i] = id;
        Bind(wxEVT_TOGGLEBUTTON, &AIMDisplayPanel::onSlotSelect, this, id);
        cells->Add(m_slotButtons[i], 0, wxLEFT | wxRIGHT | wxTOP, 2);
    }
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < SLOTS; ++i)
        {
            // Top modes take the first SLOTS entries and bottom modes the next: the bottom list of
            // slot 3 is entry 11. m_modeComboIds and m_slotModes use the same numbering.
            const int k = row * SLOTS + i;
            const int id = wxNewId();
            m_modeCombos[k] =
                new wxComboBox(grid, id, "", wxDefaultPosition, wxSize(comboWidth, -1),
                               row ? m_bottomModeNames : m_topModeNames, wxCB_READONLY | wxCB_DROPDOWN);
            m_modeComboIds[k] = id;
            Bind(wxEVT_COMBOBOX, &AIMDisplayPanel::onModeSelect, this, id);
            cells->Add(m_modeCombos[k], 0, wxLEFT | wxRIGHT | wxTOP, 2);
        }
    grid->SetSizer(cells);
    cells->Fit(grid);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 3);
    sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);
}

void AIMDisplayPanel::addTopBottomSelector(wxWindow* parent, wxSizer* sizer,
                                           const AIMDisplaySettingsStore& store)
{
    sizer->Add(new wxStaticLine(parent, wxID_ANY), 0, wxEXPAND | wxALL, 3);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Builds a label with its list and hands the list back through the reference, so that
    // m_topSelector and m_bottomSelector are set by the time this method returns.
    auto selectorRow = [&](const wxString& text, int id, const wxArrayString& names, wxComboBox*& selector) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* label = new wxStaticText(parent, wxID_ANY, text);
        setBold(label, true);
        row->Add(label, 0, wxEXPAND | wxALL, 5);
        // An empty store gives an empty list, which has no first name to start with.
        selector = new wxComboBox(parent, id, names.IsEmpty() ? wxString() : names[0], wxDefaultPosition,
                                  wxDefaultSize, names, wxCB_READONLY | wxCB_DROPDOWN);
        row->Add(selector, 0, wxEXPAND | wxALL, 5);
        return row;
    };
    column->Add(selectorRow("Top display\n(affects only the gauge on the TOP):", idtopSelId, m_topModeNames,
                            m_topSelector),
                0, wxEXPAND | wxALL, 3);
    // The editors report through both notify() overloads: one takes a word for the display, the
    // other the display number and the field that changed.
    m_topCustomEditor = new AIMCustomValuesEditorPanel(parent, 0, store);
    m_topCustomEditor->m_observers.Add(this);
    column->Add(m_topCustomEditor, 0, wxEXPAND | wxALL, 3);
    column->Add(new wxStaticLine(parent, wxID_ANY), 0, wxEXPAND | wxALL, 3);
    column->Add(selectorRow("Bottom display\n(affects only the gauge on the TOP):", idbottomSelId,
                            m_bottomModeNames, m_bottomSelector),
                0, wxEXPAND | wxALL, 3);
    m_bottomCustomEditor = new AIMCustomValuesEditorPanel(parent, 1, store);
    m_bottomCustomEditor->m_observers.Add(this);
    column->Add(m_bottomCustomEditor, 0, wxEXPAND | wxALL, 5);
    sizer->Add(column, 0, wxEXPAND | wxALL, 10);
}

// --- symbols ---

Symbol* AIMDisplayPanel::present(const wxString& name) const
{
    // Which symbols exist depends on the firmware, so a null result is an ordinary case that
    // callers have to handle.
    if (!m_symbols)
        return nullptr;
    auto found = m_symbols->find(name);
    return found == m_symbols->end() ? nullptr : found->second;
}

// Reads the single value at row 0, column 0. The caller chooses `missing` so that an absent symbol
// can be told apart or reads as a harmless default: -1 for modes, 0 for scales.
double AIMDisplayPanel::valueOf(const wxString& name, double missing) const
{
    Symbol* symbol = present(name);
    if (!symbol || !m_dataMgr)
        return missing;
    return m_dataMgr->getDataFromViewerModel(*symbol, 0, 0);
}

// Writes one value at once, unlike requestWrite(), which handles the selected slot as a whole. A
// null symbol is ignored, so the result of present() can be passed without a test.
void AIMDisplayPanel::writeSymbol(Symbol* symbol, double value)
{
    if (!symbol || !m_dataMgr)
        return;
    m_dataMgr->setModelData(*symbol, 0, 0, value);
    m_dataMgr->requestWrite(*symbol, 0, 0);
    m_dataMgr->updateRegisteredViewers();
}

// The bottom mode of slot 3 is disp_mode_b3, the top one disp_mode_t3.
wxString AIMDisplayPanel::slotSymbol(bool bottom, int slot)
{
    return wxString::Format(bottom ? "disp_mode_b%d" : "disp_mode_t%d", slot);
}

// Reads false for -1 (nothing selected or not read yet) and for a mode number beyond the store's
// list, so callers need no range test of their own.
bool AIMDisplayPanel::modeFlag(const std::vector<bool>& flags, int mode) const
{
    return mode >= 0 && static_cast<size_t>(mode) < flags.size() && flags[static_cast<size_t>(mode)];
}

// The number of the aim_channel, aim_a, aim_b and aim_dot symbols behind a custom mode, or -1 if
// the mode is not a custom one of that display. The five channels are divided between the
// displays: 0, 1 and 4 belong to the top, 2 and 3 to the bottom.
int AIMDisplayPanel::customNumber(const wxString& mode, bool bottom) const
{
    if (m_isAim)
    {
        if (!mode.StartsWith("AIM Custom"))
            return -1;
        // "AIM Custom" is ten characters long, so the digit stands at position 10: "AIM Custom4"
        // gives 4, and the bare name counts as 0. A bottom mode without a digit therefore ends as
        // -1 below.
        const int n = mode.length() > 10 && wxIsdigit(mode[10]) ? mode[10].GetValue() - '0' : 0;
        if (bottom)
            return (n == 2 || n == 3) ? n : -1;
        return (n == 0 || n == 1 || n == 4) ? n : -1;
    }
    // Here the whole name has to match. The -1 fills the shorter row and is passed over by the
    // test for n >= 0.
    const int candidates[2][3] = {{0, 1, 4}, {2, 3, -1}};
    for (int n : candidates[bottom ? 1 : 0])
        if (n >= 0 &&
            (mode == wxString::Format("Blank C%d", n) || mode == wxString::Format("AIM Custom%d", n)))
            return n;
    return -1;
}

// --- configuration ---

void AIMDisplayPanel::update()
{
    // Brings the widgets in line with the model. The order matters: slots first, then modes, then
    // the custom channel values, and only then the editors and the test symbols, which are derived
    // from them.
    if (!m_dataMgr || !m_symbols)
        return;
    // A symbol table without egt_cal is taken for another device, and the widgets are left as they
    // are.
    if (!present("egt_cal"))
    {
        Logger::log(LOG_MESSAGE, "K7?");
        return;
    }
    if (present("max_disp_state"))
    {
        // The mask keeps the number within 0 to 7, the indices of the slot arrays, whatever the
        // model holds.
        m_maxSlot = static_cast<unsigned>(static_cast<long long>(cutToInt(valueOf("max_disp_state", 0))) & 7);
        for (int i = 0; i < SLOTS; ++i)
        {
            const bool used = static_cast<unsigned>(i) <= m_maxSlot;
            m_slotButtons[i]->Enable(used);
            m_modeCombos[i]->Enable(used);
            m_modeCombos[SLOTS + i]->Enable(used);
        }
        if (m_maxSlotCombo)
            m_maxSlotCombo->SetSelection(static_cast<int>(m_maxSlot));
    }
    // While online the shown slot comes live from slotNumber in refresh(). The stored disp_state
    // serves only offline, or until a first slot is known.
    if ((!m_online || m_displayState < 0) && present("disp_state"))
    {
        if (m_displayState >= 0)
            for (wxToggleButton* button : m_slotButtons)
                setBold(button, false);
        m_displayState = static_cast<int>(cutToInt(valueOf("disp_state", 0)) & 7);
        m_valuesPanel->setSlots(m_selectedSlot, m_displayState);
        if (m_firstUpdate)
        {
            m_selectedSlot = m_displayState;
            // The first update also selects the shown slot. The event is queued rather than
            // handled directly, so onSlotSelect() runs after this update has finished filling the
            // lists.
            wxCommandEvent select(wxEVT_TOGGLEBUTTON, m_slotButtonIds[m_displayState]);
            GetEventHandler()->AddPendingEvent(select);
            m_firstUpdate = false;
        }
        setBold(m_slotButtons[m_displayState], true);
    }
    // A stored 0 switches the Celsius readout on, any other value Fahrenheit. Without the symbol
    // the earlier choice stays.
    if (present("celsius"))
        m_egtCelsius = valueOf("celsius", 0) == 0;
    // -1 stands for no mask at hand. The flags are set only when the mask differs from the last
    // one passed on.
    const int mask = present("display_mask") ? static_cast<int>(cutToInt(valueOf("display_mask", -1))) : -1;
    if (mask != -1 && mask != m_displayMask)
    {
        m_displayMask = mask;
        m_flagsPanel->setFlags(AIMFlagsPanel::FLAG_DISPLAY_MASK, static_cast<unsigned>(mask));
    }
    int selected[2] = {-1, -1}, shown[2] = {-1, -1};
    for (int bottom = 0; bottom < 2; ++bottom)
        for (int i = 0; i < SLOTS; ++i)
        {
            const int mode = present(slotSymbol(bottom, i))
                                 ? static_cast<int>(cutToInt(valueOf(slotSymbol(bottom, i), -1)))
                                 : -1;
            wxComboBox* combo = m_modeCombos[bottom * SLOTS + i];
            // Setting the selection from code raises no selection event, so filling the lists does
            // not write the values back. A number outside the list clears the selection.
            combo->SetSelection(mode >= 0 && mode < static_cast<int>(combo->GetCount()) ? mode : wxNOT_FOUND);
            if (i == m_selectedSlot)
            {
                wxComboBox* selector = bottom ? m_bottomSelector : m_topSelector;
                selector->SetSelection(
                    mode >= 0 && mode < static_cast<int>(selector->GetCount()) ? mode : wxNOT_FOUND);
                selected[bottom] = mode;
            }
            if (i == m_displayState)
                shown[bottom] = mode;
            // Keeps the number as read, even if the list has no entry for it; refreshZelta()
            // relies on modeFlag() and its own count tests for such numbers.
            m_slotModes[bottom * SLOTS + i] = mode;
        }
    auto nameAt = [](wxComboBox* selector, int index) {
        return index >= 0 && index < static_cast<int>(selector->GetCount()) ? selector->GetString(index)
                                                                            : wxString();
    };
    // The two selectors hold the complete name lists, so they can also name the modes of the shown
    // slot, which may differ from the selected one.
    const wxString shownTop = nameAt(m_topSelector, shown[0]);
    const wxString shownBottom = nameAt(m_bottomSelector, shown[1]);
    // Cleared first because a mode that is not a fixed one matches nothing below and must not keep
    // the symbol of the mode before it. refreshZelta() reads these two for the shown disc.
    m_topSymbol.clear();
    m_bottomSymbol.clear();
    for (const auto& entry : m_symbolToMode)
    {
        if (!shownTop.empty() && entry.second == shownTop)
            m_topSymbol = entry.first;
        if (!shownBottom.empty() && entry.second == shownBottom)
            m_bottomSymbol = entry.first;
    }
    // A channel value whose symbol is absent keeps what it held before.
    for (int j = 0; j < CUSTOM_CHANNELS; ++j)
    {
        if (present(wxString::Format("aim_channel%d", j)))
            m_aimChannel[j] = static_cast<int>(cutToInt(valueOf(wxString::Format("aim_channel%d", j), 0)));
        if (present(wxString::Format("aim_a%d", j)))
            m_aimA[j] = valueOf(wxString::Format("aim_a%d", j), 0);
        if (present(wxString::Format("aim_b%d", j)))
            m_aimB[j] = valueOf(wxString::Format("aim_b%d", j), 0);
        if (present(wxString::Format("aim_dot%d", j)))
            m_aimDot[j] = static_cast<int>(cutToInt(valueOf(wxString::Format("aim_dot%d", j), 0)));
    }
    // Runs after the loop above because the editors are filled from m_aimChannel, m_aimA, m_aimB
    // and m_aimDot.
    updateCustomPanels();
    checkSymbolsToRegister();
    // Passed on only when all four modes are known.
    if (selected[0] >= 0 && selected[1] >= 0 && shown[0] >= 0 && shown[1] >= 0)
        m_valuesPanel->setSelectedValues(selected[0], selected[1], shown[0], shown[1]);
    m_valuesPanel->redraw();
}

// Lists the symbols a change of the selected slot touches. With slot 2, a top mode "AIM Custom4"
// and m_customChanged set, that is disp_mode_t2 and the four symbols of channel 4, followed by
// disp_mode_b2 and the bottom channel's symbols if it has one. Only symbols that are present get
// in, which requestWrite() depends on.
std::vector<wxString> AIMDisplayPanel::symbolsToWrite() const
{
    std::vector<wxString> names;
    for (int bottom = 0; bottom < 2; ++bottom)
    {
        if (present(slotSymbol(bottom, m_selectedSlot)))
            names.push_back(slotSymbol(bottom, m_selectedSlot));
        const int n = m_customChanged ? customNumber(bottom ? m_bottomMode : m_topMode, bottom) : -1;
        if (n >= 0)
            for (const char* format : {"aim_channel%d", "aim_a%d", "aim_b%d", "aim_dot%d"})
                if (present(wxString::Format(format, n)))
                    names.push_back(wxString::Format(format, n));
    }
    return names;
}

// Marks the memory pages of the same symbols that requestWrite() would write.
void AIMDisplayPanel::requestRead()
{
    if (!m_symbols || !m_dataMgr)
        return;
    for (const wxString& name : symbolsToWrite())
        if (Symbol* symbol = present(name))
            m_dataMgr->m_pagesToRead.insert(symbol->m_pageNo);
}

// Copies the selectors and, after an edit, the custom editors into the model without requesting a
// write. Its conditions have to stay the same as in symbolsToWrite(); otherwise symbols would be
// written that were not set here, or set but not written.
void AIMDisplayPanel::updateModel()
{
    if (!m_dataMgr || !m_symbols)
        return;
    for (int bottom = 0; bottom < 2; ++bottom)
    {
        wxComboBox* selector = bottom ? m_bottomSelector : m_topSelector;
        if (Symbol* mode = present(slotSymbol(bottom, m_selectedSlot)))
            m_dataMgr->setModelData(*mode, 0, 0, selector->GetSelection());
        const int n = m_customChanged ? customNumber(bottom ? m_bottomMode : m_topMode, bottom) : -1;
        if (n < 0)
            continue;
        const CustomSettings settings =
            (bottom ? m_bottomCustomEditor : m_topCustomEditor)->getCustomSettings();
        // The order has to match `formats` below, since value k goes to the symbol of format k.
        const double values[4] = {AIMCustomValuesEditorPanel::leadingReal(settings.channelId),
                                  AIMCustomValuesEditorPanel::leadingReal(settings.a),
                                  AIMCustomValuesEditorPanel::leadingReal(settings.b),
                                  static_cast<double>(settings.dotIndex)};
        const char* formats[4] = {"aim_channel%d", "aim_a%d", "aim_b%d", "aim_dot%d"};
        for (int k = 0; k < 4; ++k)
            if (Symbol* symbol = present(wxString::Format(formats[k], n)))
                m_dataMgr->setModelData(*symbol, 0, 0, values[k]);
    }
}

void AIMDisplayPanel::requestWrite()
{
    if (!m_symbols || !m_dataMgr)
        return;
    // The model has to hold the new values before their writes are requested.
    updateModel();
    // Dereferenced without a test because symbolsToWrite() returns only names that present()
    // finds.
    for (const wxString& name : symbolsToWrite())
        m_dataMgr->requestWrite(*present(name), 0, 0);
    m_dataMgr->updateRegisteredViewers();
}

void AIMDisplayPanel::notify(const wxString& what)
{
    if (what == "top" || what == "bottom")
    {
        // From here on requestWrite() includes the four channel symbols; choosing another mode in
        // a selector switches that off again.
        m_customChanged = true;
        requestWrite();
    }
    if (what == "button")
    {
        // Steps round the usable slots: with a highest slot of 3 the sequence is 0, 1, 2, 3, 0. A
        // slot not known yet (-1) goes to 0.
        m_displayState = m_displayState < static_cast<int>(m_maxSlot) ? m_displayState + 1 : 0;
        writeSymbol(present("disp_state"), m_displayState);
    }
}

// Writes a single field of a custom channel, where the other overload writes the whole slot.
// `which` is 0 for the top editor and anything else for the bottom one.
void AIMDisplayPanel::notify(int which, void* field)
{
    if (!m_symbols || !m_dataMgr)
        return;
    AIMCustomValuesEditorPanel* editor = which ? m_bottomCustomEditor : m_topCustomEditor;
    const int n = customNumber(which ? m_bottomMode : m_topMode, which != 0);
    if (n < 0 || !field)
        return;
    const char* format = nullptr;
    // The field is recognised by its address, and the cast further down is valid only for the
    // three text fields named here. Any other field leaves `format` null and writes nothing.
    if (field == editor->m_channelIdText)
        format = "aim_channel%d";
    else if (field == editor->m_multiplicatorText)
        format = "aim_a%d";
    else if (field == editor->m_addText)
        format = "aim_b%d";
    if (!format)
        return;
    const double value = AIMCustomValuesEditorPanel::leadingReal(static_cast<wxTextCtrl*>(field)->GetValue());
    writeSymbol(present(wxString::Format(format, n)), value);
}

// Makes the toggle buttons act as a group with one of them pressed, then shows the chosen slot's
// modes. It also serves the events queued by update() and refresh(), so it must not assume that
// the button was really clicked.
void AIMDisplayPanel::onSlotSelect(wxCommandEvent& event)
{
    m_slotButtons[m_selectedSlot]->SetValue(false);
    for (int i = 0; i < SLOTS; ++i)
        if (m_slotButtonIds[i] == event.GetId())
            m_selectedSlot = i;
    // A click on the slot already selected has released its button, and a queued event has not
    // pressed one; both cases are put right here.
    if (!m_slotButtons[m_selectedSlot]->GetValue())
        m_slotButtons[m_selectedSlot]->SetValue(true);
    if (!m_symbols || !m_dataMgr)
        return;
    bool changed = false;
    for (int bottom = 0; bottom < 2; ++bottom)
    {
        wxComboBox* selector = bottom ? m_bottomSelector : m_topSelector;
        if (!present(slotSymbol(bottom, m_selectedSlot)))
            continue;
        const int mode = static_cast<int>(cutToInt(valueOf(slotSymbol(bottom, m_selectedSlot), -1)));
        if (mode != selector->GetSelection())
        {
            selector->SetSelection(mode >= 0 && mode < static_cast<int>(selector->GetCount()) ? mode
                                                                                              : wxNOT_FOUND);
            changed = true;
        }
    }
    // Read after the selections are set, because the editors, the symbol lookup of the selected
    // disc and customNumber() go by these names.
    m_topMode = m_topSelector->GetValue();
    m_bottomMode = m_bottomSelector->GetValue();
    m_valuesPanel->setSelectedValues(m_topSelector->GetSelection(), m_bottomSelector->GetSelection(), -1, -1);
    if (changed)
        updateCustomPanels();
    checkSymbolsToRegister();
    m_valuesPanel->redraw();
}

// Changes one mode of any slot straight from the grid, whether or not that slot is selected.
void AIMDisplayPanel::onModeSelect(wxCommandEvent& event)
{
    int k = -1;
    for (int i = 0; i < 2 * SLOTS; ++i)
        if (m_modeComboIds[i] == event.GetId())
            k = i;
    if (k < 0)
    {
        event.Skip();
        return;
    }
    const int value = m_modeCombos[k]->GetSelection();
    // Reverses the numbering of the grid: list 11 is the bottom mode of slot 3.
    const bool bottom = k >= SLOTS;
    const int slot = bottom ? k - SLOTS : k;
    // The stored name has to follow before update() runs, since updateCustomPanels() goes by the
    // name and not by the selection.
    if (slot == m_selectedSlot)
        (bottom ? m_bottomMode : m_topMode) = m_modeCombos[k]->GetValue();
    writeSymbol(present(slotSymbol(bottom, slot)), value);
    update();
}

void AIMDisplayPanel::onTopSelected(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_topSelector)
        return;
    m_topMode = m_topSelector->GetValue();
    // The editor still holds the values of the previous mode. With the flag off only the mode
    // numbers are written, so those values do not land in the newly chosen channel.
    m_customChanged = false;
    requestWrite();
}

void AIMDisplayPanel::onBottomSelected(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_bottomSelector)
        return;
    m_bottomMode = m_bottomSelector->GetValue();
    m_customChanged = false;
    requestWrite();
}

void AIMDisplayPanel::onMaxSlotSelected(wxCommandEvent&)
{
    Symbol* symbol = present("max_disp_state");
    if (!m_maxSlotCombo || !symbol)
        return;
    writeSymbol(symbol, m_maxSlotCombo->GetSelection());
    // Marks the symbol's page to be read again after the write.
    if (m_dataMgr)
        m_dataMgr->m_pagesToRead.insert(symbol->m_pageNo);
}

// --- custom editors and preview texts ---

CustomSettings AIMDisplayPanel::getDefAIMValues(const wxString& name)
{
    // The fixed settings of the ready-made AIM modes. The ID also forms the readout's name, so
    // "AIM MAP" is read from aim_custom_c69_ plus a suffix. The dot index is the code
    // formatAIMValue() takes: 0 leaves one digit after the point, 1 leaves two, and 3 sets no
    // point.
    static const struct
    {
        const char* name;
        const char* id;
        const char* a;
        const char* b;
        const char* conversion;
        const char* dot;
        int dotIndex;
    } rows[] = {{"AIM RPM", "1", "1", "0", "y = x", "No Dot", 3},
                {"AIM WHEELSPEED", "5", "0.1", "0", "y = x/10", "X.XX", 1},
                {"AIM Lambda", "105", "0.1", "0", "y = x/1000", "X.XX", 1},
                {"AIM EGT", "101", "0.1", "-100", "y = x/10 - 100", "No Dot", 3},
                {"AIM MAP", "69", "1", "0", "y = x", "XXX.X", 0}};
    CustomSettings settings;
    for (const auto& row : rows)
        if (name == row.name)
        {
            settings.channelId = row.id;
            settings.a = row.a;
            settings.b = row.b;
            settings.conversion = row.conversion;
            settings.dotName = row.dot;
            settings.dotIndex = row.dotIndex;
            return settings;
        }
    // A name not in the table yields dashes; leadingInteger() then makes channel 0 of the ID.
    settings.channelId = settings.a = settings.b = settings.conversion = settings.dotName = "-";
    return settings;
}

// Only a custom mode has values to edit. With nothing selected modeFlag() reads false and the
// editor is disabled.
void AIMDisplayPanel::enableCustomPanels()
{
    m_topCustomEditor->Enable(modeFlag(m_topCustom, m_topSelector->GetSelection()));
    m_bottomCustomEditor->Enable(modeFlag(m_bottomCustom, m_bottomSelector->GetSelection()));
}

// Fills each editor, and the selected disc's text where no live value will fill it, from the
// mode's name. Four cases follow in this order: a fixed realtime value, an AIM or AIM Custom mode,
// another blank mode with a dot of its own, and "Blank.X". The fixed modes have to come first,
// since the later tests would accept their names too.
void AIMDisplayPanel::updateCustomPanels()
{
    enableCustomPanels();
    for (int bottom = 0; bottom < 2; ++bottom)
    {
        const wxString& mode = bottom ? m_bottomMode : m_topMode;
        AIMCustomValuesEditorPanel* editor = bottom ? m_bottomCustomEditor : m_topCustomEditor;
        wxString symbol;
        for (const auto& entry : m_symbolToMode)
            if (!mode.empty() && entry.second == mode)
                symbol = entry.first;
        CustomSettings settings;
        wxString text;
        bool setText = true;
        const wxString dashes = bottom ? "----" : "---";
        // Shows dashes in place of the numbers and leaves only the dot name to tell modes apart.
        auto blank = [&](const wxString& dotName) {
            settings.channelId = settings.a = settings.b = settings.conversion = "-";
            settings.dotName = dotName;
        };
        if (!symbol.empty())
        {
            blank(m_symbolToDotFormat[symbol]);
            // The readout of a fixed mode carries a live number from refreshZelta(), which a text
            // set here would overwrite.
            setText = false;
        }
        else if (m_isAim || (m_aimCustomNames && mode != "Blank.X"))
        {
            if (mode.StartsWith("AIM") && !mode.StartsWith("AIM Custom"))
            {
                settings = getDefAIMValues(mode);
                text = dashes;
            }
            else
            {
                // Position 10 is the digit after "AIM Custom"; a shorter name, or another
                // character there, counts as channel 0.
                const int n = mode.length() > 10 && wxIsdigit(mode[10]) ? mode[10].GetValue() - '0' : 0;
                if (n < CUSTOM_CHANNELS)
                {
                    settings.channelId = wxString::Format("%d", m_aimChannel[n]);
                    settings.a = wxString::Format("%.2f", m_aimA[n]);
                    settings.b = wxString::Format("%.2f", m_aimB[n]);
                    settings.dotIndex = m_aimDot[n];
                    // A multiplicator of 0 makes the channel a blank readout with just its point.
                    // Any other shows dashes, because a number exists only while the AIM test
                    // runs. refreshZelta() draws the same distinction.
                    text = m_aimA[n] == 0 ? dotPattern(bottom, m_aimDot[n]) : dashes;
                }
                else
                {
                    blank(bottom ? "No Dot" : "No Dot");
                    text = dashes;
                }
            }
        }
        else if (mode != "Blank.X")
        {
            const int n = customNumber(mode, bottom);
            // -1 when the mode is no custom one, which gives "No Dot" and a pattern without a
            // point.
            const int d = n >= 0 ? m_aimDot[n] : -1;
            static const char* const topNames[] = {"XX.X", "X.XX"};
            static const char* const bottomNames[] = {"XXX.X", "XX.XX", "X.XXX"};
            if (bottom)
                blank(d >= 0 && d <= 2 ? bottomNames[d] : "No Dot");
            else
                blank(d >= 0 && d <= 1 ? topNames[d] : "No Dot");
            text = dotPattern(bottom, d);
        }
        else
        {
            blank(bottom ? "XXX.X" : "XX.X");
            text = dotPattern(bottom, 0);
        }
        // Raises no text-change events, so filling an editor is not taken for an edit and written
        // back.
        editor->setCustomSettings(settings);
        if (!setText)
            continue;
        // false addresses the disc of the selected slot, true in refreshZelta() that of the shown
        // one.
        if (bottom)
            m_valuesPanel->setBottomValue(text, false);
        else
            m_valuesPanel->setTopValue(text, false);
    }
}

// --- live preview ---

void AIMDisplayPanel::require()
{
    if (!m_rtMgr)
        return;
    // Each name registered here is released once by unregisterSymbols(), so the list must not
    // change in between.
    for (const wxString& name : m_requiredSymbols)
        m_rtMgr->registerSymbol(name);
}

void AIMDisplayPanel::unregisterSymbols()
{
    if (!m_rtMgr)
        return;
    for (const wxString& name : m_requiredSymbols)
        m_rtMgr->unregisterSymbol(name);
}

// Squeezes a number into the three characters of the top readout or the four of the bottom one. A
// number one digit too long gets a hexadecimal first digit that stands for two decimal ones;
// beyond that a fixed overflow text is returned without a point. The minus sign takes one
// character of the width.
wxString AIMDisplayPanel::formatAIMValue(double value, bool top, int dotCode)
{
    const long long n = cutToInt(value);
    wxString text;
    if (top)
    {
        if (n >= 0 && n <= 999)
            text = wxString::Format("%03lld", n);
        else if (n >= 1000)
        {
            // 1234 gives 12 hundreds, hence c34, and c3.4 with dot code 0. The last number that
            // fits is 1599, shown as F99.
            const long long h = n / 100;
            if (h > 15)
                return "FFU";
            text = wxString(kHexLetters[h]) + wxString::Format("%02lld", n - 100 * h);
        }
        else
        {
            const long long m = -n;
            if (m <= 99)
                text = wxString::Format("-%02lld", m);
            else
            {
                // After the sign two characters are left: -123 gives 12 tens and a rest of 3,
                // hence -c3. From -160 on the overflow text appears.
                const long long h = m / 10;
                if (h > 15)
                    return "-FU";
                text = "-" + wxString(kHexLetters[h]) + wxString::Format("%lld", m - 10 * h);
            }
        }
        // The top readout has room for codes 0 and 1; others turn into -1, which withDot() takes
        // as no point.
        return withDot(text, 3, dotCode <= 1 ? dotCode : -1);
    }
    if (n >= 0 && n <= 9999)
        text = wxString::Format("%04lld", n);
    else if (n >= 10000)
    {
        // The same scheme with thousands: 12345 gives c345, and 16000 is the first number too
        // large.
        const long long k = n / 1000;
        if (k > 15)
            return "FFFU";
        text = wxString(kHexLetters[k]) + wxString::Format("%03lld", n - 1000 * k);
    }
    else
    {
        const long long m = -n;
        if (m <= 999)
            text = wxString::Format("-%03lld", m);
        else
        {
            // With a sign three characters remain: -1234 gives -c34, and -1600 is the first number
            // too small.
            const long long h = m / 100;
            if (h > 15)
                return "-FFU";
            text = "-" + wxString(kHexLetters[h]) + wxString::Format("%02lld", m - 100 * h);
        }
    }
    return withDot(text, 4, dotCode <= 2 ? dotCode : -1);
}

// Below 1000 three digits leave room for the unit: 85 gives 085c or 085F. From 1000 on the number
// needs all four places and the unit is dropped.
wxString AIMDisplayPanel::formatEGT(double value, bool celsius)
{
    if (value < 1000)
        return wxString::Format("%03lld", cutToInt(value)) + (celsius ? "c" : "F");
    return wxString::Format("%04lld", cutToInt(value));
}

// Runs with each new set of realtime values: it follows the slot the device reports, then
// refreshes both discs. The texts are set first and the redraw comes once at the end.
void AIMDisplayPanel::refresh(DoubleHash* values)
{
    if (!values)
        return;
    if (m_online)
    {
        auto slot = values->find("slotNumber");
        if (slot != values->end())
        {
            const long long n = cutToInt(slot->second);
            // Out-of-range numbers are ignored because the slot indexes arrays below. The work is
            // done only when the slot really changes, so an ordinary refresh does not run
            // update().
            if (n >= 0 && n < SLOTS && n != m_displayState)
            {
                // The first slot learned also becomes the selected one, through a queued event for
                // onSlotSelect(). Before that no button is bold, so there is none to reset.
                if (m_displayState == -1)
                {
                    wxCommandEvent select(wxEVT_TOGGLEBUTTON, m_slotButtonIds[n]);
                    GetEventHandler()->AddPendingEvent(select);
                }
                else
                    setBold(m_slotButtons[m_displayState], false);
                setBold(m_slotButtons[n], true);
                m_displayState = static_cast<int>(n);
                m_valuesPanel->setSlots(m_selectedSlot, m_displayState);
                m_valuesPanel->setSelectedValues(
                    m_slotModes[m_selectedSlot], m_slotModes[SLOTS + m_selectedSlot],
                    m_slotModes[m_displayState], m_slotModes[SLOTS + m_displayState]);
                // Has to follow the change of m_displayState: update() derives from it the symbols
                // of the shown disc, and with a known slot online it leaves disp_state aside.
                update();
            }
        }
        auto red = values->find("small_red_leds");
        auto green = values->find("small_green_leds");
        if (red != values->end() && green != values->end())
            m_valuesPanel->setSmallLedState(
                std::bitset<6>(static_cast<unsigned long>(cutToInt(red->second) & 63)),
                std::bitset<6>(static_cast<unsigned long>(cutToInt(green->second) & 63)), false);
    }
    if (!m_previewInitialised)
    {
        update();
        m_previewInitialised = true;
    }
    // A slot not learned yet (-1) has no disc to fill.
    if (m_displayState >= 0)
        refreshZelta(values, m_slotModes[m_displayState], m_slotModes[SLOTS + m_displayState], true);
    refreshZelta(values, m_slotModes[m_selectedSlot], m_slotModes[SLOTS + m_selectedSlot], false);
    m_valuesPanel->setSlots(m_selectedSlot, m_displayState);
    m_valuesPanel->redraw();
}

// Fills one disc from the realtime values. `t` and `b` are the mode numbers of its top and bottom
// readout, and `displayed` tells the shown slot's disc from the selected one's. Each readout takes
// the first case that fits: fixed value, custom channel, blank on a display without AIM, or a
// ready-made AIM channel.
void AIMDisplayPanel::refreshZelta(DoubleHash* values, int t, int b, bool displayed)
{
    // Picks the suffix pair: tt and tb for the selected slot, bt and bb for the shown one.
    const int disc = displayed ? 2 : 0;
    auto customValue = [&](int channel, int readout) {
        return (*values)[wxString::Format("aim_custom_c%d_", channel) + kSuffixes[disc + readout]];
    };
    // The top readout; a mode not read yet (-1) leaves it as it is.
    if (t >= 0)
    {
        wxString text;
        bool setText = true;
        if (modeFlag(m_topFixedVar, t))
        {
            setText = false;
            // The shown disc uses the symbol update() found for its slot; the selected disc looks
            // its own up by mode name, because the two slots can hold different modes.
            wxString symbol = displayed ? m_topSymbol : wxString();
            if (!displayed)
            {
                auto found = m_modeToSymbol.find(m_topMode);
                if (found != m_modeToSymbol.end())
                    symbol = found->second;
            }
            // Without a symbol or a value the readout keeps what it shows.
            auto value = symbol.empty() ? values->end() : values->find(symbol);
            if (value != values->end())
            {
                m_valuesPanel->setTopDisplayFormat(m_symbolToDotFormat[symbol], displayed);
                m_valuesPanel->setTopValue(value->second, displayed);
            }
        }
        else if (modeFlag(m_topCustom, t))
        {
            // The positions of the custom modes in the top list, tied to channels 0, 1 and 4 as in
            // customNumber(). They hold only as long as the store keeps these modes at 3, 4 and 7.
            const int c = t == 3 ? 0 : t == 4 ? 1 : t == 7 ? 4 : -1;
            if (c < 0)
                text = " ";
            else if (m_aimA[c] != 0)
                text = m_aimTestRunning ? formatAIMValue(customValue(m_aimChannel[c], 0), true, m_aimDot[c])
                                        : "---";
            else
                text = dotPattern(false, m_aimDot[c]);
        }
        else if (!m_isAim)
            text = "  . ";
        else if (m_aimTestRunning && t < static_cast<int>(m_topSelector->GetCount()))
        {
            const CustomSettings d = getDefAIMValues(m_topSelector->GetString(t));
            // Must spell the name just as checkSymbolsToRegister() does, or the lookup misses the
            // live value and gets a new entry of 0.
            text = formatAIMValue((*values)["aim_custom_c" + d.channelId + "_" + kSuffixes[disc]], true,
                                  d.dotIndex);
        }
        else
            text = "---";
        if (setText)
            m_valuesPanel->setTopValue(text, displayed);
    }
    if (b >= 0)
    {
        wxString text;
        bool setText = true;
        if (modeFlag(m_bottomFixedVar, b))
        {
            setText = false;
            wxString symbol = displayed ? m_bottomSymbol : wxString();
            if (!displayed)
            {
                auto found = m_modeToSymbol.find(m_bottomMode);
                if (found != m_modeToSymbol.end())
                    symbol = found->second;
            }
            auto value = symbol.empty() ? values->end() : values->find(symbol);
            if (value != values->end())
            {
                m_valuesPanel->setBottomDisplayFormat(m_symbolToDotFormat[symbol], displayed);
                // Only the bottom readout has a place for the unit. In Fahrenheit the number comes
                // from egtf, a symbol of its own, so nothing is converted here.
                if (symbol == "egt")
                    m_valuesPanel->setBottomValue(
                        formatEGT(m_egtCelsius ? value->second : (*values)["egtf"], m_egtCelsius), displayed);
                else
                    m_valuesPanel->setBottomValue(value->second, displayed);
            }
        }
        else if (modeFlag(m_bottomCustom, b))
        {
            // Bottom list positions 6 and 7 stand for channels 2 and 3, under the same condition
            // on the store's order as above.
            const int c = b == 6 ? 2 : b == 7 ? 3 : -1;
            if (c < 0)
                text = "";
            else if (m_aimA[c] != 0)
                text = m_aimTestRunning ? formatAIMValue(customValue(m_aimChannel[c], 1), false, m_aimDot[c])
                                        : "----";
            else
                text = dotPattern(true, m_aimDot[c]);
        }
        else if (!m_isAim)
            text = "   . ";
        else if (m_aimTestRunning && b < static_cast<int>(m_bottomSelector->GetCount()))
        {
            const CustomSettings d = getDefAIMValues(m_bottomSelector->GetString(b));
            text = formatAIMValue((*values)["aim_custom_c" + d.channelId + "_" + kSuffixes[disc + 1]], false,
                                  d.dotIndex);
        }
        else
            text = "----";
        if (setText)
            m_valuesPanel->setBottomValue(text, displayed);
    }
}

// Rebuilds the test's realtime symbols, one for each readout with an AIM mode, and the list of
// channels to pass on. It has to run after every change of slot, mode or channel value, as the
// names and scales are fixed when the symbols are created.
void AIMDisplayPanel::checkSymbolsToRegister()
{
    if (!m_isAim)
        return;
    // Before the map is cleared, because the old names are needed to take the entries out of the
    // value table.
    unregisterCustomsRTs();
    m_customSymbols.clear();
    m_aimTestChannels.clear();
    // In the order of kSuffixes: selected top, selected bottom, shown top, shown bottom. With slot
    // 2 selected and slot 5 shown, readout 3 reads list 13 and gets the suffix bb.
    const int slots[4] = {m_selectedSlot, m_selectedSlot, m_displayState, m_displayState};
    for (int r = 0; r < 4; ++r)
    {
        // A slot not learned yet (-1) has no readouts.
        if (slots[r] < 0)
            continue;
        const bool bottom = r % 2 == 1;
        const wxString text = m_modeCombos[(bottom ? SLOTS : 0) + slots[r]]->GetValue();
        long channel = 0;
        double scale = 0, trans = 0;
        if (text.StartsWith("AIM") && !text.StartsWith("AIM Custom"))
        {
            const CustomSettings d = getDefAIMValues(text);
            channel = AIMCustomValuesEditorPanel::leadingInteger(d.channelId);
            scale = AIMCustomValuesEditorPanel::leadingReal(d.a);
            trans = AIMCustomValuesEditorPanel::leadingReal(d.b);
        }
        else if (text.StartsWith("AIM Custom"))
        {
            // The last character of "AIM Custom4" completes the symbol names aim_channel4, aim_a4
            // and aim_b4.
            const wxString k = text.Right(1);
            channel = static_cast<long>(cutToInt(valueOf("aim_channel" + k, 0)));
            scale = valueOf("aim_a" + k, 0);
            trans = valueOf("aim_b" + k, 0);
        }
        else
            continue;
        // The suffix keeps readouts of the same channel apart, since each may scale it
        // differently.
        const wxString name = wxString::Format("aim_custom_c%ld_", channel) + kSuffixes[r];
        auto* symbol = new Symbol;
        symbol->setBasic(name, "", false, 255, static_cast<int>(channel));
        // The same number as the packet type onInputEvent() lets through.
        symbol->m_source = 145;
        symbol->setType(false, 2, false);
        symbol->setFormat(scale, trans, 0, 0, 0);
        // The registry owns it and hands back the object it keeps.
        m_customSymbols[name] = m_symbolMgr ? m_symbolMgr->addOrReplaceSymbol(symbol) : nullptr;
        // Without a registry nobody takes the symbol over, so it is freed here; the name stays in
        // the map with a null pointer and is still entered in the value table.
        if (!m_symbolMgr)
            delete symbol;
        m_aimTestChannels.push_back(static_cast<int>(channel));
    }
    registerCustomsRTs();
    // Several readouts can show the same channel, which is to be passed on only once.
    std::vector<int> distinct;
    for (int channel : m_aimTestChannels)
        if (std::find(distinct.begin(), distinct.end(), channel) == distinct.end())
            distinct.push_back(channel);
    AIMDisplayHelper::setRequiredChannels(distinct);
}

// Enters the names with 0, so that the readouts have a value before the first record arrives.
void AIMDisplayPanel::registerCustomsRTs()
{
    if (m_rtMgr)
        for (const auto& entry : m_customSymbols)
            m_rtMgr->getValueTable()[entry.first] = 0;
    m_customSymbolsRegistered = true;
}

void AIMDisplayPanel::unregisterCustomsRTs()
{
    // Makes repeated calls harmless: checkSymbolsToRegister() calls this on its first run too,
    // when nothing has been entered yet.
    if (!m_customSymbolsRegistered)
        return;
    if (m_rtMgr)
        for (const auto& entry : m_customSymbols)
        {
            m_rtMgr->unregisterSymbol(entry.first);
            // Entered by this panel alone: no viewer's count keeps it in the table.
            const String2IntHash& counts = m_rtMgr->getCounts();
            if (counts.find(entry.first) == counts.end())
                m_rtMgr->getValueTable().erase(entry.first);
        }
    m_customSymbolsRegistered = false;
}

// --- the AIM test ---

void AIMDisplayPanel::getAimTestSettings()
{
    m_aimPortConfig = AIMPortSettings::load();
}

// Handles the three buttons of the AIM test. Start goes through symbols, settings and port check
// before anything is marked as running, so a bad port leaves the state as it was.
void AIMDisplayPanel::onTestButtons(wxCommandEvent& event)
{
    if (!m_isAim || !m_aimThread || !m_testButtonPanel)
        return;
    const int id = event.GetId();
    if (id == idAIMTestComm)
    {
        auto* window = new AIMCommunicationConfig(this);
        window->Show();
    }
    else if (id == idAIMTestStart)
    {
        checkSymbolsToRegister();
        // Loaded again because the settings may have changed since the panel was built.
        getAimTestSettings();
        if (!AIMPortSettings::isPresent(m_aimPortConfig.getPortName()))
        {
            AIMTestBoxes::Show(
                "The AIM communication port is invalid\nClick on the AIM Port button\nto select the "
                "proper port",
                "Information", wxOK | wxICON_INFORMATION, this);
            return;
        }
        // Drops records left from an earlier run before the new one can send them.
        m_aimForwarder.clear();
        m_aimThread->setSerialConfig(m_aimPortConfig);
        m_aimTestRunning = true;
        m_aimThread->start();
        m_testButtonPanel->enableButtons(2);
    }
    else if (id == idAIMTestStop)
    {
        // Cleared first, so that a forward timer still pending discards its records instead of
        // sending them.
        m_aimTestRunning = false;
        m_aimThread->stop();
        m_aimForwarder.clear();
        m_testButtonPanel->enableButtons(1);
    }
}

// Takes an AIM packet two ways: into the realtime values for the preview, and converted into a
// record for the forwarder. A record is offered even while the timer is already running and then
// joins the burst being collected; only the timer start is left out.
void AIMDisplayPanel::onInputEvent(InputEvent& event)
{
    if (!m_isAim)
    {
        event.Skip();
        return;
    }
    const VEZAPacket& packet = event.GetPacket();
    if (packet.getType() != 145)
        return;
    // Only this kind of realtime manager can decode the packet. The cast gives null for another
    // kind and for a missing manager, and the record is still passed on.
    if (auto* facade = dynamic_cast<RTDataMgrFacade*>(m_rtMgr))
        if (facade->process(packet))
            facade->filteredNotifyViewers();
    AIMRecordForwarder::Record record{};
    if (!VEZA2AIMConverter::Convert(packet, record.data()))
        return;
    // Passed on are records of the channels the display shows, the latest of each per burst.
    if (!m_aimForwarder.offer(record, AIMDisplayHelper::requiredChannels()) || m_aimForwardTimer.IsRunning())
        return;
    // Whatever is left of the pause set by the last burst: 120 ms to go start the timer with 120,
    // and a moment already past with 1, as soon as possible.
    const wxLongLong wait = m_aimNextForward - wxGetLocalTimeMillis();
    m_aimForwardTimer.StartOnce(wait > 1 ? static_cast<int>(wait.GetValue()) : 1);
}

void AIMDisplayPanel::forwardAimRecords(wxTimerEvent&)
{
    // Each raw command holds the ECU link while its answer drains: the next records wait as long as
    // the link needs for these, so that every channel gets through and nothing piles up.
    const size_t count = m_aimForwarder.pendingCount();
    if (m_aimTestRunning)
        m_aimForwarder.flush(m_commandRequest);
    else
        m_aimForwarder.clear();
    // Grows with the burst: three records hold the next one back for three spacings. The count was
    // taken before the flush for this reason.
    m_aimNextForward = wxGetLocalTimeMillis() + static_cast<long>(count) * kAimRecordSpacingMs;
}

// Winds the test down completely before the message appears, so the panel already counts as
// stopped while the box is open.
void AIMDisplayPanel::onCommunicationEvent(CommunicationEvent& event)
{
    if (!m_testButtonPanel || !m_aimThread || event.GetId() != CommunicationEvent::CANNOT_OPEN_PORT)
        return;
    m_testButtonPanel->enableButtons(1);
    m_aimTestRunning = false;
    m_aimThread->stop();
    AIMTestBoxes::Show(
        "Cannot open port\nIf you think the port settings should be OK (the test was successful), "
        "please remove and re-plug USB/RS232 adapter",
        "Error", wxOK | wxICON_ERROR, this);
}

void AIMDisplayPanel::onAimDetectorEvent(AIMDetectorEvent& event)
{
    // The detector's report belongs to the link object, which gives up on a silent source.
    if (m_aimThread)
        m_aimThread->OnAimDetectEvent(event);
}

void AIMDisplayPanel::onEvent(GeneralEvent& event)
{
    if (event.GetId() == AIM_LINK_TIMEOUT_EVENT && event.GetString() == "timeout")
    {
        AIMTestBoxes::Show("Can not open port/timeout", "Error", wxOK | wxCENTRE, this);
        return;
    }
    // Events that are not meant for this panel go on to other handlers.
    if (event.GetId() != AIM_SETTINGS_CLOSED_EVENT)
    {
        event.Skip();
        return;
    }
    // Done whatever the window's result, ahead of the early return, so the panel cannot stay
    // disabled.
    Enable(true);
    if (event.GetInt() <= 0 || !m_isAim)
        return;
    m_aimTestRunning = false;
    m_aimForwarder.clear();
    // The old thread is destroyed before a new one is made with the reloaded settings, so there
    // are not two for the same port. The new one waits for the Start button.
    m_aimThread.reset();
    getAimTestSettings();
    m_aimThread = std::make_unique<AIMCommunicationThread>(m_aimPortConfig, this);
    // Result 1 enables the test and 2 disables it; any other positive result only reloads the
    // settings.
    if (m_testButtonPanel && (event.GetInt() == 1 || event.GetInt() == 2))
        m_testButtonPanel->setTestEnabled(event.GetInt() == 1);
}
