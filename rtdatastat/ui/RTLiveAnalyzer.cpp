/*
 * Builds and runs the window that tunes a VE table from live data: it shows the grids of a
 * LiveVEModel, takes the user's settings and passes commands on, while the calculating stays in
 * the model. create() prepares the model first, because the window reads its axes and grids while
 * building itself. The data managers know the model as a registered viewer, and the model reports
 * back through its view, which is this window. Changed cells wait in the model until the timer
 * collects them, copies their state with showCell() and repaints them. Switching on hands the
 * model a snapshot of the settings page and locks that page until switching off. detach() undoes
 * the registrations, and both Destroy() and the destructor call it.
 */
#include "rtdatastat/ui/RTLiveAnalyzer.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "common/TextChars.h"
#include "loghistory/ExpressionSQL.h"
#include "parsers/EditorDescs.h"
#include "widgets/GaugeProperties.h"
#include "widgets/QuorControlBase.h"
#include "widgets/groups/GaugeCarrierFrame.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textfile.h>
#include <wx/tglbtn.h>
#include <wx/valtext.h>

// The ids are drawn once at program start and shared by the controls that send events and the
// handlers that compare them, so their numbers may differ between runs and must not be stored.
const int idRTLiveAnalyzerEnable = wxNewId();
const int idRTLiveAnalyzerAutoTune = wxNewId();
const int idRTLiveAnalyzerRefresh = wxNewId();
const int idRTLiveAnalyzerReset = wxNewId();
const int idRTLiveAnalyzerTimer = wxNewId();
const int idRTLiveAnalyzerPopup = wxNewId();

const char* const RTLiveAnalyzer::TITLE = "VE Live Analyze";

namespace {
/// A page icon of the icons folder, 16 x 16; no icon when the file is missing.
wxBitmap notebookIcon(const wxString& file)
{
    // Without a PNG handler LoadFile() fails, so one is registered if the program has not done it
    // yet. wxImage takes ownership of the handler, and the test keeps a second call from adding
    // another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + file;
    // The existence test comes first so that a missing icon quietly gives an empty bitmap;
    // LoadFile() on a missing file would log an error to the user.
    if (!wxFileName::FileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return wxNullBitmap;
    // Any other size is scaled to fit the tab, for example a 32 x 32 picture is halved in both
    // directions.
    if (image.GetWidth() != 16 || image.GetHeight() != 16)
        image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

const int ID_SAVE_SETTINGS = 32000;
const int ID_LOAD_SETTINGS = 32001;

wxColour colourOf(uint32_t rgb)
{
    return rgbColour(rgb);
}
} // namespace

// ---- Settings page ----

RTLiveAnalyzerSettings::RTLiveAnalyzerSettings(wxWindow* parent, bool isTPS)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_isTPS(isTPS)
{
    const wxString load = isTPS ? "TPS" : "MAP";
    // The validator filters what is typed. Text set by the program is not filtered, so get() still
    // has to cope with other characters.
    wxTextValidator digits(wxFILTER_INCLUDE_CHAR_LIST);
    digits.SetCharIncludes("0123456789");
    // The control clones the validator it is given, so the local one may go out of scope when the
    // constructor ends.
    auto field = [this](const wxString& value, bool onlyDigits, const wxTextValidator& validator) {
        return new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, 0,
                              onlyDigits ? validator : wxDefaultValidator);
    };
    m_minRPM = field("", true, digits);
    m_maxRPM = field("", true, digits);
    m_minY = field("", true, digits);
    m_maxY = field("", true, digits);
    m_rpmTolerance =
        new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 100);
    m_yTolerance =
        new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 100);
    m_minSamples =
        new wxSpinCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 999999, 15);
    m_precision = field("3", true, digits);
    // The two change limits take any typed text; get() then reads just the leading digits, so
    // "2.5" counts as 2.
    m_maxPlus = field("10", false, digits);
    m_maxMinus = field("10", false, digits);
    m_maxPlus->SetToolTip("Maximum allowed change from original VE value in positive direction.\nThis is an "
                          "absolute value, not percentage!");
    m_maxMinus->SetToolTip("Maximum allowed change from original VE value in negative direction.\nThis is an "
                           "absolute value, not percentage!");

    // Four columns hold two label and control pairs to a row, so the order of the add() calls
    // places each minimum beside its maximum.
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    auto add = [this, grid](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxEXPAND | wxALL, 2);
        grid->Add(control, 0, wxEXPAND | wxALL, 2);
    };
    add("Min. RPM", m_minRPM);
    add("Max. RPM", m_maxRPM);
    add("Min." + load, m_minY);
    add("Max." + load, m_maxY);
    add("RPM tolerance (in %)", m_rpmTolerance);
    add(load + " tolerance (in %)", m_yTolerance);
    add("Min. data", m_minSamples);
    add(TextChars::fromUtf8("Tuning precision (in %) \xC2\xB1"), m_precision);
    add("Max. allowed change (pos)", m_maxPlus);
    add("Max. allowed change (neg)", m_maxMinus);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Tune ahead"), 0, wxEXPAND | wxALL, 2);
    m_up = new wxCheckBox(this, wxID_ANY, "Up");
    m_right = new wxCheckBox(this, wxID_ANY, "Right");
    m_diagonal = new wxCheckBox(this, wxID_ANY, "Diagonal");
    // The user cannot click this box, but settuneAhead() still sets it and gettuneAhead() still
    // reads it, so a diagonal bit in loaded settings survives a later save.
    m_diagonal->Disable();
    // The casts give the list elements one common type, without which the loop's initializer list
    // could not be deduced.
    for (wxWindow* w :
         {static_cast<wxWindow*>(m_up), static_cast<wxWindow*>(m_right), static_cast<wxWindow*>(m_diagonal)})
        row->Add(w, 0, wxEXPAND | wxALL, 2);
    row->Add(new wxButton(this, ID_LOAD_SETTINGS, "Load settings"), 0, wxEXPAND | wxALL, 2);
    row->Add(new wxButton(this, ID_SAVE_SETTINGS, "Save settings"), 0, wxEXPAND | wxALL, 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 2);
    sizer->Add(row, 0, wxEXPAND | wxALL, 2);
    SetSizerAndFit(sizer);
    // Button clicks travel up from the button to this panel, so binding here by id is enough and
    // one handler serves both.
    Bind(wxEVT_BUTTON, &RTLiveAnalyzerSettings::onButton, this, ID_SAVE_SETTINGS);
    Bind(wxEVT_BUTTON, &RTLiveAnalyzerSettings::onButton, this, ID_LOAD_SETTINGS);

    using S = RTLiveAnalyzerSettings;
    // The position of a row is its index in Values::values, so the rows must keep the order of the
    // Values constants. apply() relies on this when it treats the entries up to MAX_Y as limits. A
    // row too few would still compile and leave null member pointers for the last properties.
    const struct
    {
        void (S::*set)(int);
        int (S::*get)();
    } bindings[Values::COUNT] = {{&S::setMinRPM, &S::getMinRPM},
                                 {&S::setMaxRPM, &S::getMaxRPM},
                                 {&S::setMinY, &S::getMinY},
                                 {&S::setMaxY, &S::getMaxY},
                                 {&S::setRPMTolerance, &S::getRPMTolerance},
                                 {&S::setYTolerance, &S::getYTolerance},
                                 {&S::setminSamples, &S::getminSamples},
                                 {&S::settuneAhead, &S::gettuneAhead},
                                 {&S::setprecision, &S::getprecision},
                                 {&S::setmaxallowedchangeplus, &S::getmaxallowedchangeplus},
                                 {&S::setmaxallowedchangeminus, &S::getmaxallowedchangeminus}};
    for (int i = 0; i < Values::COUNT; ++i)
    {
        // Each property calls its setter and getter on this panel, so values(), apply() and load()
        // can loop over the indices without knowing which control holds a value.
        m_props[i].m_cObject = this;
        m_props[i].Set = bindings[i].set;
        m_props[i].Get = bindings[i].get;
    }
    wxFileName file(DirHelper::GetPath(DH_CONFIG, false), RTLiveAnalyzerSettingsFile::FILE_NAME);
    m_settingsFile = file.GetFullPath();
}

void RTLiveAnalyzerSettings::set(wxTextCtrl* field, int value)
{
    // ChangeValue() sends no text event, unlike SetValue(), so filling a field from a file does
    // not look like typing.
    field->ChangeValue(wxString::Format("%d", value));
}

// An empty field gives -1, which the limits use for "not set" and which apply() skips. A leading
// minus is honoured, so "-12" gives -12.
int RTLiveAnalyzerSettings::get(wxTextCtrl* field)
{
    const wxString text = field->GetValue();
    if (text.empty())
        return -1;
    // Leading digits count ("12a" is 12); text without them is 0.
    long value = 0;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative)
        ++i;
    // The bound on value stops the loop after nine significant digits, so the result fits an int:
    // "1234567890" reaches 123456789 and the last digit is dropped. The largest possible result is
    // 999999999.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    return int(negative ? -value : value);
}

void RTLiveAnalyzerSettings::setRPMTolerance(int v)
{
    m_rpmTolerance->SetValue(v);
}
int RTLiveAnalyzerSettings::getRPMTolerance()
{
    return m_rpmTolerance->GetValue();
}
void RTLiveAnalyzerSettings::setYTolerance(int v)
{
    m_yTolerance->SetValue(v);
}
int RTLiveAnalyzerSettings::getYTolerance()
{
    return m_yTolerance->GetValue();
}
void RTLiveAnalyzerSettings::setminSamples(int v)
{
    // At least one sample is required, which matches the lower end of the control's range.
    m_minSamples->SetValue(std::max(1, v));
}
int RTLiveAnalyzerSettings::getminSamples()
{
    return m_minSamples->GetValue();
}
void RTLiveAnalyzerSettings::settuneAhead(int mask)
{
    // The masked bit is not necessarily 1; any non-zero result ticks the box. gettuneAhead()
    // builds the same mask back from the three boxes.
    m_up->SetValue(mask & Values::TUNE_UP);
    m_right->SetValue(mask & Values::TUNE_RIGHT);
    m_diagonal->SetValue(mask & Values::TUNE_DIAGONAL);
}
int RTLiveAnalyzerSettings::gettuneAhead()
{
    return (m_up->GetValue() ? Values::TUNE_UP : 0) | (m_right->GetValue() ? Values::TUNE_RIGHT : 0) |
           (m_diagonal->GetValue() ? Values::TUNE_DIAGONAL : 0);
}

RTLiveAnalyzerSettingsValues RTLiveAnalyzerSettings::values()
{
    // A snapshot read through the getters, so later edits on the page do not change a returned
    // set. Limits left empty arrive as -1.
    Values v;
    for (int i = 0; i < Values::COUNT; ++i)
        v.values[size_t(i)] = m_props[i].getValue();
    return v;
}

void RTLiveAnalyzerSettings::apply(const Values& v)
{
    // Because negative limits are skipped, applying a set cannot clear a field: with 6000 in Max.
    // RPM, a value of -1 leaves the 6000 standing.
    for (int i = 0; i < Values::COUNT; ++i)
    {
        // An empty limit (-1) and a Min. data below 1 keep what the control holds.
        if ((i <= Values::MAX_Y && v.values[size_t(i)] < 0) ||
            (i == Values::MIN_SAMPLES && v.values[size_t(i)] <= 0))
            continue;
        m_props[i].setValue(v.values[size_t(i)]);
    }
}

bool RTLiveAnalyzerSettings::load(wxString* error)
{
    // The set starts with what the controls hold now, so an entry the loader does not touch is
    // written back unchanged rather than falling to a default.
    Values v;
    for (int i = 0; i < Values::COUNT; ++i)
        v.values[size_t(i)] = m_props[i].getValue();
    const bool ok = RTLiveAnalyzerSettingsFile::load(m_settingsFile, v, error);
    // The values are applied even if loading failed, so whatever the loader did store before
    // failing is taken over. The caller learns of the failure from the result and the error text.
    apply(v);
    return ok;
}

bool RTLiveAnalyzerSettings::save(wxString* error)
{
    return RTLiveAnalyzerSettingsFile::save(m_settingsFile, values(), error);
}

void RTLiveAnalyzerSettings::onButton(wxCommandEvent& event)
{
    wxString error;
    if (event.GetId() == ID_SAVE_SETTINGS)
    {
        // Saving is confirmed on success, whereas loading shows its effect in the fields and opens
        // a box just on failure.
        if (save(&error))
            wxMessageBox("Settings saved", "Information", wxOK | wxICON_INFORMATION, this);
        else
            wxMessageBox("Settings could not be saved: " + error, "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    if (!load(&error))
        wxMessageBox(error, "Error", wxOK | wxICON_ERROR, this);
}

// ---- Control page ----

RTLiveAnalyzerControlPanel::RTLiveAnalyzerControlPanel(wxWindow* parent, wxEvtHandler* handler)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_liveAnalyzerButton = new wxToggleButton(this, idRTLiveAnalyzerEnable, "Live Analyzer - OFF");
    m_autoTuneButton = new wxToggleButton(this, idRTLiveAnalyzerAutoTune, "AutoTune - OFF");
    m_refreshButton = new wxButton(this, idRTLiveAnalyzerRefresh, "Refresh from model");
    m_resetButton = new wxButton(this, idRTLiveAnalyzerReset, "Reset tables");
    for (wxWindow* w :
         {static_cast<wxWindow*>(m_liveAnalyzerButton), static_cast<wxWindow*>(m_autoTuneButton),
          static_cast<wxWindow*>(m_refreshButton), static_cast<wxWindow*>(m_resetButton)})
        row->Add(w, 0, wxEXPAND | wxALL, 5);
    // Sizers pass over hidden windows, so hiding these before SetSizerAndFit() leaves no gap for
    // them in the row. They stay bound and onButton() still handles their ids.
    m_refreshButton->Hide();
    m_resetButton->Hide();
    // The handler must be the RTLiveAnalyzer frame itself, since the cast is not checked at run
    // time. The buttons are bound straight to it, so the four share onButton(), which tells them
    // apart by id.
    auto* frame = static_cast<RTLiveAnalyzer*>(handler);
    m_liveAnalyzerButton->Bind(wxEVT_TOGGLEBUTTON, &RTLiveAnalyzer::onButton, frame);
    m_autoTuneButton->Bind(wxEVT_TOGGLEBUTTON, &RTLiveAnalyzer::onButton, frame);
    m_refreshButton->Bind(wxEVT_BUTTON, &RTLiveAnalyzer::onButton, frame);
    m_resetButton->Bind(wxEVT_BUTTON, &RTLiveAnalyzer::onButton, frame);

    // Offers the "expr" text of each row and preselects the row whose "name" is the given default.
    // Without a match the first row is chosen, and with no rows the box stays blank for typing.
    // The combo is not sorted, so the row index is also the item index: a default in the third row
    // gives selection 2.
    auto fill = [](wxComboBox* combo, const ExpressionSQL::EntryList& rows, const wxString& defaultName) {
        int selection = rows.empty() ? -1 : 0;
        for (size_t i = 0; i < rows.size(); ++i)
        {
            StringHash entry = rows[i];
            combo->Append(entry["expr"]);
            if (entry["name"] == defaultName)
                selection = int(i);
        }
        if (selection >= 0)
            combo->SetSelection(selection);
    };
    // Both boxes take a typed formula and are open to the user until the analyzer is switched on: the
    // expression is chosen before the first start, not after an on-and-off.
    m_expressionCombo =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxSize(300, -1), 0, nullptr, wxCB_DROPDOWN);
    fill(m_expressionCombo, ExpressionSQL::getExpressions(true, "ve"), "default_expression");
    m_filterCombo =
        new wxComboBox(this, wxID_ANY, "", wxDefaultPosition, wxSize(300, -1), 0, nullptr, wxCB_DROPDOWN);
    fill(m_filterCombo, ExpressionSQL::getFilters(true, "ve"), "default_filter");
    m_messageText = new wxStaticText(this, wxID_ANY, "");
    m_messageText->SetFont(wxFontInfo(15).Bold());

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM;
    auto add = [&](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, labelFlags, 5);
        grid->Add(control, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    };
    add("Expression to evaluate: ", m_expressionCombo);
    add("Filter to apply: ", m_filterCombo);
    // Two spacers fill both columns of one grid row, which sets the message apart from the two
    // boxes above.
    grid->Add(12, 12);
    grid->Add(12, 12);
    add("Message:", m_messageText);
    add("Note:", new wxStaticText(this, wxID_ANY,
                                  "After you have finished tuning, do not forget to burn config to ECU"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row);
    sizer->Add(grid);
    SetSizerAndFit(sizer);
}

void RTLiveAnalyzerControlPanel::SetMessage(const wxString& text, const wxColour& colour)
{
    // A new colour alone does not repaint the text, hence the Refresh() at the end. The label is
    // set just when it differs, which avoids needless work when the same message is repeated.
    m_messageText->SetForegroundColour(colour);
    if (m_messageText->GetLabel() != text)
        m_messageText->SetLabel(text);
    m_messageText->Refresh();
}

// ---- Statistics page ----

RTLiveAnalyzerStatPanel::RTLiveAnalyzerStatPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // The first string is the key that setData() and getData() look up, the second the label
    // shown. onTimer() writes "altered", "avg_cellchange" and "max_cellchange", so renaming one of
    // these here would silently stop its updates.
    const char* const entries[][2] = {{"total", "Total data: "},
                                      {"outliers", "Outlier values: "},
                                      {"filtered", "Filtered out: "},
                                      {"failed", "Not computed: "},
                                      {"altered", "Cells altered: "},
                                      {"avg_cellchange", "Avg. cell change: "},
                                      {"max_cellchange", "Max. cell change: "}};
    auto* grid = new wxGridSizer(int(std::size(entries) + 1) / 2 * 2 / 2 + 1, 6, 1, 1);
    // Six columns put three label and value pairs side by side.
    grid->SetCols(6);
    for (const auto& entry : entries)
    {
        auto* label = new wxStaticText(this, wxID_ANY, entry[1]);
        auto* value = new wxStaticText(this, wxID_ANY, "0");
        wxFont bold = label->GetFont().Bold();
        label->SetFont(bold);
        value->SetFont(bold);
        grid->Add(label);
        grid->Add(value);
        // The list keeps plain pointers; the texts themselves belong to the panel as its child
        // windows.
        m_values.emplace_back(entry[0], value);
    }
    SetSizerAndFit(grid);
}

void RTLiveAnalyzerStatPanel::setData(const wxString& key, const wxString& text)
{
    // An unknown key is ignored. An equal text is left alone because the timer repeats its figures
    // on every tick, and rewriting them would repaint for nothing.
    for (auto& entry : m_values)
        if (entry.first == key && entry.second->GetLabel() != text)
            entry.second->SetLabel(text);
}

wxString RTLiveAnalyzerStatPanel::getData(const wxString& key) const
{
    for (const auto& entry : m_values)
        if (entry.first == key)
            return entry.second->GetLabel();
    // An unknown key gives an empty string, which differs from the "0" an entry has before its
    // first data.
    return wxString();
}

void RTLiveAnalyzerStatPanel::reset()
{
    for (auto& entry : m_values)
        entry.second->SetLabel("0");
}

// ---- Help page ----

RTLiveAnalyzerHelpPanel::RTLiveAnalyzerHelpPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    m_html =
        new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow");
    m_html->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The page is handed over as text, not loaded by path, so the HTML window has no folder to
    // resolve relative image names against. pageText() therefore rewrites them.
    m_html->SetPage(pageText(helpFile()));
    m_html->SetScrollbars(10, 10, 100, 100, 0, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_html, 1, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
}

wxString RTLiveAnalyzerHelpPanel::helpFile()
{
    // The page lies two folders below the help root, in main/tools, which is why its images are
    // named with "../../".
    wxFileName file(DirHelper::GetPath(DH_HTMLS, false), "live_analyzer.html");
    file.AppendDir("main");
    file.AppendDir("tools");
    return file.GetFullPath();
}

wxString RTLiveAnalyzerHelpPanel::pageText(const wxString& path)
{
    wxTextFile file;
    // An unreadable page becomes a visible message in the panel, so a missing help file does not
    // stop the window from opening.
    if (!wxFileName::FileExists(path) || !file.Open(path))
        return "<html><body><font size='+3' color='red'>Error opening help file</font></body></html>";
    wxString text;
    // The page is laid out through conversions that take no code beyond the characters.
    for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine())
        text += TextChars::charactersOnly(line);
    text += file.GetLastLine() == text.Right(file.GetLastLine().size()) ? wxString() : wxString();
    // Images named from the help root load from the help folder.
    wxString folder = DirHelper::GetPath(DH_HTMLS, true);
    // Image sources are written with forward slashes, so a Windows path is converted first. With
    // the folder "C:\Help\", the source "../../img/a.png" becomes "C:/Help/img/a.png". Just this
    // exact spelling of the tag is matched; other image sources stay as they are.
    folder.Replace("\\", "/");
    text.Replace("<img src=\"../../", "<img src=\"" + folder);
    return text;
}

// ---- The window ----

RTLiveAnalyzer* RTLiveAnalyzer::create(RTDataMgrBase* rtMgr, STDataMgrBase* stMgr, SymbolMgr* symbols,
                                       QuorTableDesc* tableDesc, wxString* error)
{
    // The model is prepared before any window exists, so a failure costs nothing but the model,
    // which the unique_ptr frees. The caller gets a null pointer and, if it passed a string, the
    // reason.
    auto model = std::make_unique<LiveVEModel>();
    if (!model->prepare(symbols, stMgr, tableDesc))
    {
        if (error)
            *error = model->lastError();
        return nullptr;
    }
    // The frame takes over the model. A missing table description is accepted here and labels the
    // settings with MAP; the TPS labels need the exact table name.
    return new RTLiveAnalyzer(rtMgr, stMgr, std::move(model),
                              tableDesc && tableDesc->name == "veTableTblTPS");
}

RTLiveAnalyzer::RTLiveAnalyzer(RTDataMgrBase* rtMgr, STDataMgrBase* stMgr, std::unique_ptr<LiveVEModel> model,
                               bool isTPS)
    : wxFrame(nullptr, wxID_ANY, TITLE, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT, TITLE),
      m_model(std::move(model)), m_rtMgr(rtMgr), m_stMgr(stMgr), m_timer(this, idRTLiveAnalyzerTimer)
{
    // The model gets its view before the pages exist, and setMessage() and setStat() test their
    // panels for that reason.
    m_model->setView(this);
    buildGUI(isTPS);
    // This has to follow buildGUI(), which creates the settings page. A missing file is normal and
    // leaves the defaults silently, while an unreadable one is reported on the control page.
    if (wxFileName::FileExists(m_settings->m_settingsFile))
    {
        wxString error;
        if (!m_settings->load(&error))
            setMessage("Settings file: " + error, 0xFA0000);
    }
    // Either manager may be null, in which case its registration is left out. A registered manager
    // refers to the model from here on, so detach() has to unregister it before the model is
    // freed.
    m_model->m_mgr = rtMgr;
    if (rtMgr)
    {
        rtMgr->RegisterViewer(m_model.get());
        rtMgr->requireChanged();
    }
    if (stMgr)
        stMgr->RegisterViewer(m_model.get());
    Bind(wxEVT_TIMER, &RTLiveAnalyzer::onTimer, this, idRTLiveAnalyzerTimer);
    Bind(wxEVT_TABLE, &RTLiveAnalyzer::onVETableClick, this);
    Bind(wxEVT_MENU, &RTLiveAnalyzer::onPopupMenu, this, idRTLiveAnalyzerPopup);
    // Repainting runs at about three ticks a second, independent of how fast samples arrive, so
    // many changes to one cell cost one repaint.
    m_timer.Start(320);
    // Brings the text and colours of all cells into line with the model before the first tick,
    // which handles just the cells marked as changed.
    for (unsigned key = 0; key < m_model->rows() * m_model->cols(); ++key)
        showCell(int(key));
}

RTLiveAnalyzer::~RTLiveAnalyzer()
{
    detach();
}

bool RTLiveAnalyzer::Destroy()
{
    // wxWidgets deletes a destroyed frame later, when the program is idle. Detaching here stops
    // ticks and samples from reaching a window that is about to go.
    detach();
    return wxFrame::Destroy();
}

void RTLiveAnalyzer::detach()
{
    // This runs twice when the window is closed through Destroy(): once there and once in the
    // destructor. The managers are set to null at the end so that the second pass does not
    // unregister again. switchOff() and the gauge's unregisterViewer() are called both times and
    // therefore have to bear repetition.
    m_timer.Stop();
    m_model->switchOff();
    m_model->setView(nullptr);
    if (m_rtMgr)
        m_rtMgr->UnRegisterViewer(m_model.get());
    m_model->m_mgr = nullptr;
    if (m_stMgr)
        m_stMgr->UnRegisterViewer(m_model.get());
    m_model->m_dataMgr = nullptr;
    if (m_differentialGauge)
        m_differentialGauge->unregisterViewer();
    m_rtMgr = nullptr;
    m_stMgr = nullptr;
}

void RTLiveAnalyzer::buildGUI(bool isTPS)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const std::vector<int>& x = m_model->xAxis();
    const std::vector<int>& y = m_model->yAxis();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* notebookPanel = new wxPanel(this);
    m_notebook = new wxAuiNotebook(notebookPanel, wxID_ANY, wxPoint(0, 0), wxSize(640, 190), wxAUI_NB_TOP);
    m_controlPanel = new RTLiveAnalyzerControlPanel(m_notebook, this);
    m_settings = new RTLiveAnalyzerSettings(m_notebook, isTPS);
    m_statPanel = new RTLiveAnalyzerStatPanel(m_notebook);
    m_helpPanel = new RTLiveAnalyzerHelpPanel(m_notebook);
    m_notebook->AddPage(m_controlPanel, "Control", true, notebookIcon("icon_on_small.png"));
    m_notebook->AddPage(m_settings, "Settings", false, notebookIcon("icon_settings_small.png"));
    m_notebook->AddPage(m_statPanel, "Statistics", false, notebookIcon("icon_stat_small.png"));
    m_notebook->AddPage(m_helpPanel, "Help", false, notebookIcon("icon_help32.png"));
    notebookPanel->SetMinSize(wxSize(640, 190));
    top->Add(notebookPanel, 0, wxEXPAND | wxALL, 3);
    // The zoom view needs three breakpoints on both axes. For a smaller table it is not created,
    // and showZoom() tests for that.
    if (x.size() >= 3 && y.size() >= 3)
    {
        m_zoomTablePanel =
            new TablePanelT<int>(this, 240, 190, {x[0], x[1], x[2]}, {y[0], y[1], y[2]}, true, true);
        m_zoomTablePanel->m_fixedFontSize = 14;
        top->Add(m_zoomTablePanel, 1, wxEXPAND | wxALL, 2);
    }
    sizer->Add(top, 0, wxEXPAND | wxALL, 3);
    createDifferentialGauge(sizer);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // The VE, count and difference tables show the model's grids as they stand: a tick repaints what
    // the samples changed in them.
    m_veTablePanel = new TablePanelT<int>(this, 500, 260, x, y, true, true);
    m_veTablePanel->setMatrix(&m_model->m_currentVE, false);
    // These settings, the grey text and the two white colour stops give cells a plain look; a fill
    // from the model is put over it by showCell().
    m_veTablePanel->setAllCounts(1);
    m_veTablePanel->m_minCount = 0;
    m_veTablePanel->setAllTextColours(wxColour(160, 160, 160));
    m_veTablePanel->setCustomColors({0, 255}, {16777215, 16777215});
    bottom->Add(m_veTablePanel, 1, wxEXPAND | wxALL, 2);
    bottom->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                wxEXPAND | wxALL, 3);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* countLabel = new wxStaticText(this, wxID_ANY, "Data count");
    const wxFont bold = countLabel->GetFont().Bold();
    countLabel->SetFont(bold);
    column->Add(countLabel, 0, wxEXPAND | wxALL, 2);
    m_countTablePanel = new TablePanelT<int>(this, 320, 190, x, y, false, false);
    m_countTablePanel->setMatrix(&m_model->m_sampleCount, false);
    m_countTablePanel->m_naText = "";
    // The colour scale follows the required number of samples: with 15 the stops lie at 0, 7.5 and
    // 15, so a cell reaches the last colour once it has enough data. Dividing by 2.0 keeps the
    // half that integer division would drop.
    const int n = m_settings->getminSamples();
    if (n >= 1)
        m_countTablePanel->setCustomColors({0, n / 2.0, double(n)}, {16777215, 16773632, 40960});
    column->Add(m_countTablePanel, 0, wxEXPAND | wxALL, 2);
    column->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 3);
    auto* diffLabel = new wxStaticText(this, wxID_ANY, "Difference");
    diffLabel->SetFont(bold);
    column->Add(diffLabel, 0, wxEXPAND | wxALL, 2);
    m_diffTablePanel = new TablePanelT<double>(this, 320, 190, x, y, false, false);
    m_diffTablePanel->setMatrix(&m_model->m_difference, false);
    m_diffTablePanel->m_naText = "";
    m_diffTablePanel->m_valueFormat = "%.1f";
    // The scale is symmetric around zero, where the cell is white, so raised and lowered cells are
    // told apart by colour.
    m_diffTablePanel->setCustomColors({-10, 0, 10}, {255, 16777215, 16711680});
    column->Add(m_diffTablePanel, 1, wxEXPAND | wxALL, 2);
    bottom->Add(column, 1, wxALL, 2);
    sizer->Add(bottom, 1, wxEXPAND | wxALL, 3);
    SetSizerAndFit(sizer);
}

void RTLiveAnalyzer::createDifferentialGauge(wxSizer* sizer)
{
    m_differentialGauge = new GaugeCarrierPanel(this, QuorContextHelper::getContext(), wxID_ANY, wxString());
    m_differentialGauge->OnlyOneGauge(true);
    m_differentialGauge->SetGaugeShowInit(true);
    m_differentialGauge->SetFloating(false);
    GaugeProperties record;
    record.m_id = -1;
    record.m_x = 0;
    record.m_y = 0;
    record.m_width = 650;
    record.m_height = 60;
    record.m_symbolName = "lambda";
    record.m_descName = "4";
    record.m_type = 8;
    record.m_themeName = "Silver";
    record.m_properties["showBorder"] = false;
    // Handlers bound later are called first, so the sink gets the right-click ahead of the gauge.
    // The sink is a member because it must outlast this function. If no gauge could be made, the
    // empty panel is hidden and takes no room.
    if (wxWindow* gauge = m_differentialGauge->AddGauge(record))
        // The gauge's own right-click menu has nothing to offer here.
        gauge->Bind(wxEVT_RIGHT_DOWN, &wxEventSinker<wxMouseEvent>::OnEvent, &m_rightClickSink);
    else
        m_differentialGauge->Hide();
    sizer->Add(m_differentialGauge, 0, wxEXPAND | wxALL, 4);
}

void RTLiveAnalyzer::setMessage(const wxString& text, uint32_t colour)
{
    if (m_controlPanel)
        m_controlPanel->SetMessage(text, colourOf(colour));
}

void RTLiveAnalyzer::setStat(const wxString& key, const wxString& text)
{
    if (m_statPanel)
        m_statPanel->setData(key, text);
}

void RTLiveAnalyzer::markerMoved(int rpm, int load)
{
    // The marker follows the sample at once, without waiting for the timer, and the zoom view is
    // brought along with it.
    m_veTablePanel->showMarker(rpm, load);
    showZoom(rpm, load);
}

void RTLiveAnalyzer::showCell(int key)
{
    const LiveVEModel& m = *m_model;
    const int cols = int(m.cols());
    // Keys number the cells row by row: with 16 columns, key 35 is row 2, column 3. This method
    // just hands the model's state to the three panels; the caller has to repaint them.
    const int r = key / cols, c = key % cols;
    // A skipped cell hides its value and fill behind the word, whatever the model holds for it.
    if (m.m_skipped.at(r, c))
    {
        m_veTablePanel->forceCellValue(r, c, "SKIP");
        m_veTablePanel->forceCellBackground(r, c, *wxWHITE);
    }
    else
    {
        m_veTablePanel->forceCellValue(r, c, m.m_veForcedText.at(r, c));
        // NO_COLOUR marks a cell without a fill. It gets no background of its own and the same
        // grey text that buildGUI() gives the whole table; a filled cell uses the text colour the
        // model chose for it.
        const uint32_t fill = m.m_veFill.at(r, c);
        m_veTablePanel->forceCellBackground(r, c,
                                            fill == LiveVEModel::NO_COLOUR ? wxNullColour : colourOf(fill));
        m_veTablePanel->setCellTextColor(
            unsigned(r), unsigned(c),
            fill == LiveVEModel::NO_COLOUR ? wxColour(160, 160, 160) : colourOf(m.m_veTextColour.at(r, c)));
    }
    const int samples = m.m_sampleCount.at(r, c);
    // The panel's count serves here as a switch, 1 or 0, and not as the number of samples, which
    // the count table takes from the model's grid.
    m_countTablePanel->setCount(unsigned(r), unsigned(c), samples > 0 ? 1 : 0);
    m_diffTablePanel->setCount(unsigned(r), unsigned(c), m.m_diffShown.at(r, c) ? 1.0 : 0.0);
    m_diffTablePanel->setCellTextColor(unsigned(r), unsigned(c), colourOf(m.m_diffTextColour.at(r, c)));
}

void RTLiveAnalyzer::showZoom(int rpm, int load)
{
    const int row = m_model->currentRow(), column = m_model->currentCol();
    int firstRow = 0, firstCol = 0;
    // Gives up when there is no zoom table or the model has no window for the current cell. The
    // window must lie wholly inside the table, since the code below reads three rows and columns
    // from its first ones.
    if (!m_zoomTablePanel || !m_model->zoomWindow(row, column, firstRow, firstCol))
        return;
    // The block stays put while the sample is at most one cell from the remembered one: centred on
    // row 5, column 5, a sample at row 6, column 4 stays and one at row 7 moves it. When it stays,
    // the window is worked out again from the remembered cell, because the call above was for the
    // current one and its values would not fit the old headers.
    const bool stays = std::abs(row - m_zoomRow) <= 1 && std::abs(column - m_zoomCol) <= 1;
    if (!stays)
    {
        // Centred anew on the sampled cell; inside its 3 x 3 block only values, colours and marker move.
        m_model->zoomWindow(row, column, firstRow, firstCol);
        m_zoomTablePanel->setAllCounts(1);
        std::vector<int> x, y;
        for (int k = 0; k < 3; ++k)
        {
            x.push_back(m_model->xAxis()[size_t(firstCol + k)]);
            y.push_back(m_model->yAxis()[size_t(firstRow + k)]);
        }
        m_zoomTablePanel->setHeaders(x, y);
        m_zoomRow = row;
        m_zoomCol = column;
    }
    else
        m_model->zoomWindow(m_zoomRow, m_zoomCol, firstRow, firstCol);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // The value comes straight from the model, so a skipped cell shows its number here and
            // not the word. The background is copied from the VE table and is as recent as the
            // last showCell() for that cell.
            const int r = firstRow + i, c = firstCol + j;
            m_zoomTablePanel->forceCellValue(i, j, wxString::Format("%d", m_model->m_currentVE.at(r, c)));
            m_zoomTablePanel->forceCellBackground(i, j,
                                                  m_veTablePanel->getCellBgColor(unsigned(r), unsigned(c)));
        }
    // Every zoom cell may show another value now, not only those around the marker.
    IntSet all;
    for (int key = 0; key < 9; ++key)
        all.insert(key);
    m_zoomTablePanel->refreshCells(all);
    m_zoomTablePanel->showMarker(rpm, load);
}

void RTLiveAnalyzer::onTimer(wxTimerEvent&)
{
    // The three sets are fetched before anything is drawn, so showing and repainting work on the
    // same cells.
    const IntSet ve = m_model->takeVeCellsToRefresh();
    const IntSet diff = m_model->takeDiffCellsToRefresh();
    const IntSet count = m_model->takeCountCellsToRefresh();
    // showCell() must come before refreshCells(), or the panels would paint the old text and
    // colours. It updates all three tables for a key, so a cell found in more than one set is
    // merely set again to the same state.
    for (const IntSet* set : {&ve, &diff, &count})
        for (int key : *set)
            showCell(key);
    m_veTablePanel->refreshCells(ve);
    m_diffTablePanel->refreshCells(diff);
    m_countTablePanel->refreshCells(count);
    int altered = 0;
    double average = 0, maximum = 0;
    // Without statistics the fields show dashes, which keeps "no figures" apart from a real change
    // of zero.
    if (m_model->changeStatistics(altered, average, maximum))
    {
        setStat("altered", wxString::Format("%d", altered));
        setStat("avg_cellchange", wxString::Format("%.1f", average));
        setStat("max_cellchange", wxString::Format("%.1f", maximum));
    }
    else
        for (const char* key : {"altered", "avg_cellchange", "max_cellchange"})
            setStat(key, "--");
}

void RTLiveAnalyzer::onButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    RTLiveAnalyzerControlPanel* control = m_controlPanel;
    if (id == idRTLiveAnalyzerEnable)
    {
        // A toggle button has already changed when its event arrives, so GetValue() is the state
        // the user asks for.
        if (control->m_liveAnalyzerButton->GetValue())
        {
            const wxString expression = control->m_expressionCombo->GetValue();
            // If the model refuses to start, the button is popped out again and the page stays
            // open for a correction. SetValue() sends no event, so this does not call the handler
            // a second time.
            if (!m_model->switchOn(m_settings->values(), expression, control->m_filterCombo->GetValue()))
            {
                control->m_liveAnalyzerButton->SetValue(false);
                control->m_expressionCombo->Enable();
                return;
            }
            control->m_liveAnalyzerButton->SetLabel("Live Analyzer - ON");
            // The model received the settings, expression and filter when it was switched on, so
            // they are locked while it runs to keep the page in step with what is in use.
            // Disabling the settings page also blocks its load and save buttons.
            m_settings->Disable();
            control->m_expressionCombo->Disable();
            control->m_filterCombo->Disable();
            control->m_resetButton->Disable();
            control->m_refreshButton->Disable();
        }
        else
        {
            m_model->switchOff();
            control->m_liveAnalyzerButton->SetLabel("Live Analyzer - OFF");
            m_settings->Enable();
            control->m_expressionCombo->Enable();
            control->m_filterCombo->Enable();
            control->m_resetButton->Enable();
            control->m_refreshButton->Enable();
        }
    }
    else if (id == idRTLiveAnalyzerAutoTune)
    {
        const bool on = control->m_autoTuneButton->GetValue();
        control->m_autoTuneButton->SetLabel(on ? "AutoTune - ON" : "AutoTune - OFF");
        // AutoTune is passed on whether or not the analyzer is running, and switching the analyzer
        // does not move this button.
        m_model->setAutoTune(on);
    }
    else if (id == idRTLiveAnalyzerRefresh)
        m_model->fillOriginalVETable();
    else if (id == idRTLiveAnalyzerReset)
    {
        // The model is reset first, because showCell() copies from it. All three tables are then
        // redrawn in full, since a partial refresh would cover just the cells named to it.
        m_model->resetTables();
        m_statPanel->reset();
        for (unsigned key = 0; key < m_model->rows() * m_model->cols(); ++key)
            showCell(int(key));
        m_veTablePanel->m_fullRedraw = true;
        m_countTablePanel->m_fullRedraw = true;
        m_diffTablePanel->m_fullRedraw = true;
        m_veTablePanel->Refresh(false);
        m_countTablePanel->Refresh(false);
        m_diffTablePanel->Refresh(false);
    }
    else
        event.Skip();
}

void RTLiveAnalyzer::onVETableClick(TableEvent& event)
{
    // Table events from the other panels also arrive here; just a right-click in the VE table
    // opens the menu.
    if (event.GetType() != TableEvent::TABLE_EVENT_RIGHT_CLICK || event.GetPanel() != m_veTablePanel)
        return;
    // The menu is built at the first right-click and used again afterwards, with its label
    // adjusted each time.
    if (!m_popupMenu)
    {
        m_popupMenu = std::make_unique<wxMenu>();
        m_popupMenu->Append(idRTLiveAnalyzerPopup, "Skip this cell");
    }
    const cell c = event.GetCell();
    // A click that hits no cell of the model must not get further, because the row and column
    // index the skip grid below.
    if (c.row < 0 || c.col < 0 || unsigned(c.row) >= m_model->rows() || unsigned(c.col) >= m_model->cols())
    {
        event.Skip();
        return;
    }
    // The menu command carries no cell, so the clicked one is remembered before the menu opens for
    // onPopupMenu() to use.
    m_popupCell = c;
    m_popupMenu->SetLabel(idRTLiveAnalyzerPopup,
                          m_model->m_skipped.at(c.row, c.col) ? "Enable this cell" : "Skip this cell");
    PopupMenu(m_popupMenu.get());
}

void RTLiveAnalyzer::onPopupMenu(wxCommandEvent& event)
{
    if (m_popupCell == invalid_cell)
    {
        event.Skip();
        return;
    }
    const int r = m_popupCell.row, c = m_popupCell.col;
    // The command is a toggle: it turns the current state round, in agreement with the label
    // chosen when the menu was opened.
    const bool skip = !m_model->m_skipped.at(r, c);
    m_model->setSkipped(r, c, skip);
    if (!skip)
    {
        // Enabled again: the cell shows its value without any fill tuning gave it, and may be filled.
        m_model->m_veFill.set(r, c, LiveVEModel::NO_COLOUR);
        m_model->m_veForcedText.set(r, c, wxString());
        m_model->m_untouched.set(r, c, true);
    }
    // The state is copied and the cell repainted at once, in this order, so the user sees the
    // result without waiting for the next tick.
    showCell(r * int(m_model->cols()) + c);
    m_veTablePanel->refreshCell(r, c);
}
