// Batched writes of edited cells, the viewer operations of the button row, file drops and imports.
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "editors/CurveEditor.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "parsers/MTConfigData.h"

#include <wx/filename.h>

void CurveEditor::addEcuUpdateRequest(const TextCtrlPos& cell)
{
    m_ecuUpdateRequests.insert(cell);
}

void CurveEditor::OnEcuUpdateTimer(wxTimerEvent&)
{
    flushEcuUpdateRequests();
    STDataMgrBase* st = getController();
    if (m_readBackAfterWrite && st && st->m_online)
        st->requestReadPage();
    m_readBackAfterWrite = false;
}

void CurveEditor::flushEcuUpdateRequests()
{
    const std::set<TextCtrlPos> queued = m_ecuUpdateRequests;
    m_ecuUpdateRequests.clear();
    for (const TextCtrlPos& cell : queued)
        updateECU(cell);
}

void CurveEditor::updateECU(const TextCtrlPos& cell)
{
    STDataMgrBase* st = getController();
    if (!st || cell.col < 0 || cell.col > 1 || size_t(cell.col) >= m_columnDescs.size() ||
        !m_columnDescs[cell.col].editable || cell.row >= m_points.size())
        return;
    const Symbol& symbol = *columnSymbol(cell.col);
    st->editData(symbol, 0, cell.row, getViewerValue(cell));
}

void CurveEditor::updateModel()
{
    STDataMgrBase* st = getController();
    if (!st || m_columnDescs.size() < 2)
        return;
    // A point still at what the last refresh showed keeps the ECU's number: the curve holds a value beyond
    // its own limits at the limit, and shows it to its format's digits only.
    for (unsigned i = 0; i < m_pointCount; ++i)
        for (int col = 0; col < 2; ++col)
        {
            if (col == 0 && !m_columnDescs[0].editable)
                continue;
            const Symbol& symbol = *columnSymbol(col);
            const double value = getViewerValue(TextCtrlPos{col, i});
            if (m_held[col].size() == m_pointCount && m_held[col].untouched(i, value))
                m_held[col].keep(*st, symbol, i, 0, i);
            else
                st->setModelData(symbol, 0, i, value);
        }
}

void CurveEditor::requestWrite()
{
    STDataMgrBase* st = getController();
    if (!st || m_columnDescs.size() < 2)
        return;
    for (unsigned i = 0; i < m_pointCount; ++i)
    {
        if (m_columnDescs[0].editable)
            st->requestWrite(*columnSymbol(0), 0, i);
        st->requestWrite(*columnSymbol(1), 0, i);
    }
}

void CurveEditor::requestRead()
{
    STDataMgrBase* st = getController();
    if (!st || m_columnDescs.size() < 2)
        return;
    if (m_columnDescs[0].editable)
        st->m_pagesToRead.insert(columnSymbol(0)->m_pageNo);
    st->m_pagesToRead.insert(columnSymbol(1)->m_pageNo);
}

bool CurveEditor::onDropFilesResult(const wxArrayString& files)
{
    if (files.GetCount() != 1 || !wxFileName::FileExists(files[0]))
        return false;
    const wxString extension = wxFileName(files[0]).GetExt();
    if (extension == "quorcfg" || extension == "txt")
        importFromFile(files[0]);
    return true;
}

void CurveEditor::importFromFile(const wxString& path)
{
    wxString error;
    if (!importFile(path, &error))
        ImportErrorReporter()(error);
}

bool CurveEditor::importFile(const wxString& path, wxString* error)
{
    MTConfigData description;
    FirmwareConfigLoader loader;
    if (auto* info = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo")))
    {
        Logger::log(LOG_MESSAGE, "TableEditor::importFromFile() setDestinationFwInfo");
        loader.setDestinationFwInfo(info);
    }
    loader.setMTConfigData(&description);
    wxArrayString files;
    files.Add(path);
    // A file the loader cannot read, or one of a line other than what it names, would otherwise put
    // whatever half it parsed into the curve.
    loader.parse(files);
    if (const wxString reasons = loader.judge(); !reasons.empty())
    {
        const wxString text = wxFileName(path).GetFullName() + ": " + reasons;
        Logger::log(LOG_MESSAGE, "CurveEditor::importFromFile() " + text);
        if (error)
            *error = text;
        return false;
    }
    // A line with other cells than what it names, or a value the file gives that its place cannot hold:
    // nothing of the file is taken, and the curve keeps what it shows.
    wxString leftOut;
    if (!loadStaticViewers(loader, &leftOut))
    {
        wxString reasons = leftOut.empty() ? loader.reasons() : leftOut;
        reasons.Trim();
        const wxString text = wxFileName(path).GetFullName() + ": " +
                              (reasons.empty() ? wxString("the file cannot be taken") : reasons);
        Logger::log(LOG_MESSAGE, "CurveEditor::importFromFile() " + text);
        if (error)
            *error = text;
        return false;
    }
    if (STDataMgrBase* st = getController())
        st->updateRegisteredViewers();
    return true;
}

namespace {
bool importsX(const Symbol* x)
{
    return x && x->getName() != "SEQUENCE" && x->getName() != "rpmBinsSpark";
}
} // namespace

void CurveEditor::loadModelFromDialog(STDataModelBase& model)
{
    STDataMgrBase* st = getController();
    if (!st || m_columnDescs.size() < 2)
        return;
    for (unsigned i = 0; i < m_pointCount; ++i)
        model.setModelData(*columnSymbol(1), 0, i, st->getDataFromViewerModel(*columnSymbol(1), 0, i));
    if (importsX(m_xBinSymbol) && m_columnDescs[0].editable)
        for (unsigned i = 0; i < m_pointCount; ++i)
            model.setModelData(*columnSymbol(0), 0, i, st->getDataFromViewerModel(*columnSymbol(0), 0, i));
}

bool CurveEditor::loadStaticViewers(FirmwareConfigLoader& loader, wxString* why)
{
    STDataMgrBase* st = getController();
    if (!st || !m_symbolMgr || m_columnDescs.size() < 2)
        return true;
    STDataModelSerial scratch(m_symbolMgr->m_allSymbols, nullptr);
    loadModelFromDialog(scratch);
    const auto shown = [&] {
        std::vector<double> values;
        for (unsigned i = 0; i < m_pointCount; ++i)
            values.push_back(scratch.getViewerData(*columnSymbol(1), 0, i));
        if (importsX(m_xBinSymbol) && m_columnDescs[0].editable)
            for (unsigned i = 0; i < m_pointCount; ++i)
                values.push_back(scratch.getViewerData(*columnSymbol(0), 0, i));
        return values;
    };
    const std::vector<double> before = shown();
    if (!loader.load(&scratch))
        return false;
    // A file whose lines the load took nothing of for the curve (a table the firmware has not, an axis
    // without its map) is told by its lines and why, not taken as an import that changed nothing.
    if (!loader.getLeftOut().empty() && shown() == before)
    {
        if (why)
        {
            why->clear();
            for (const wxString& entry : loader.getLeftOut())
                *why += (why->empty() ? "" : "; ") + entry;
        }
        return false;
    }
    for (unsigned i = 0; i < m_pointCount; ++i)
        st->setModelData(*columnSymbol(1), 0, i, scratch.getViewerData(m_yBinName, 0, i));
    if (importsX(m_xBinSymbol) && m_columnDescs[0].editable)
        for (unsigned i = 0; i < m_pointCount; ++i)
            st->setModelData(*columnSymbol(0), 0, i, scratch.getViewerData(*columnSymbol(0), 0, i));
    return true;
}
