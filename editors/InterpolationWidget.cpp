/*
 * Shows a line through two points on a graph, with four fields below it for the coordinates, all
 * set up from a descriptor. Fields bound to a symbol or an expression register as viewers of the
 * data manager; when it updates them they show the new value and have the parent rebuild the graph
 * from the texts. Leaving a symbol field sends its number the other way, into the model and on to
 * a write request. Separately, a realtime symbol moves the crosshair: require() registers it and
 * refresh() takes its values.
 */
#include "editors/InterpolationWidget.h"

#include "common/Logger.h"
#include "data/symbols/SymbolMgr.h"
#include "editors/AggGraphControl.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(InterpolationWidget, wxPanel);

namespace {
/// The whole text as a number; false for an empty text or trailing characters.
bool readNumber(const wxString& text, double& value)
{
    // ToCDouble() expects a point as decimal separator in any locale. Texts such as "INVALID" fail
    // here, which keeps their point off the graph.
    return !text.empty() && text.ToCDouble(&value);
}
} // namespace

// Sets the field up by its input type. Only an expression or a symbol that was found makes it
// active; a fixed number or "INVALID" is written once and never refreshed.
InterpolationWidgetTextCtrl::InterpolationWidgetTextCtrl(wxWindow* parent, int id,
                                                         InterpolationWidgetInputField* input,
                                                         STDataMgrBase* stDataMgr, SymbolMgr* symbols)
    : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(60, -1))
{
    // Fields start disabled, and update() can enable only symbol fields, so numbers and
    // expressions stay read-only.
    Disable();
    SetDataMgr(stDataMgr);
    switch (input->type)
    {
    case InterpolationWidgetInputField::NUMBER:
        ChangeValue(input->value);
        break;
    case InterpolationWidgetInputField::INVALID:
        ChangeValue("INVALID");
        break;
    case InterpolationWidgetInputField::VARIABLE:
        if (Symbol* symbol = symbols ? symbols->getSymbol(input->value) : nullptr)
        {
            // The field keeps its own copy of the symbol and does not hold on to the manager's
            // pointer.
            m_symbol = *symbol;
            m_isActive = true;
        }
        else
        {
            ChangeValue("INVALID");
            Logger::log(LOG_MESSAGE,
                        "InterpolationWidgetTextCtrl::Contructor() - Symbol not found! - " + input->value);
        }
        break;
    case InterpolationWidgetInputField::EXPRESSION:
        m_expression = input->value;
        m_isActive = true;
        break;
    default:
        break;
    }
    if (m_isActive)
    {
        // Stored before registering, so that it is in place for any update() the data manager
        // makes.
        m_enableExpression = input->expression;
        if (m_dataMgr)
            m_dataMgr->RegisterViewer(this);
        Bind(wxEVT_KILL_FOCUS, &InterpolationWidgetTextCtrl::OnKillFocus, this);
    }
}

InterpolationWidgetTextCtrl::~InterpolationWidgetTextCtrl()
{
    // Mirrors the condition for registering; otherwise the manager would keep a pointer to a
    // destroyed control.
    if (m_isActive && m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
}

void InterpolationWidgetTextCtrl::update()
{
    Logger::logf(LOG_MESSAGE,
                 "InterpolationWidgetTextCtrl::update()\nm_isActive: %d\nsymbol name: " + m_symbol.getName() +
                     "\nm_expression: " + m_expression + "\n",
                 int(m_isActive));
    if (!m_isActive || !m_dataMgr)
        return;
    if (isVariable())
    {
        const double v = m_dataMgr->getDataFromViewerModel(m_symbol, 0, 0);
        Logger::logf(LOG_MESSAGE, "m_symbol: %f", v);
        // Symbol values are rounded, so 12.6 shows as 13, while expression results are truncated
        // first, so 12.6 shows as 12.
        ChangeValue(wxString::Format("%.0f", v));
        const double enabled = m_enableExpression.empty() ? 0.0 : m_dataMgr->calculate(m_enableExpression);
        // NaN compares unequal to 0, so without the second test a failed calculation would enable
        // the field. An empty enable expression counts as 0 and leaves it disabled.
        Enable(enabled != 0 && !std::isnan(enabled));
    }
    else if (!m_expression.empty())
    {
        const double g = std::trunc(m_dataMgr->calculate(m_expression));
        Logger::logf(LOG_MESSAGE, "m_expression: %f", g);
        ChangeValue(wxString::Format("%.0f", g));
    }
    // Comes after the text is set, because the parent reads its points from the field texts.
    if (auto* widget = dynamic_cast<InterpolationWidget*>(GetParent()))
        widget->update();
}

void InterpolationWidgetTextCtrl::requestRead()
{
    if (m_isActive && isVariable() && m_dataMgr)
        m_dataMgr->m_pagesToRead.insert(m_symbol.m_pageNo);
}

// Takes the text into the model only if all of it is a number; otherwise the model keeps its
// value.
void InterpolationWidgetTextCtrl::updateModel()
{
    if (!m_isActive || !isVariable() || !m_dataMgr)
        return;
    double value = 0;
    if (readNumber(GetValue(), value))
        m_dataMgr->setModelData(m_symbol, 0, 0, value);
}

void InterpolationWidgetTextCtrl::requestWrite()
{
    if (!m_isActive || !isVariable() || !m_dataMgr)
        return;
    // Given while the link reads the ECU, the write waits for the read by the widget's name.
    auto* owner = dynamic_cast<StaticViewersController*>(GetParent());
    const wxString window =
        owner && !owner->getDialogName().empty() ? owner->getDialogName() : "Interpolation";
    // A named local, so that it lives through the request below; a temporary would be gone before
    // it.
    STDataMgrBase::Writer writer(m_dataMgr, window + " > " + m_symbol.getName());
    m_dataMgr->requestWrite(m_symbol, 0, 0);
}

// An expression field has no symbols to report. Otherwise the list holds a new copy on each call,
// which is not kept here, so freeing it is up to the receiver.
std::vector<Symbol*> InterpolationWidgetTextCtrl::getSymbols()
{
    if (m_isActive && !isVariable())
        return {};
    return {new Symbol(m_symbol)};
}

void InterpolationWidgetTextCtrl::OnKillFocus(wxFocusEvent& event)
{
    if (isVariable() && m_dataMgr)
    {
        // The model is updated first, so that the write request and the refreshed viewers,
        // including expressions that use this symbol, find the new number.
        updateModel();
        requestWrite();
        m_dataMgr->updateRegisteredViewers();
    }
    event.Skip();
}

// ---- the widget ----

InterpolationWidget::InterpolationWidget() : StaticViewersController(nullptr, wxString()) {}

InterpolationWidget::InterpolationWidget(wxWindow* parent, InterpolationWidgetDescriptor* descriptor,
                                         STDataMgrBase* stDataMgr, RTDataMgrBase* rtDataMgr,
                                         SymbolMgr* symbols)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      StaticViewersController(nullptr, wxString()), m_descriptor(descriptor)
{
    // Must precede buildGUI(), which passes getController() to the fields.
    setController(stDataMgr);
    m_mgr = rtDataMgr;
    if (descriptor)
        m_realtimeSymbol = descriptor->realtime;
    buildGUI(symbols);
    // Active fields have no text until their first update(), so one is triggered once all of them
    // exist.
    if (stDataMgr)
        stDataMgr->updateRegisteredViewers();
}

InterpolationWidget::~InterpolationWidget()
{
    unregisterSymbols();
    // Destroying the graph here takes it out of the panel's children, so the base destructor does
    // not delete it again.
    if (m_graph)
        m_graph->Destroy();
}

// Gives null for an unknown id or a window of another type.
InterpolationWidgetTextCtrl* InterpolationWidget::GetField(int id) const
{
    return dynamic_cast<InterpolationWidgetTextCtrl*>(FindWindow(id));
}

void InterpolationWidget::buildGUI(SymbolMgr* symbols)
{
    // Without a descriptor nothing is built; update() and refresh() therefore check for a graph.
    if (!m_descriptor)
        return;
    m_graph = new AggGraphControl(this, nullptr);
    m_graph->SetInitialSize(wxSize(400, 400));
    m_graph->m_xMin = m_descriptor->xAxis.min;
    m_graph->m_xMax = m_descriptor->xAxis.max;
    m_graph->m_xGridLines = m_descriptor->xAxis.pointCount;
    m_graph->m_yMin = m_descriptor->yAxis.min;
    m_graph->m_yMax = m_descriptor->yAxis.max;
    m_graph->m_yGridLines = m_descriptor->yAxis.pointCount;

    auto bold = [this](const wxString& text) {
        auto* label = new wxStaticText(this, wxID_ANY, text);
        wxFont font = label->GetFont();
        font.SetWeight(wxFONTWEIGHT_BOLD);
        label->SetFont(font);
        return label;
    };
    auto unit = [this](const wxString& text) {
        // An empty unit still yields a label, since the grid needs four items in its heading row.
        return new wxStaticText(this, wxID_ANY, text.empty() ? wxString() : "[" + text + "]");
    };
    wxStaticText* xTitle = bold(m_descriptor->xAxis.caption);
    wxStaticText* xUnit = unit(m_descriptor->xAxis.unit);
    wxStaticText* yTitle = bold(m_descriptor->yAxis.caption);
    wxStaticText* yUnit = unit(m_descriptor->yAxis.unit);
    STDataMgrBase* st = getController();
    // The ids matter: update() pairs x field 0 with y field 2, and x field 1 with y field 3.
    auto* y1 = new InterpolationWidgetTextCtrl(this, 3, &m_descriptor->y1, st, symbols);
    auto* y0 = new InterpolationWidgetTextCtrl(this, 2, &m_descriptor->y0, st, symbols);
    auto* x0 = new InterpolationWidgetTextCtrl(this, 0, &m_descriptor->x0, st, symbols);
    auto* x1 = new InterpolationWidgetTextCtrl(this, 1, &m_descriptor->x1, st, symbols);

    // The sizer fills row by row, so the order of the Add() calls decides the layout: four
    // headings, then label, x, label, y for each point.
    auto* grid = new wxFlexGridSizer(3, 4, 1, 1);
    grid->Add(xTitle, 0, wxEXPAND | wxLEFT, 5);
    grid->Add(xUnit, 0, wxEXPAND);
    grid->Add(yTitle, 0, wxEXPAND | wxLEFT, 5);
    grid->Add(yUnit, 0, wxEXPAND);
    auto row = [&](const InterpolationWidgetInputField& xf, wxTextCtrl* xc,
                   const InterpolationWidgetInputField& yf, wxTextCtrl* yc) {
        grid->Add(bold(xf.label), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
        grid->Add(xc, 0, wxEXPAND);
        grid->Add(bold(yf.label), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
        grid->Add(yc, 0, wxEXPAND);
    };
    row(m_descriptor->x0, x0, m_descriptor->y0, y0);
    row(m_descriptor->x1, x1, m_descriptor->y1, y1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Proportion 1 gives the graph all spare height; the grid keeps its own.
    top->Add(m_graph, 1, wxEXPAND);
    top->Add(grid, 0, wxTOP | wxBOTTOM, 5);
    SetSizer(top);
}

// Rebuilds the points from what the fields show. A point needs both numbers, so with x0 "INVALID"
// just the second point is drawn. Missing fields are tolerated too, as an update may arrive while
// the fields are still being created.
void InterpolationWidget::update()
{
    if (!m_descriptor || !m_graph)
        return;
    m_graph->m_points.clear();
    auto add = [this](int xId, int yId) {
        wxTextCtrl* xf = dynamic_cast<wxTextCtrl*>(FindWindow(xId));
        wxTextCtrl* yf = dynamic_cast<wxTextCtrl*>(FindWindow(yId));
        double x = 0, y = 0;
        if (xf && yf && readNumber(xf->GetValue(), x) && readNumber(yf->GetValue(), y))
            m_graph->addPoint(x, y);
    };
    add(0, 2);
    add(1, 3);
    m_graph->Refresh(true);
}

// Calling this again is harmless: the flag allows one registration at a time, matched by one
// release in unregisterSymbols().
void InterpolationWidget::require()
{
    if (m_symbolRegistered || m_realtimeSymbol.empty() || !m_mgr)
        return;
    m_mgr->registerSymbol(m_realtimeSymbol);
    m_symbolRegistered = true;
}

void InterpolationWidget::unregisterSymbols()
{
    if (!m_symbolRegistered || m_realtimeSymbol.empty() || !m_mgr)
        return;
    m_mgr->unregisterSymbol(m_realtimeSymbol);
    m_symbolRegistered = false;
}

void InterpolationWidget::refresh(DoubleHash* values)
{
    if (!values || !m_graph)
        return;
    // If the values lack the realtime symbol, the crosshair stays where it was.
    auto it = values->find(m_realtimeSymbol);
    if (it == values->end())
        return;
    m_graph->m_crosshairX = it->second;
    // The height comes from the graph's own curve at that x, not from a second measured value.
    m_graph->m_crosshairY = m_graph->interpolate(it->second);
    m_graph->Refresh(true);
}
