/*
 * Shows 16 bytes of an ECU's SRAM over and over, one line of hexadecimal for each answer, from an
 * address the user types or picks by variable name. The constructor first parses a map file and
 * headers of the ECU's firmware version into a symbol table, then builds the controls, whose list
 * is filled from that table. Read checks the text and the link, fixes the address and the ECU, and
 * starts a timer; each tick checks the link again and requests one read, and the answers come back
 * later as general events. Without symbols the list stays empty, but typed addresses still work.
 */
#include "firstwindows/SRAMReadDialog.h"

#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "common/EventSupport.h"
#include "common/GeneralEvent.h"
#include "config/ErrorPresenter.h"
#include "data/symbols/SymbolMgr.h"
#include "firstwindows/SramSections.h"
#include "parsers/HeaderParser.h"
#include "parsers/MapFileParser.h"
#include "parsers/SramSectionFiller.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>

wxBEGIN_EVENT_TABLE(SRAMReadDialog, wxDialog)
    EVT_TIMER(SRAMReadDialog::ID_TIMER, SRAMReadDialog::OnTimer)
    EVT_CLOSE(SRAMReadDialog::OnClose)
    EVT_QUOR(wxEVT_GENERAL, wxID_ANY, GeneralEvent, SRAMReadDialog::OnGeneralEvent)
    EVT_COMBOBOX(SRAMReadDialog::ID_SYMBOL_COMBO, SRAMReadDialog::OnSymbolCombo)
    EVT_BUTTON(SRAMReadDialog::ID_READ, SRAMReadDialog::OnButton)
    EVT_BUTTON(SRAMReadDialog::ID_STOP, SRAMReadDialog::OnButton)
wxEND_EVENT_TABLE()

namespace {
// Numbers the output lines across all dialogs of this class, so a reopened dialog goes on from the
// last number instead of starting at 0.
std::atomic<int> s_counter{0};

// Bytes 0 to 15 of an answer are the data, bytes 16 and 17 the address with its high byte first;
// an answer of any other length is dropped unprinted.
constexpr int kAnswerLength = 19;
// Keeps the line number within the four digits that "%04d" prints: 9999 is followed by 0000.
constexpr int kCounterWrap = 10000;
} // namespace

int SRAMReadDialog::GetCounter()
{
    return s_counter;
}

// The value given is the number of the next line printed; after 9999 or anything higher, the line
// that follows it is numbered 0.
void SRAMReadDialog::SetCounter(int value)
{
    s_counter = value;
}

SRAMReadDialog::SRAMReadDialog(wxWindow* parent, QuorDeviceController* device,
                               const wxString& firmwareVersion, const wxString& sourceRoot)
    : wxDialog(parent, wxID_ANY, "SRAM reader", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      m_deviceController(device), m_timer(this, ID_TIMER)
{
    // Must come before createGUI, which copies the symbol names into the list once and never
    // refreshes them.
    getSymbols(firmwareVersion, sourceRoot);
    createGUI();
}

SRAMReadDialog::~SRAMReadDialog()
{
    m_timer.Stop();
    if (m_symbolMgr)
        m_symbolMgr->clear();
}

// Called back by the header parser while getSymbols has a progress dialog open; at other times
// m_progress is null and nothing happens. The product is taken in long long so that a large count
// cannot overflow: 30 of 120 gives 3000 / 120 = 25 percent.
void SRAMReadDialog::notify(int current, int total)
{
    if (m_progress && total > 0)
        m_progress->Update(static_cast<int>(static_cast<long long>(current) * 100 / total), wxEmptyString);
}

// Fills m_symbolMgr from two sources: the map file gives the addresses of the wanted names, the
// headers give the structures behind them. If the list of names, the version's folder or the
// structures are missing, m_symbolMgr stays null, which the other methods test before using it.
void SRAMReadDialog::getSymbols(const wxString& firmwareVersion, const wxString& sourceRoot)
{
    m_progress = new wxProgressDialog("Parsing", "Please wait while parsing files", 100, this,
                                      wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    m_progress->Update(0);

    wxArrayString wanted;
    wxString error;
    if (!SramSections::Read(DirHelper::GetPath(DH_CONFIG, true) + "sramsections.json", wanted, &error))
        ErrorPresenter::get().showError("SRAM reader", "The list of variables cannot be read.\n" + error);

    // The version text comes from the ECU; it names one folder and must not lead out of the sources.
    const wxString version = wxString(firmwareVersion).Trim(true).Trim(false);
    // An empty version is refused too, since the path would then be the source root itself; "a/b"
    // is refused for its separator.
    const bool safeName = !version.empty() && version != "." && version != ".." &&
                          version.find_first_of("/\\") == wxString::npos;
    const wxString root = sourceRoot.empty() ? DirHelper::GetPath(DH_PROGRAM, true) + "teszt" : sourceRoot;
    const wxString folder = root + wxFileName::GetPathSeparator() + version + wxFileName::GetPathSeparator();
    if (safeName && !wanted.empty() && wxFileName::DirExists(folder))
    {
        InsertionOrderHash<wxString, int> addresses;
        SramMapParser(addresses, wanted).parse(folder + "quor.map", true);
        HeaderParser headers(folder + "my_make");
        headers.m_observers.Add(this);
        wxArrayString first;
        wxArrayString excluded;
        for (const char* name : {"pid.h", "softpwm.h", "heap.h"})
            if (wxFileName::FileExists(folder + name))
                first.Add(folder + name);
        excluded.Add(folder + "comm.h");
        headers.parseDir(folder, first, "*.h", excluded);
        const int self = headers.m_observers.Index(this);
        // The parser knows this dialog as an observer only during parseDir, and the entry is
        // removed by its index, if it is still there.
        if (self != wxNOT_FOUND)
            headers.m_observers.RemoveAt(self);
        if (!headers.m_structVars.empty())
        {
            m_symbolMgr = std::make_unique<SymbolMgr>();
            SymbolTableFiller filler(m_symbolMgr.get());
            for (const wxString& name : addresses.keys())
                filler.fillSymbolTable(headers.m_structVars, name,
                                       static_cast<unsigned long>(addresses.values().at(name)));
        }
    }
    // Deleted at once, not on idle: the progress dialog runs its own event loop until it is gone.
    delete m_progress;
    m_progress = nullptr;
}

void SRAMReadDialog::createGUI()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString names;
    if (m_symbolMgr)
        for (const auto& entry : m_symbolMgr->m_allSymbols)
            names.Add(entry.first);
    // The list is sorted for display, so a row's index says nothing about the symbol's place in
    // the table; OnSymbolCombo therefore looks symbols up by their text.
    m_symbolCombo = new wxComboBox(this, ID_SYMBOL_COMBO, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   names, wxCB_DROPDOWN | wxCB_READONLY | wxCB_SORT);
    row->Add(m_symbolCombo, 0, wxALL, 5);
    auto* label = new wxStaticText(this, wxID_ANY, "SRAM Address");
    wxFont bold = label->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(bold);
    row->Add(label, 0, wxALL, 5);
    m_addressCtrl = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(120, -1));
    row->Add(m_addressCtrl, 0, wxALL, 5);
    row->Add(new wxButton(this, ID_READ, "Read"), 0, wxALL, 5);
    row->Add(new wxButton(this, ID_STOP, "Stop"), 0, wxALL, 5);
    sizer->Add(row, 0, wxEXPAND | wxALL, 5);
    m_addressNote = new wxStaticText(this, wxID_ANY, wxEmptyString);
    m_addressNote->SetForegroundColour(wxColour(192, 0, 0));
    m_addressNote->Hide();
    sizer->Add(m_addressNote, 0, wxLEFT | wxRIGHT, 10);
    m_output = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(480, 160),
                              wxTE_MULTILINE | wxTE_READONLY);
    m_output->SetFont(wxFont(10, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    sizer->Add(m_output, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(sizer);
}

bool SRAMReadDialog::linkUp() const
{
    // A link that looks for its ECU again after a pull is still working, but no longer connected.
    return m_deviceController && m_deviceController->isOnline() && m_deviceController->isConnected();
}

// Stop ends the ticks at once. Read changes the stored address, unit and timer only after every
// check has passed, so a refused Read leaves a reading already under way as it was.
void SRAMReadDialog::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_STOP)
    {
        m_timer.Stop();
        return;
    }
    const wxString typed = m_addressCtrl->GetValue().Trim(true).Trim(false);
    wxString text = typed;
    // One prefix is dropped: "0x1F" becomes "1F", while "0x" alone leaves no digits and is refused
    // below.
    if (text.StartsWith("0x") || text.StartsWith("0X"))
        text = text.Mid(2);
    unsigned long address = 0;
    size_t digits = 0;
    while (digits < text.length() && wxIsxdigit(text[digits]))
        ++digits;
    // Read with nothing to read would start nothing and say nothing, and an address with anything but
    // hexadecimal digits after its 0x would be read up to that character only: the field says why.
    if (digits == 0 || digits != text.length())
    {
        noteAtTheAddress(typed.empty()
                             ? wxString("Nothing was read: the SRAM Address is empty (type it in hexadecimal "
                                        "digits, or pick a variable).")
                             : "Nothing was read: \"" + typed + "\" is no address in hexadecimal digits.");
        return;
    }
    // An address past the SRAM's 16 bits would be cut to its low digits and read another place: refused.
    size_t leadingZeros = 0;
    // Stops before the last digit so that "0000" still leaves "0" to convert. "00001234" has 4
    // leading zeros and 8 - 4 = 4 digits left, so it passes; "12345" has 5 and is refused before
    // any conversion.
    while (leadingZeros + 1 < digits && text[leadingZeros] == '0')
        ++leadingZeros;
    if (digits - leadingZeros > 4 || !text.Mid(leadingZeros, digits - leadingZeros).ToULong(&address, 16) ||
        address > 0xFFFF)
    {
        noteAtTheAddress("Nothing was read: \"" + typed +
                         "\" is past the SRAM's addresses (0000 to FFFF in hexadecimal).");
        return;
    }
    // A link that cannot carry the read now would take ticks that go nowhere: Read is answered here, and
    // stays ready for when the link can.
    const wxString why = whyNotGiven();
    if (!why.empty())
    {
        noteAtTheAddress("Nothing was read: " + why);
        return;
    }
    noteAtTheAddress(wxString());
    m_address = static_cast<int>(address);
    // Every tick's read goes to the ECU on the line as Read is pressed, and to no other.
    m_unit =
        OperationUnit::given(m_deviceController ? m_deviceController->unitOnTheLine() : wxString(), ReadName);
    // Counts the answers of this reading alone, for the message that tells why it stopped. The
    // first request goes out one period after the start, not at once.
    m_answers = 0;
    m_timer.Start(READ_PERIOD_MS, wxTIMER_CONTINUOUS);
}

// An empty text hides the note. Showing or hiding it changes the height the content needs, so the
// window's size and minimum size are fitted anew each time.
void SRAMReadDialog::noteAtTheAddress(const wxString& text)
{
    m_addressNote->SetLabel(text);
    m_addressNote->Show(!text.empty());
    if (!text.empty())
        m_addressCtrl->SetFocus();
    GetSizer()->SetSizeHints(this);
    Layout();
}

// The first reason that applies is the one told, so the order matters: a link that is switched off
// or lent is named as such before the general case of no ECU answering.
wxString SRAMReadDialog::whyNotGiven() const
{
    // Without a device nothing is told: the first tick stops the reading.
    if (!m_deviceController)
        return wxString();
    if (!m_deviceController->isOnline())
        return "the link to the ECU is switched off (switch it on in the Devices tool, then read).";
    if (m_deviceController->isLent())
        return "another window holds the link to the ECU for its own operation (read once it is done).";
    if (!m_deviceController->isConnected())
        return "the link looks for the ECU, and no ECU answers on it now (read once it is online).";
    if (!m_deviceController->readsSRAM())
        return "the ECU's SRAM cannot be read over the menu-mode link, which this ECU speaks; only an ECU on "
               "the trigger-frame link answers SRAM reads.";
    return wxString();
}

// Needs a device, which OnTimer checks first. The switched-off case is tested before linkUp, which
// is false for it as well and would report it as lost. A typical result is "the link to the ECU
// was lost after 12 reads".
wxString SRAMReadDialog::whyNotGoingOn() const
{
    const wxString taken = m_answers == 0 ? wxString("before the first read was answered")
                                          : wxString::Format("after %d reads", m_answers);
    if (!m_deviceController->isOnline())
        return "the link to the ECU was switched off " + taken;
    if (!linkUp())
        return "the link to the ECU was lost " + taken;
    if (!m_deviceController->readsSRAM())
        return "the ECU's SRAM cannot be read over the menu-mode link, which the ECU on the line speaks, " +
               taken;
    const wxString& answers = m_deviceController->unitOnTheLine();
    // The units are compared only when both are known; if either is empty, the reading goes on.
    if (!m_unit.empty() && !answers.empty() && answers != m_unit.unit())
        return OperationEnd::anotherEcuAnswers(answers, m_unit.unit()) + ", " + taken;
    return wxString();
}

void SRAMReadDialog::OnTimer(wxTimerEvent& event)
{
    if (!m_deviceController)
    {
        m_timer.Stop();
        return;
    }
    // Requests to a link that is gone would only queue up, and another ECU takes none: reading stops,
    // told once, and the user may start again.
    const wxString why = whyNotGoingOn();
    if (!why.empty())
    {
        // Stopped before telling, so that no further tick can report the same reason again while
        // the message is up.
        m_timer.Stop();
        OperationEnd::tell(ReadName, why, wxString());
        return;
    }
    m_deviceController->readSRAM(m_address, this, m_unit);
}

// This handler owns the byte array whenever the length is not 0, and frees it even when the answer
// is not printed; with length 0 the pointer is left alone.
void SRAMReadDialog::OnGeneralEvent(GeneralEvent& event)
{
    const int length = event.GetInt();
    auto* bytes = static_cast<unsigned char*>(event.GetClientData());
    if (length == kAnswerLength && bytes)
    {
        const int counter = s_counter;
        // The address is put together from its two bytes: 0x01 and 0x2C give 1 * 256 + 44 = 300,
        // printed as 012C.
        wxString line = wxString::Format("%04d %04X: ", counter, bytes[16] * 256 + bytes[17]);
        for (int i = 0; i < 16; ++i)
            line += wxString::Format("%02X ", bytes[i]);
        m_output->AppendText(line + "\n");
        ++m_answers;
        s_counter = counter + 1 >= kCounterWrap ? 0 : counter + 1;
    }
    if (length != 0)
        delete[] bytes;
}

// Only fills the address field, as four or more hexadecimal digits without a prefix, a form
// OnButton accepts: offset 300 becomes "012c". A running reading keeps its address until Read is
// pressed again.
void SRAMReadDialog::OnSymbolCombo(wxCommandEvent& event)
{
    if (!m_symbolMgr)
        return;
    if (Symbol* symbol = m_symbolMgr->getSymbol(m_symbolCombo->GetStringSelection()))
        m_addressCtrl->ChangeValue(wxString::Format("%04x", symbol->getOffset()));
}

void SRAMReadDialog::OnClose(wxCloseEvent& event)
{
    // Reads still under way are forgotten by the link once this window is gone; closing asks for nothing.
    m_timer.Stop();
    // Deletes the dialog, possibly only after pending events are handled, which is why the timer
    // is stopped first. The dialog must therefore live on the heap, and its creator must not use
    // it after closing.
    Destroy();
}
