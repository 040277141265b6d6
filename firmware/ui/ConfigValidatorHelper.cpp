/*
 * Runs the whole sanity check in one call: it makes sure the firmware's description is loaded,
 * reads the model's values through it, picks the rules by device kind and lets the engine report
 * into a message window. The mode decides only what becomes of that window, not which checks run.
 * The order matters: the description comes before the values, and the window is registered before
 * the first check.
 */
#include "firmware/ui/ConfigValidatorHelper.h"

#include "common/QuorMessage.h"
#include "common/VariableData.h"
#include "data/STDataHelpers.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/QuorMsgListCtrl.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

int ConfigValidatorHelper::validate(FirmwareInfo* info, STDataModelBase* model, UserDialogBase* dialogs,
                                    int mode, bool* shown)
{
    // Set first, so that every early return below reports a window that was not shown.
    if (shown)
        *shown = false;
    FirmwareUiPrompter& prompter = FirmwareUiPrompter::get();
    if (!info || info->getFirmwareVersionText().empty())
    {
        const QuorMessage message = QuorMessageHashHelper::GetQuorMsg("config_not_found_str", nullptr);
        prompter.messageBox(PlainCatalogueText(message.m_html), wxString(), FirmwareUiPrompter::BOX_PLAIN);
        return 0;
    }
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!description || !model)
        return 0;
    // The header is parsed only while the symbol table is empty; later runs reuse the filled
    // description. With no header file known either, the user is told and the check ends with 0.
    if (description->getSymbolMgr().m_cfgTable.empty())
    {
        if (info->getHeaderFile().empty())
        {
            StringHash values;
            values["firmware_version"] = info->getFirmwareVersionText();
            prompter.userLogMessage("header_not_found", values);
            ShowHeaderNotFoundStrDlg(info->getFirmwareVersionText());
            return 0;
        }
        MTConfigHelper::parseFirmwareHeader(*info, description);
    }

    VariableDataDH values;
    STDataHelper::fillVariableHashFromModel(*model, description->getSymbolMgr().m_cfgTable, values, true);

    ConfigCriteriaData rules;
    wxString rulesFile;
    if (info->getDevice() == ECUInfo::DEVICE_K7)
        rulesFile = "ConfigCriteria.xml";
    else if (info->getDevice() == ECUInfo::DEVICE_ZELTA)
        rulesFile = "Zelta-ConfigCriteria.xml";
    // Another device kind leaves the rules empty, yet the channel and bit checks below still run.
    if (!rulesFile.empty())
        ConfigCriteriaParser::parse(rules, rulesFile);

    ConfigValidatorMgr engine(&rules, description);
    QuorMsgListCtrl* window = QuorMsgListCtrl::deleteAndCreate(dialogs, "Config Sanity check");
    // The window is created and registered in every mode, even when only the state is wanted.
    engine.registerQuorMessageViewer(window);
    engine.validate(values);
    engine.checkChannelCollisions(model);
    engine.checkInvalidChannels(model);
    engine.checkInvalidBits(model);

    switch (mode)
    {
    case MODE_SHOW:
        window->Show();
        if (shown)
            *shown = true;
        break;
    case MODE_SHOW_CHANNELS:
        // Rule and bit findings alone do not open the window here: one collision and no invalid
        // channel give 1 and show it, while ten broken rules give 0 and delete it.
        if (engine.getInvalidChannelCount() + engine.getCollisionCount() > 0)
        {
            window->Show();
            if (shown)
                *shown = true;
        }
        else
            delete window;
        break;
    case MODE_STATE_ONLY:
        delete window;
        break;
    default:
        break;
    }
    return int(engine.getButtonState());
}
