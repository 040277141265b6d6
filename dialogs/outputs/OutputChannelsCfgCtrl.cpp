#include "dialogs/outputs/OutputChannelsCfgCtrl.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "dialogs/outputs/OutputPanelPrompt.h"
#include "dialogs/outputs/PanelDrop.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "parsers/MTConfigData.h"

#include <wx/msgdlg.h>

OutputChannelsCfgCtrl::OutputChannelsCfgCtrl(wxWindow* parent, SymbolTable* symbols, const Rows* rows)
    : StaticViewersController(parent, "Assign output channels"), m_symbolTable(symbols), m_outputSymbols(rows)
{
    setDialogName("outputChannels");
}

std::vector<Symbol*> OutputChannelsCfgCtrl::panelSymbols() const
{
    std::vector<Symbol*> symbols;
    if (!m_symbolTable || !m_outputSymbols)
        return symbols;
    for (const auto& row : *m_outputSymbols)
    {
        auto found = m_symbolTable->find(row->m_name);
        if (found != m_symbolTable->end() && found->second)
            symbols.push_back(found->second);
    }
    return symbols;
}

void OutputChannelsCfgCtrl::loadModelFromDialog(STDataModelBase& model)
{
    if (!m_dataMgr)
        return;
    for (Symbol* symbol : panelSymbols())
        model.setModelData(*symbol, 0, 0, m_dataMgr->getDataFromViewerModel(*symbol, 0, 0));
}

void OutputChannelsCfgCtrl::updateDialogFromModel(STDataModelBase& model)
{
    if (!m_dataMgr)
        return;
    for (Symbol* symbol : panelSymbols())
        m_dataMgr->setModelData(*symbol, 0, 0, model.getViewerData(*symbol, 0, 0));
}

bool OutputChannelsCfgCtrl::dropFiles(const wxArrayString& names)
{
    const PanelDrop::Decision decision = PanelDrop::decide(names);
    if (decision == PanelDrop::Decision::Refused)
        return false;
    if (decision == PanelDrop::Decision::Import)
        importFromFile(names[0]);
    return true;
}

void OutputChannelsCfgCtrl::importFromFile(const wxString& path)
{
    importConfig(path);
}

bool OutputChannelsCfgCtrl::importConfig(const wxString& path)
{
    auto* device = QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo");
    if (!device)
        return false;
    if (device->getHeaderFile().empty())
    {
        FirmwareUiPrompter::get().headerNotFound(device->getFirmwareVersionText());
        return false;
    }
    SymbolTable scratchSymbols;
    STDataModelSerial scratch(scratchSymbols, nullptr);
    loadModelFromDialog(scratch);

    MTConfigData description;
    FirmwareConfigLoader loader;
    loader.setDestinationFwInfo(device);
    loader.setMTConfigData(&description);
    wxArrayString files;
    files.Add(path);
    const bool parsed = loader.parse(files);
    const FirmwareInfo fileFirmware = loader.m_cfgFwInfo;
    if (fileFirmware.getHeaderFile().empty())
    {
        FirmwareUiPrompter::get().headerNotFound(fileFirmware.getFirmwareVersionText());
        return false;
    }
    // Half a file would put stray codes on the outputs: a file that cannot be read changes nothing.
    if (!parsed || !loader.load(&scratch))
    {
        wxString why = loader.getErrors().toString();
        why.Trim();
        Logger::log(LOG_WARNING, "Output channels: import of " + path + " refused: " + why);
        OutputPanelPrompt::ask(m_ownerWindow, "The file " + path + " could not be imported.\n" + why, "Import",
                               wxOK | wxICON_ERROR);
        return false;
    }
    updateDialogFromModel(scratch);
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
    return true;
}
