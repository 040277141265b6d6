// Output assignment checks of a configuration image: output functions set to a type the output database
// does not know, and outputs that drive the same physical output as another output, an injector, an
// ignition output or an idle-valve step.
#pragma once

#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>

class STDataModelBase;

class ChannelCollision
{
public:
    /// One "fullname|name" entry per database output whose code has an unknown type.
    wxArrayString detectInvalidChannels(STDataModelBase* model, SymbolTable* symbols);
    /// The colliding pairs ("label|label|key|key", each pair once), then the idle-valve step conflicts
    /// ("label|steps|key|first step"). The names of description symbols the check needed but did not find,
    /// so that part went unchecked, are added to `unchecked` when given.
    wxArrayString detectCollisions(STDataModelBase* model, SymbolTable* symbols,
                                   wxArrayString* unchecked = nullptr);
};
