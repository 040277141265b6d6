/*
 * Lets the user force the outputs of the display by hand, by editing byte values held in the data
 * manager. update reads display_mask and the segment values and passes them to the picture,
 * translating the device's bit order into picture segments. In the other direction, a toggled box
 * or a click on the picture becomes a changed bit, which write stores in the model and requests to
 * be written. The click handlers do not touch the picture themselves: it follows when update runs
 * again.
 */
#include "display/ZeltaDemoModeSettings.h"

#include "common/DirHelper.h"
#include "dialogs/core/ConfigletPanel.h"
#include "display/ZeltaDemoModeLedDisplay.h"
#include "firmware/ui/UserDialogBase.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <cmath>

namespace {

/// The picture segment (a..g = 0..6, the point 7) that device bit 0..7 lights, for even and odd digits.
constexpr int kEvenWiring[8] = {6, 5, 0, 1, 7, 2, 3, 4};
// Both tables are permutations of 0 to 7, which lets reverseSegmentMapper undo segmentMapper; a
// repeated entry would leave some segment without a device bit.
constexpr int kOddWiring[8] = {1, 0, 5, 6, 4, 3, 2, 7};

// green and red are bit masks within the symbol's value, not bit numbers. Two LEDs can share a
// symbol: 7 holds LED 1 in masks 1 and 2 and LED 2 in masks 4 and 8.
struct LedBits
{
    int symbol;
    int green;
    int red;
};
/// LED 0 at the left end of the top row, 1..4 above it, 5 at its right end.
constexpr LedBits kLeds[6] = {{10, 8, 4}, {7, 1, 2}, {7, 4, 8}, {9, 8, 4}, {9, 2, 1}, {8, 4, 8}};

} // namespace

ZeltaDemoModeSettings::ZeltaDemoModeSettings(wxWindow* parent, STDataMgrBase* manager, SymbolTable* symbols,
                                             SymbolMgr* symbolMgr, UserDialogBase* dialogManager)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_symbols(symbols), m_symbolMgr(symbolMgr),
      m_viewersController(std::make_unique<StaticViewersController>(parent, "Display Demo"))
{
    m_viewersController->setUserDialogManager(dialogManager);
    m_viewersController->setDialogName("ledDisplayDemo");
    m_viewersController->setController(manager);
    m_viewersController->addViewer(this);
    // The widgets have to exist before update runs, because it writes to the check boxes and the
    // picture without testing them.
    buildGUI(parent);
    SetDataMgr(manager);
    if (manager)
        manager->RegisterViewer(this);
    Bind(wxEVT_LEDCLICK, &ZeltaDemoModeSettings::OnLEDClick, this);
    Bind(wxEVT_BUTTON, &ZeltaDemoModeSettings::OnButton, this, idDisableDemoMode);
    update();
}

// Takes this panel and the configlet off the manager and the controller. The configlet is a child
// window, deleted by the base class after this body, so its pointer is still valid here.
ZeltaDemoModeSettings::~ZeltaDemoModeSettings()
{
    if (m_dataMgr)
    {
        m_dataMgr->UnRegisterViewer(this);
        if (m_configlet)
            m_dataMgr->UnRegisterViewer(m_configlet);
    }
    m_viewersController->removeViewer(this);
    if (m_configlet)
        m_viewersController->removeViewer(m_configlet);
}

void ZeltaDemoModeSettings::buildGUI(wxWindow*)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* forceRow = new wxBoxSizer(wxHORIZONTAL);
    forceRow->Add(new wxStaticText(this, wxID_ANY, "Force outputs to:"), 0, wxALL, 3);
    for (int i = 0; i < DIGITS; ++i)
    {
        const int id = wxNewId();
        const wxString label = i < 3 ? wxString::Format("Top %d", i) : wxString::Format("Bottom %d", i - 3);
        m_forceBoxes[i] = new wxCheckBox(this, id, label);
        m_forceBoxIds[i] = id;
        m_forceBoxes[i]->Bind(wxEVT_CHECKBOX, &ZeltaDemoModeSettings::OnCheckBox, this, id);
        forceRow->Add(m_forceBoxes[i], 0, wxALL, 3);
    }
    m_resetButton = new wxButton(this, idDisableDemoMode, "Disable demo mode (reset values)");
    m_ledDisplay = new ZeltaDemoModeLedDisplay(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 400), 1, 0);
    m_ledDisplay->SetMinSize(wxSize(420, 400));

    main->Add(forceRow, 0, wxEXPAND | wxALL, 3);
    main->Add(new wxStaticText(
                  this, wxID_ANY,
                  "Note: you can change the settings of an output only when the output is forced! (the "
                  "LED is visible only in that case)\n"
                  "Note2: not every Zelta Display has been equipped with the small dual-colored leds "
                  "around the 7-segment displays\n"
                  "Note3: if you change the state of a small LED, you must press the button on your "
                  "Zelta device to take effect"),
              0, wxEXPAND | wxALL, 5);
    main->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
              wxEXPAND | wxALL, 4);
    main->Add(m_resetButton, 0, wxALL, 4);
    main->Add(m_ledDisplay, 0, wxEXPAND | wxALL, 3);
    addConfigletPanel(main);
    SetSizer(main);
    main->Fit(this);
    main->SetSizeHints(this);
}

void ZeltaDemoModeSettings::addConfigletPanel(wxSizer* sizer)
{
    const wxString folder =
        DirHelper::GetPath(DH_CONFIGLETS, true) + "ledDisplayDemo" + wxFileName::GetPathSeparator();
    if (DirHelper::GetPath(DH_CONFIGLETS, false).empty() || !wxDirExists(folder))
        return;
    auto* panel = new ConfigletPanel(this, folder, m_symbolMgr);
    m_configlet = panel;
    m_viewersController->addViewer(panel);
    sizer->Add(panel, 0, wxEXPAND, 0);
}

// A null result has two causes: the name is not in the table, or it is there with a null pointer.
// listed tells them apart, which update needs.
Symbol* ZeltaDemoModeSettings::find(const wxString& name, bool* listed) const
{
    if (listed)
        *listed = false;
    if (!m_symbols)
        return nullptr;
    auto found = m_symbols->find(name);
    if (found == m_symbols->end())
        return nullptr;
    if (listed)
        *listed = true;
    return found->second;
}

int ZeltaDemoModeSettings::valueOf(const wxString& name) const
{
    Symbol* symbol = find(name);
    if (!symbol || !m_dataMgr)
        return 0;
    const double value = m_dataMgr->getDataFromViewerModel(*symbol, 0, 0);
    if (std::isnan(value) || value > 255 || value < -255)
        return 0;
    return static_cast<int>(value);
}

void ZeltaDemoModeSettings::write(const wxString& name, int value, bool refresh)
{
    Symbol* symbol = find(name);
    if (!symbol || !m_dataMgr)
        return;
    m_dataMgr->setModelData(*symbol, 0, 0, value);
    m_dataMgr->requestWrite(*symbol, 0, 0);
    if (refresh)
        m_dataMgr->updateRegisteredViewers();
}

// Moves each set bit to its picture segment. Value 5 has bits 0 and 2 set: on an even digit they
// light g and a (mask 0x41), on an odd one b and f (0x22).
int ZeltaDemoModeSettings::segmentMapper(int deviceBits, bool evenDigit)
{
    const int* wiring = evenDigit ? kEvenWiring : kOddWiring;
    int mask = 0;
    for (int bit = 0; bit < 8; ++bit)
        if ((deviceBits >> bit) & 1)
            mask |= 1 << wiring[bit];
    return mask;
}

// Segment a gives 4 on an even digit and 2 on an odd one. An unknown segment gives 0, which
// changes nothing when XORed in OnLEDClick.
int ZeltaDemoModeSettings::reverseSegmentMapper(int segment, bool evenDigit)
{
    const int* wiring = evenDigit ? kEvenWiring : kOddWiring;
    for (int bit = 0; bit < 8; ++bit)
        if (wiring[bit] == segment)
            return 1 << bit;
    return 0;
}

int ZeltaDemoModeSettings::ledSymbol(int led)
{
    return kLeds[led].symbol;
}

int ZeltaDemoModeSettings::ledGreenBit(int led)
{
    return kLeds[led].green;
}

int ZeltaDemoModeSettings::ledRedBit(int led)
{
    return kLeds[led].red;
}

void ZeltaDemoModeSettings::update()
{
    bool listed = false;
    Symbol* mask = find("display_mask", &listed);
    if (!listed)
        return;
    const int v = mask ? valueOf("display_mask") : m_displayMask;
    // Bits 0 to 6 belong to the digits, and a set bit means not forced. With 200 (128 + 64 + 8),
    // digits 3 and 6 are released and the other five forced; bit 7, tested below, releases the
    // small LEDs.
    m_displayMask = (v > 127 ? v - 128 : v) & 0x7F;
    for (int i = 0; i < DIGITS; ++i)
    {
        const bool forced = !((m_displayMask >> i) & 1);
        m_forceBoxes[i]->SetValue(forced);
        m_ledDisplay->setSegments(i, forced ? segmentMapper(valueOf(segmentName(i)), i % 2 == 0) : -1);
    }
    if ((v >> 7) & 1)
        for (int k = 0; k < LEDS; ++k)
            m_ledDisplay->setLedValue(k, -1);
    else
        for (int n = 7; n <= 10; ++n)
        {
            bool present = false;
            find(segmentName(n), &present);
            if (!present)
                continue;
            const int bits = valueOf(segmentName(n));
            for (int k = 0; k < LEDS; ++k)
                if (kLeds[k].symbol == n)
                    m_ledDisplay->setLedValue(k, ((bits & kLeds[k].green) ? 1 : 0) +
                                                     ((bits & kLeds[k].red) ? 2 : 0));
        }
    m_ledDisplay->redraw();
}

void ZeltaDemoModeSettings::OnCheckBox(wxCommandEvent& event)
{
    for (int i = 0; i < DIGITS; ++i)
        if (m_forceBoxIds[i] == event.GetId())
        {
            // A box is ticked when its bit is clear, so flipping the bit follows the box: from
            // 0x7F, ticking Top 1 gives 0x7D.
            m_displayMask ^= 1 << i;
            write("display_mask", m_displayMask);
            return;
        }
}

void ZeltaDemoModeSettings::OnButton(wxCommandEvent& event)
{
    if (event.GetId() != idDisableDemoMode || !m_dataMgr)
    {
        event.Skip();
        return;
    }
    // With all bits set, the digits and the small LEDs are released. This goes first and without a
    // refresh; the viewers are updated after each segment write.
    write("display_mask", 255, false);
    for (int i = 0; i < DIGITS; ++i)
        write(segmentName(i), 255, true);
}

void ZeltaDemoModeSettings::OnLEDClick(LedClickEvent& event)
{
    if (event.GetId() == idLEDClick)
    {
        const int digit = event.m_index;
        if (digit < 0 || digit >= DIGITS)
            return;
        // Flips just the clicked segment: on digit 3, segment a is bit value 2, so 5 becomes 7.
        const int bit = reverseSegmentMapper(event.m_segment, digit % 2 == 0);
        write(segmentName(digit), valueOf(segmentName(digit)) ^ bit);
    }
    else if (event.GetId() == idSmallLedClick)
    {
        const int led = event.m_index;
        if (led < 0 || led >= LEDS)
            return;
        const long state = event.m_value.IsNull() ? -1 : event.m_value.GetLong();
        // A click steps through off, green, red, orange and back to off; a state of -1 or a
        // missing one goes to off.
        const int next = state == 0 ? 1 : state == 1 ? 2 : state == 2 ? 3 : 0;
        const wxString name = segmentName(kLeds[led].symbol);
        // Clears only this LED's two bits, since another LED may share the value. If symbol 7
        // holds 6 and LED 1 is red, this leaves 4, and adding 1 and 2 gives 7: LED 1 turns orange
        // and LED 2 stays green.
        int bits = valueOf(name) & ~(kLeds[led].green | kLeds[led].red);
        if (next == 1 || next == 3)
            bits |= kLeds[led].green;
        if (next == 2 || next == 3)
            bits |= kLeds[led].red;
        write(name, bits & 0xFF);
    }
}
