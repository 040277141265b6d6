// The window side of the settings library: the toolkit drop target that feeds the file-drop routing, the
// registry of single-instance dialogs by name, the text-control observer of the debug tab, the dialog that
// lists the advice after unfinished operations, and the installation of the display size.
#pragma once

#include "common/InsertionOrderHash.h"
#include "common/Observable.h"

#include <wx/dialog.h>
#include <wx/dnd.h>

class FileDropManagerBase;
class wxTextCtrl;

/// Hands every drop on its window to the manager's routing; the drop position does not matter.
template <class Manager> class FileDropTargetExt : public wxFileDropTarget
{
public:
    explicit FileDropTargetExt(Manager* manager) : m_manager(manager) {}
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override
    {
        return m_manager && m_manager->onDropFiles(files);
    }

private:
    Manager* m_manager;
};

/// Installs a drop target feeding `manager` on `window`, which owns it from then on.
void InstallFileDropTarget(wxWindow* window, FileDropManagerBase* manager);

/// Single-instance windows by name. Ids are kept, not pointers, so a window that is gone is never touched.
class DialogHelper
{
public:
    static void SetDialog(const wxString& name, wxWindow* window);
    /// The window registered under the name, or null (and the entry dropped) when it no longer exists.
    static wxWindow* GetDialog(const wxString& name);
};

/// Appends every non-empty message to a multi-line text control in a fixed-pitch font.
class DebugTabObserver : public ObserverBase
{
public:
    explicit DebugTabObserver(wxTextCtrl* text);
    void notify(int progress) override {}
    void notify(int current, int total) override {}
    void notify(const wxString& message) override;
    void Init(const wxString& title, const wxString& message, int range) override {}
    void clear();

private:
    wxTextCtrl* m_text;
};

/// "Error": the advice for the operations the previous run left unfinished, one bullet line each.
class OpCheckDialog : public wxDialog
{
public:
    OpCheckDialog(wxWindow* parent, const InsertionOrderHash<wxString, wxString>& errors);
};

/// Makes the device settings see the primary display's real size.
void InstallDisplaySizeProvider();

/// Makes the operation check show its advice in an `OpCheckDialog` over the application's top window.
void InstallOpCheckDialog();

/// Lets the remembered frame layouts restore onto and read from real windows.
void InstallFrameLayoutWindowAccess();

/// What a drop of a file asks of the main window.
class MainFileOpenerIF
{
public:
    virtual ~MainFileOpenerIF() = default;
    virtual void OnOpenQuorCfg(const wxString& path) = 0;
    virtual void OnOpenQuorLog(const wxString& path) = 0;
};

/// Opens one dropped configuration (".quorcfg") or log (".quorlog") through the main window.
class DnDFile : public wxFileDropTarget
{
public:
    explicit DnDFile(MainFileOpenerIF* owner) : m_owner(owner) {}
    /// True for a drop of exactly one existing file, whatever its kind.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

private:
    MainFileOpenerIF* m_owner;
};
