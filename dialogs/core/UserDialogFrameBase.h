// The frame of every editor the data-defined menus open: the editor above its button row, the hot keys
// turned into controller calls, the layout kept under the title, dropped files handed to the controller.
#pragma once

#include "widgets/table/StaticViewersController.h"

#include <wx/frame.h>

class ConfigValidatorBase;
class DialogsLayoutManager;
class StaticControlPanel;
class StaticViewersController;

class UserDialogFrameBase : public wxFrame
{
public:
    /// The id of every frame's button row.
    static const int ID_STATIC_CONTROL_PANEL2;

    /// What a hot key does; NONE lets the key go on to the focused control.
    enum HotKey
    {
        NONE,
        READ,
        SEND,
        BURN,
        CLOSE,
        VIEW_3D,
        FOCUS_PARENT,
        HELP,
        SWALLOW,
        PREVIOUS,
        NEXT
    };
    /// The action of a key going down (`down`) or up with the Alt modifier held or not.
    static HotKey hotKeyFor(bool down, int keyCode, bool alt);

    /// `layouts` may be null: the frame then neither restores nor saves its layout.
    UserDialogFrameBase(wxWindow* parent, ConfigValidatorBase* validator, DialogsLayoutManager* layouts);
    /// Saves the layout under the title.
    ~UserDialogFrameBase() override;

    void setMenuId(int menuId) { m_menuId = menuId; }
    int getMenuId() const { return m_menuId; }
    void setStaticViewersController(StaticViewersController* controller) { m_stViewersCtrl = controller; }
    StaticViewersController* getStaticViewersController() const { return m_stViewersCtrl; }
    ConfigValidatorBase* getValidator() const { return m_validator; }
    StaticControlPanel* getControlPanel() const { return m_controlPanel; }

    /// What the frame's controllers send or burn by its buttons and fields goes through `hold` (may be
    /// empty) while the link reads the ECU; given before the editor is made.
    void setHold(StaticViewersController::Hold hold) { m_hold = std::move(hold); }
    /// Makes the controller the frame's and appends its button row of `buttons` below the editor.
    void addControlPanel(StaticViewersController* controller, int buttons);
    /// The stored layout, or the best size centred; then shows the frame under that title.
    void setLayout(const wxString& name);
    /// Restores the stored layout; false without a store or a stored layout.
    bool loadLayout(const wxString& name);
    /// Icon, title, hot keys on the frame and every descendant, then shows the frame.
    void prepareAndShow(const wxString& title);
    void connectKeyDownEvent(wxWindow* window);
    void connectKeyUpEvent(wxWindow* window);
    /// The controller's answer; false (logged) without a controller.
    bool onDropFiles(const wxArrayString& files);
    /// Unregisters the editor's viewers at once, before the windows go.
    bool Destroy() override;

    /// While the dialog help is shown, the controller's help: an open help follows a newly opened frame.
    void showHelp();

    /// Runs a hot-key action; false for NONE and HELP, which let the key go on (HELP toggles the
    /// controller's help first).
    bool runHotKey(HotKey action);

protected:
    ConfigValidatorBase* m_validator;
    StaticViewersController* m_stViewersCtrl = nullptr;
    DialogsLayoutManager* m_layouts;
    int m_menuId = 0;
    StaticControlPanel* m_controlPanel = nullptr;
    bool m_layoutSaved = false;
    StaticViewersController::Hold m_hold;

private:
    /// Stores the frame's place and size under its title, once.
    void saveLayout();
    /// Before a hot key that sends or steps, the field the key came from takes its typed text.
    void leaveFieldFor(HotKey action, wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
};
