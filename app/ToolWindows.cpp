#include "app/ToolWindows.h"

#include "app/LaterWindows.h"
#include "tools/ui/QuorAboutDialog.h"

void RegisterToolWindows()
{
    // The box builds itself and runs modally inside its constructor.
    LaterWindows::RegisterWindow("About", [](wxWindow*, const wxVariantHash&) {
        QuorAboutDialog box;
        return true;
    });
}
