#include "widgets/table/TableMapper.h"

#include "data/CellRules.h"

#include "common/QuorMatrixHelper.h"

#include <wx/log.h>
#include <wx/msgdlg.h>
// After the message-dialog base it derives from.
#include <wx/generic/msgdlgg.h>

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr unsigned MaxBins = 32;

/// Digits past these no bin's value box needs; its validator refuses none of them.
constexpr int MostTypedDigits = 15;

/// The number a field holds; false for an empty text or one that is not a number. Typed text may use
/// the user's decimal separator; both spellings are read.
bool fieldNumber(const wxTextCtrl* field, double& value)
{
    const wxString text = field->GetValue().Strip(wxString::both);
    return !text.empty() && (text.ToCDouble(&value) || text.ToDouble(&value)) && std::isfinite(value);
}

/// A bin in a message: as it is held, never cut to the digits shown.
wxString binText(double value)
{
    return CellRules::wholeText(value, 0);
}

bool sameBins(const QuorMatrix<double>& a, const QuorMatrix<double>& b)
{
    if (a.getColCount() != b.getColCount())
        return false;
    for (unsigned i = 0; i < a.getColCount(); ++i)
        if (a.get(0, i) != b.get(0, i))
            return false;
    return true;
}

void showError(wxWindow* parent, const wxString& message)
{
    wxGenericMessageDialog box(parent, message, "TableMapper Error", wxOK | wxICON_ERROR);
    box.ShowModal();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

STArrayViewerPanel::STArrayViewerPanel(wxWindow* parent, const Symbol& symbol, const wxString& title)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_boxTitle(title), m_symbol(symbol), m_digits(std::clamp(symbol.m_digits, 0, MostTypedDigits))
{
    m_rules.setStep(CellRules::stepOf(m_symbol));
    init();
}

void STArrayViewerPanel::init()
{
    // A description declares an axis either as a list ("[16]") or as one row ("[16x1]").
    m_isVector = m_symbol.m_order == 1 || (m_symbol.m_order == 2 && m_symbol.m_shape[1] == 1);
    if (!m_isVector)
    {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(new wxStaticText(this, wxID_ANY, m_symbol.getName() + " is not an 1-dimension array!!!"),
                   1, wxEXPAND);
        SetSizer(sizer);
        return;
    }
    auto* box = new wxStaticBox(this, wxID_ANY, m_boxTitle);
    box->SetFont(box->GetFont().Bold());
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    const int count = std::max(0, m_symbol.m_shape[0]);
    for (int i = 0; i < count; ++i)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* oldField = new wxTextCtrl(box, wxID_ANY);
        oldField->Disable();
        // The validator writes a box's number back when it loses the focus: at the digits it holds, not
        // padded to the precision that lets the user type them.
        wxFloatingPointValidator<double> validator(MostTypedDigits, nullptr, wxNUM_VAL_NO_TRAILING_ZEROES);
        auto* newField =
            new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, validator);
        row->Add(oldField, 1, wxEXPAND | wxALL, 1);
        row->Add(newField, 1, wxEXPAND | wxALL, 1);
        sizer->Add(row, 1, wxEXPAND, 0);
        m_oldValues.push_back(oldField);
        m_newValues.push_back(newField);
    }
    SetSizer(sizer);
}

void STArrayViewerPanel::update()
{
    if (!m_isVector || !m_dataMgr)
        return;
    m_oldBins.assign(m_oldValues.size(), 0.0);
    m_givenTexts.assign(m_newValues.size(), wxString());
    for (size_t i = 0; i < m_oldValues.size(); ++i)
    {
        m_oldBins[i] = m_dataMgr->getDataFromViewerModel(m_symbol, 0, static_cast<unsigned>(i));
        // The old bin at the description's digits; the value box whole, so that what the user starts
        // from is what the ECU holds.
        m_oldValues[i]->ChangeValue(wxString::FromCDouble(m_oldBins[i], m_digits));
        m_givenTexts[i] = CellRules::wholeText(m_oldBins[i], m_digits);
        m_newValues[i]->ChangeValue(m_givenTexts[i]);
        const wxString mark = IsBinCut(i) ? "Held as " + m_givenTexts[i] : wxString();
        m_oldValues[i]->SetToolTip(mark);
        m_newValues[i]->SetToolTip(mark);
    }
}

bool STArrayViewerPanel::IsBinCut(size_t bin) const
{
    return bin < m_oldBins.size() && !CellRules::shows(m_oldBins[bin], m_digits);
}

bool STArrayViewerPanel::untouched(size_t bin) const
{
    if (bin >= m_givenTexts.size())
        return false;
    if (m_newValues[bin]->GetValue() == m_givenTexts[bin])
        return true;
    // The validator may have written the same number otherwise ("20.0" as "20") as the focus passed.
    double shown = 0.0, given = 0.0;
    return fieldNumber(m_newValues[bin], shown) && m_givenTexts[bin].ToCDouble(&given) && shown == given;
}

bool STArrayViewerPanel::newBin(size_t bin, double& value, double* typed) const
{
    double number = 0.0;
    if (untouched(bin) && bin < m_oldBins.size())
        number = value = m_oldBins[bin];
    else if (fieldNumber(m_newValues[bin], number))
        value = m_rules.kept(number);
    else
        return false;
    if (typed)
        *typed = number;
    return true;
}

void STArrayViewerPanel::updateModel()
{
    if (!m_isVector || !m_dataMgr)
        return;
    // A bin the user left alone is not written back: the edited copy keeps the ECU's bytes of it.
    double value = 0.0;
    for (size_t i = 0; i < m_newValues.size(); ++i)
        if (!untouched(i) && newBin(i, value))
            m_dataMgr->setModelData(m_symbol, 0, static_cast<unsigned>(i), value);
}

void STArrayViewerPanel::requestWrite()
{
    if (!m_isVector || !m_dataMgr)
        return;
    for (size_t i = 0; i < m_newValues.size(); ++i)
        m_dataMgr->requestWrite(m_symbol, 0, static_cast<unsigned>(i));
}

void STArrayViewerPanel::fail(size_t bin, const wxString& message)
{
    m_newValues[bin]->ChangeValue(bin < m_givenTexts.size() ? m_givenTexts[bin] : wxString());
    showError(this, message);
    m_newValues[bin]->SetFocus();
}

bool STArrayViewerPanel::verify()
{
    const size_t n = m_newValues.size();
    std::vector<double> values(n, 0.0);
    // What the user typed is checked against the limits as typed: its step may lie past them, or be
    // held at the type's end, which would name a number nobody typed.
    std::vector<double> typed(n, 0.0);
    for (size_t b = 0; b < n; ++b)
        if (!newBin(b, values[b], &typed[b]))
        {
            // An empty or garbled bin would go in as 0 and drag the whole table towards it.
            const wxString text = m_newValues[b]->GetValue();
            fail(b, text.empty() ? wxString("Value is empty!!!")
                                 : wxString::Format("Value( %s ) is not a number!!!", text));
            return false;
        }
    for (size_t b = 0; b < n; ++b)
    {
        const double v = values[b];
        const double low = std::min(v, typed[b]), high = std::max(v, typed[b]);
        wxString message;
        if (b == 0 && low < m_symbol.m_lo)
            message =
                wxString::Format("Value( %s ) is less than minimum( %s )!!!",
                                 binText(typed[b] < m_symbol.m_lo ? typed[b] : v), binText(m_symbol.m_lo));
        else if (b == n - 1 && high > m_symbol.m_hi)
            message =
                wxString::Format("Value( %s ) is greater than maximum( %s )!!!",
                                 binText(typed[b] > m_symbol.m_hi ? typed[b] : v), binText(m_symbol.m_hi));
        else if (b < n - 1 && v > values[b + 1])
            message = wxString::Format("Value( %s ) is greater than next( %s )!!!", binText(v),
                                       binText(values[b + 1]));
        else if (b > 0 && values[b - 1] > v)
            message = wxString::Format("Value( %s ) is lesser than previous( %s )!!!", binText(v),
                                       binText(values[b - 1]));
        if (!message.empty())
        {
            fail(b, message);
            return false;
        }
    }
    return true;
}

void STArrayViewerPanel::getOldValues(QuorMatrix<double>& values) const
{
    sized(values);
    for (unsigned i = 0; i < values.getColCount() && i < m_oldBins.size(); ++i)
        values.set(0, i, m_oldBins[i]);
}

void STArrayViewerPanel::getNewValues(QuorMatrix<double>& values) const
{
    sized(values);
    double value = 0.0;
    for (unsigned i = 0; i < values.getColCount() && i < m_newValues.size(); ++i)
        values.set(0, i, newBin(i, value) ? value : 0.0);
}

void STArrayViewerPanel::sized(QuorMatrix<double>& values) const
{
    const unsigned count = std::min<unsigned>(static_cast<unsigned>(m_newValues.size()), MaxBins);
    values.setSize(1, std::max(1u, count));
    for (unsigned i = 0; i < values.getColCount(); ++i)
        values.set(0, i, 0.0);
}

// ---------------------------------------------------------------------------------------------------------

STMapperViewer::STMapperViewer(const Symbol& symbol) : m_symbol(symbol)
{
    m_isArray = m_symbol.m_order != 0;
    auto clamp = [](int n) { return static_cast<unsigned>(std::clamp(n, 1, 32)); };
    if (m_isArray)
        m_cells.setSize(clamp(m_symbol.m_shape[1]), clamp(m_symbol.m_shape[0]));
    else
        m_cells.setSize(1, 1);
}

void STMapperViewer::update()
{
    if (!m_dataMgr)
        return;
    for (unsigned r = 0; r < m_cells.getRowCount(); ++r)
        for (unsigned c = 0; c < m_cells.getColCount(); ++c)
            m_cells.set(r, c, m_dataMgr->getDataFromViewerModel(m_symbol, r, c));
}

void STMapperViewer::updateModel()
{
    if (!m_dataMgr)
        return;
    for (unsigned r = 0; r < m_cells.getRowCount(); ++r)
        for (unsigned c = 0; c < m_cells.getColCount(); ++c)
            if (m_cells.get(r, c) != m_dataMgr->getDataFromViewerModel(m_symbol, r, c))
                m_dataMgr->setModelData(m_symbol, r, c, m_cells.get(r, c));
}

void STMapperViewer::requestWrite()
{
    if (!m_dataMgr)
        return;
    for (unsigned r = 0; r < m_cells.getRowCount(); ++r)
        for (unsigned c = 0; c < m_cells.getColCount(); ++c)
            m_dataMgr->requestWrite(m_symbol, r, c);
}

bool STMapperViewer::remap(const QuorMatrix<double>& xOld, const QuorMatrix<double>& yOld,
                           const QuorMatrix<double>& xNew, const QuorMatrix<double>& yNew)
{
    if (!m_isArray || !QuorMatrixHelper::resample2D(xOld, yOld, xNew, yNew, &m_cells))
        return false;
    // Each resampled cell rounds once, to the field's step, as every other table tool's result does.
    const CellRules::Step step = CellRules::stepOf(m_symbol);
    if (step)
        for (unsigned r = 0; r < m_cells.getRowCount(); ++r)
            for (unsigned c = 0; c < m_cells.getColCount(); ++c)
                if (std::isfinite(m_cells.get(r, c)))
                    m_cells.set(r, c, step(m_cells.get(r, c)));
    return true;
}

// ---------------------------------------------------------------------------------------------------------

TableMapper::TableMapper(wxWindow* parent, const TblMapDesc& descriptor, STDataMgrBase* manager,
                         SymbolTable* symbols)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      StaticViewersController(nullptr, wxString()), m_symbolTable(symbols)
{
    setController(manager);
    init(descriptor);
    buildGUI(descriptor);
}

TableMapper::~TableMapper()
{
    // The table viewers go here, before the controller part would unregister them.
    unregisterViewers();
    for (STMapperViewer* viewer : m_ownedViewers)
        removeViewer(viewer);
    for (STMapperViewer* viewer : m_ownedViewers)
        delete viewer;
}

void TableMapper::init(const TblMapDesc& descriptor)
{
    auto find = [this](const wxString& name) -> Symbol* {
        if (!m_symbolTable)
            return nullptr;
        auto it = m_symbolTable->find(name);
        return it == m_symbolTable->end() ? nullptr : it->second;
    };
    m_yAxisSymbol = find(descriptor.ySymbol);
    m_xAxisSymbol = find(descriptor.xSymbol);
    m_missingY.setName(descriptor.ySymbol);
    m_missingX.setName(descriptor.xSymbol);
}

void TableMapper::buildGUI(const TblMapDesc& descriptor)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* axes = new wxBoxSizer(wxHORIZONTAL);
    // An axis the description lacks gets an editor that says it is no array and contributes no bins.
    auto* yEditor =
        new STArrayViewerPanel(this, m_yAxisSymbol ? *m_yAxisSymbol : m_missingY, descriptor.yCaption);
    auto* xEditor =
        new STArrayViewerPanel(this, m_xAxisSymbol ? *m_xAxisSymbol : m_missingX, descriptor.xCaption);
    axes->Add(yEditor, 1, wxEXPAND | wxALL, 5);
    addViewer(yEditor);
    axes->Add(xEditor, 1, wxEXPAND | wxALL, 5);
    addViewer(xEditor);
    sizer->Add(axes, 1, wxEXPAND, 0);

    for (const wxString& name : descriptor.tables)
    {
        if (!m_symbolTable)
            break;
        auto it = m_symbolTable->find(name);
        if (it == m_symbolTable->end() || !it->second)
            continue;
        const Symbol& symbol = *it->second;
        wxLogMessage("TableMapper::buildGUI() - " + name + "\n row = %d; col = %d", symbol.m_shape[1],
                     symbol.m_shape[0]);
        auto* viewer = new STMapperViewer(symbol);
        m_ownedViewers.push_back(viewer);
        addViewer(viewer);
        if (!m_tableNames.empty())
            m_tableNames += "\n";
        m_tableNames += name;
    }

    auto* box = new wxStaticBox(this, wxID_ANY, "Tables");
    box->SetFont(box->GetFont().Bold());
    auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* names = new wxStaticText(box, wxID_ANY, m_tableNames);
    names->SetFont(names->GetFont().Bold());
    boxSizer->Add(names, 0, wxLEFT, 10);
    sizer->Add(boxSizer, 0, wxEXPAND | wxALL, 5);

    refreshData();
}

STArrayViewerPanel* TableMapper::GetYEditor() const
{
    return m_viewers.size() > 0 ? dynamic_cast<STArrayViewerPanel*>(m_viewers[0]) : nullptr;
}

STArrayViewerPanel* TableMapper::GetXEditor() const
{
    return m_viewers.size() > 1 ? dynamic_cast<STArrayViewerPanel*>(m_viewers[1]) : nullptr;
}

void TableMapper::remap()
{
    STArrayViewerPanel* yEditor = GetYEditor();
    STArrayViewerPanel* xEditor = GetXEditor();
    if (!yEditor || !xEditor)
        return;
    for (STArrayViewerPanel* editor : {yEditor, xEditor})
        if (!editor->IsVector())
        {
            // Without bins of both axes there is nothing to resample onto.
            showError(this, editor->GetSymbol().getName() + " is not an 1-dimension array!!!");
            return;
        }
    if (!yEditor->verify() || !xEditor->verify())
        return;

    QuorMatrix<double> yOld(0.0), yNew(0.0), xOld(0.0), xNew(0.0);
    yEditor->getOldValues(yOld);
    yEditor->getNewValues(yNew);
    xEditor->getOldValues(xOld);
    xEditor->getNewValues(xNew);

    yEditor->updateModel();
    xEditor->updateModel();
    // Resampling onto the bins the tables already have would only add rounding.
    const bool moved = !sameBins(yOld, yNew) || !sameBins(xOld, xNew);
    for (size_t i = 2; moved && i < m_viewers.size(); ++i)
        if (auto* table = dynamic_cast<STMapperViewer*>(m_viewers[i]))
        {
            table->remap(xOld, yOld, xNew, yNew);
            table->updateModel();
        }
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
}
