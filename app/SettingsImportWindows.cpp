#include "app/SettingsImportWindows.h"

#include "app/WindowRegistry.h"
#include "web/ui/UpdateImporterWindows.h"

void RegisterSettingsImportWindows()
{
    static UpdateImporterWindows windows;
    UpdateImporter::SetUi(&windows);
    WindowRegistry::RegisterWindow("Import configuration", [](wxWindow* parent, const wxVariantHash&) {
        ImportAfterInstall(parent);
        return true;
    });
    WindowRegistry::RegisterWindow("Restore backup", [](wxWindow* parent, const wxVariantHash&) {
        RestoreBackup(parent);
        return true;
    });
}
