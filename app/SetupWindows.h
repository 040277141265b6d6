// The setup windows of the Tools menu that work on the edited configuration: the ECU setup wizard and the
// check of the trigger settings against the rule file "TriggerSettingsValidation.xml".
#pragma once

#include "common/Containers.h"

class STDataMgrBase;
class SymbolTable;

/// Registers "ECU Setup Wizard" and "Trigger Settings Validation Result".
void RegisterSetupWindows();
/// The trigger settings the rule file checks, by symbol name, as the edited configuration holds them; a
/// symbol the description lacks is left out.
DoubleHash TriggerSettingsOf(STDataMgrBase& manager, const SymbolTable& symbols);
