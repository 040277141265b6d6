/*
 * Registers the open dialog under its name and passes the answer to the main window, which does
 * the opening.
 */
#include "app/FileBrowserWindows.h"

#include "app/MainFrame.h"
#include "app/WindowRegistry.h"
#include "filebrowser/ui/FileOpenDlg.h"

namespace {
wxString text(const wxVariantHash& args, const char* key)
{
    auto found = args.find(key);
    return found == args.end() ? wxString() : found->second.GetString();
}
} // namespace

void RegisterFileBrowserWindows()
{
    WindowRegistry::RegisterWindow("FileOpenDlg", [](wxWindow* parent, const wxVariantHash& args) {
        auto type = args.find("type");
        FileOpenDlg dialog(parent, text(args, "title"), text(args, "folder"),
                           type == args.end() ? 7 : static_cast<int>(type->second.GetLong()));
        const int result = dialog.ShowModal();
        const wxString file = dialog.GetFileName(true);
        // The frame gets the result code along with the name, after a cancel too; a parent of
        // another class gets nothing.
        if (auto* frame = dynamic_cast<MainFrame*>(parent))
            frame->openChosenFile(file, result);
        return true;
    });
}
