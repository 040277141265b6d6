#include "app/SettingsImportWindows.h"

#include "app/LaterWindows.h"
#include "web/ui/UpdateImporterWindows.h"

void RegisterSettingsImportWindows()
{
    static UpdateImporterWindows windows;
    UpdateImporter::SetUi(&windows);
    LaterWindows::RegisterWindow("Import configuration", [](wxWindow* parent, const wxVariantHash&) {
        ImportAfterInstall(parent);
        return true;
    });
    LaterWindows::RegisterWindow("Restore backup", [](wxWindow* parent, const wxVariantHash&) {
        RestoreBackup(parent);
        return true;
    });
}
