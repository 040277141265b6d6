/*
 * Copies a panel's settings between the edited configuration and a separate model, and builds the
 * import of a configuration file on that. The import seeds a scratch model with the current
 * values, lets the loader write the file into it and then carries back just the differences, so a
 * refused file leaves the edited configuration as it was. The symbol source given at construction
 * decides which values travel in each direction.
 */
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

// The rows are looked up at each call of the source, not here, so the table and the row list must
// outlive the controller, while rows may still be added after construction. A row whose name has
// no symbol is skipped. The model argument is ignored, so both directions use the same symbols.
OutputChannelsCfgCtrl::OutputChannelsCfgCtrl(wxWindow* parent, SymbolTable* table, const Rows* rows)
    : OutputChannelsCfgCtrl(parent, "Assign output channels", "outputChannels",
                            [table, rows](STDataModelBase*) {
                                std::vector<Symbol*> symbols;
                                if (!table || !rows)
                                    return symbols;
                                for (const auto& row : *rows)
                                {
                                    auto found = table->find(row->m_name);
                                    if (found != table->end() && found->second)
                                        symbols.push_back(found->second);
                                }
                                return symbols;
                            })
{
}

OutputChannelsCfgCtrl::OutputChannelsCfgCtrl(wxWindow* parent, const wxString& title,
                                             const wxString& dialogName, SymbolSource source)
    : StaticViewersController(parent, title), m_source(std::move(source)), m_title(title)
{
    setDialogName(dialogName);
}

void OutputChannelsCfgCtrl::loadModelFromDialog(STDataModelBase& model)
{
    if (!m_dataMgr)
        return;
    for (Symbol* symbol : m_source(nullptr))
        model.setModelData(*symbol, 0, 0, m_dataMgr->getDataFromViewerModel(*symbol, 0, 0));
}

void OutputChannelsCfgCtrl::updateDialogFromModel(STDataModelBase& model)
{
    if (!m_dataMgr)
        return;
    // Only what the file changes: a value set again would be marked as an edit though it is not one.
    for (Symbol* symbol : m_source(&model))
    {
        const double value = model.getViewerData(*symbol, 0, 0);
        if (value != m_dataMgr->getDataFromViewerModel(*symbol, 0, 0))
            m_dataMgr->setModelData(*symbol, 0, 0, value);
    }
}

bool OutputChannelsCfgCtrl::dropFiles(const wxArrayString& names)
{
    // The result only tells what became of the drop: importFromFile discards the outcome of
    // importConfig, which reports its own failures.
    return PanelDrop::take(names, [this](const wxString& path) { importFromFile(path); });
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
    // Because the scratch model starts from the current values, a symbol that the file leaves
    // alone compares equal in updateDialogFromModel and does not become an edit.
    loadModelFromDialog(scratch);

    MTConfigData description;
    FirmwareConfigLoader loader;
    loader.setDestinationFwInfo(device);
    loader.setMTConfigData(&description);
    wxArrayString files;
    files.Add(path);
    loader.parse(files);
    const FirmwareInfo fileFirmware = loader.m_cfgFwInfo;
    // The file's firmware needs a header file just as the device's does, and this is settled
    // before any value is loaded.
    if (fileFirmware.getHeaderFile().empty())
    {
        FirmwareUiPrompter::get().headerNotFound(fileFirmware.getFirmwareVersionText());
        return false;
    }
    // Half a file would put stray codes on the outputs: a file that cannot be read changes nothing.
    wxString why = loader.judge();
    // Loading is tried only when judge has no objection, so the reasons of load never replace
    // those of judge.
    if (why.empty() && !loader.load(&scratch))
        why = loader.reasons();
    if (!why.empty())
    {
        Logger::log(LOG_WARNING, m_title + ": import of " + path + " refused: " + why);
        OutputPanelPrompt::ask(m_ownerWindow, "The file " + path + " could not be imported.\n" + why,
                               "Import", wxOK | wxICON_ERROR);
        return false;
    }
    updateDialogFromModel(scratch);
    // The panel shows the imported values at once: its Send writes what it shows, and a Send before the
    // manager's deferred refresh would otherwise put the old codes back.
    updateData(true);
    if (m_dataMgr)
        m_dataMgr->updateRegisteredViewers();
    return true;
}
