// What the layout handler needs of a toolbar flag: the flag gauge belongs to the single-symbol gauges'
// module, which installs its kind at start-up; without one no flag is shown (and the rows stay).
#pragma once

#include "widgets/GaugeGroupManagerIF.h"

class GaugeDescManager;
class LayoutUpdaterBase;
class MenuExtendsHandlerBase;
class QuorWidgetBase;
class wxObject;
class wxWindow;

class ToolBarFlagKindIF
{
public:
    virtual ~ToolBarFlagKindIF() = default;
    /// The flag gauge on `parent` (window id -1) for the record; null when none can be made.
    virtual QuorWidgetBase* Create(wxWindow* parent, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                                   GaugeProperties& record) = 0;
    virtual bool IsFlag(wxObject* object) = 0;
    /// The flag stores a picked symbol through `saver`, reports its size changes to `updater` and lets
    /// `extender` add entries to its context menu.
    virtual void SetHooks(QuorWidgetBase* flag, SymbolNameSaverBase* saver, LayoutUpdaterBase* updater,
                          MenuExtendsHandlerBase* extender) = 0;
    virtual wxString GetSelectedSymbol(QuorWidgetBase* flag) = 0;

    /// Installs the kind (not owned; null removes it) and returns the previous one.
    static ToolBarFlagKindIF* Install(ToolBarFlagKindIF* kind);
    static ToolBarFlagKindIF* Get();
};
