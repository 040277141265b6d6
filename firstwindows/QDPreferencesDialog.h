// The preferences dialog: panels, pages and controls built from "preferences.xml", each control bound to
// one preference key ("/" + panel + "/" + name); Apply and OK write every control to the store.
#pragma once

#include "canvas/bcParentPanel.h"
#include "common/Containers.h"
#include "common/wxVariantHash.h"
#include "firstwindows/PreferencesDescription.h"

#include <wx/timer.h>

#include <map>
#include <memory>
#include <vector>

class bcLabel;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxGridBagSizer;
class wxImage;
class wxImageList;
class wxListbook;
class wxBookCtrlEvent;
class DialogFactoryManager;
class QuorConfigPanelBase;

struct GUIItemDesc
{
    wxWindow* m_window = nullptr;
    wxString m_panel;
    wxString m_name;
};

class QDPreferencesDialog : public bcParentDialog
{
public:
    enum ButtonIds
    {
        ID_APPLY = 0,
        ID_OK = 1,
        ID_CANCEL = 3,
    };

    explicit QDPreferencesDialog(wxWindow* parent);
    ~QDPreferencesDialog() override;

    /// Loads "preferences.xml" and builds everything, opening at the panel and tab page titled by "panel"
    /// and "page". False, with the error shown to the user and nothing built, when the file cannot be used;
    /// such a dialog must not be shown.
    bool Build(wxVariantHash values);

    /// Builds the dialog at the panel and page and shows it modally, unless the description is unusable.
    /// The dialog's result, or wxID_NONE when it was not shown.
    static int Open(wxWindow* parent, DialogFactoryManager* factories, const wxString& panel,
                    const wxString& page);
    /// Makes QDPreferences::OpenDialog open this dialog over `mainWindow` once the current event is done.
    static void InstallOpener(wxWindow* mainWindow, DialogFactoryManager* factories);

    DialogFactoryManager* m_factoryManager = nullptr;

    // What a caller or test may look at once built.
    wxListbook* GetListBook() const { return m_listBook; }
    bcLabel* GetHeading() const { return m_heading; }
    const std::vector<GUIItemDesc>& GetItems() const { return m_items; }
    const std::vector<QuorConfigPanelBase*>& GetCustomPanels() const { return m_customPanels; }
    /// The bound control of a key ("/panel/name"), or null.
    wxWindow* FindItem(const wxString& key) const;
    const Int2StringHash& GetLinkTargets() const { return m_linkTargets; }

    /// After a save the keyring refused the proxy password in: offers the owner-only file, else the
    /// password lasts until the program ends.
    static void AskWhereTheRefusedSecretGoes(wxWindow* parent);

    /// The control's value as the store takes it; false (logged) when it has none to give.
    static bool ValueOf(wxWindow* window, const wxString& name, wxVariant& value);
    /// What is wrong with the numbers typed into the ranged fields ("Relay port: 70000 is not from 1 to
    /// 65535."), one line each; empty when every one is in its range. The field keeps a number typed
    /// outside its range only until it loses the focus, where it shows the nearest end instead: the
    /// number typed is what counts.
    wxString OutOfRange() const;

private:
    struct Grid
    {
        wxGridBagSizer* sizer = nullptr;
        int row = 0;
        int columns = 2;
    };

    void buildListBook(wxSizer* sizer);
    wxWindow* getPanel(size_t n);
    void parseSettingsNode(wxXmlNode* setting, wxWindow* page, Grid& grid);
    void parseGroupNode(wxXmlNode* group, wxWindow* page, Grid& grid);
    void parseTabNode(wxXmlNode* tab, wxWindow* page, Grid& grid, int column);
    void parseTextNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void parseInputNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void parseCheckBoxNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void parseRadioNode(wxXmlNode* node, wxWindow* page, Grid& grid);
    void parseChoiceNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void parseSliderNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void parseLinkNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void parseImageNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void parseCustomConfigPanelNode(wxXmlNode* node, wxWindow* page, Grid& grid, int column);
    void addSpacer(Grid& grid, int column);
    /// Puts the item at (row, column); a cell an earlier item already holds moves it to the next free row.
    void place(Grid& grid, wxObject* item, int column, int span, int flags, int border,
               const wxSize& minSize);

    wxString GetValue(const wxString& name, const wxString& fallback,
                      const wxString& panel = wxEmptyString) const;
    wxString GetValue(wxXmlNode* node, const wxString& fallback, const wxString& panel = wxEmptyString) const;
    void AddGUIItem(const wxString& name, wxWindow* window);
    void AddGUIItem(wxXmlNode* node, wxWindow* window);

    void writeGUItoModel();
    /// The proxy password's field once the keyring has answered: it shows the kept password unless the
    /// user changed it meanwhile, and tells when the keyring gave none.
    void onSecretAnswered(wxTimerEvent& event);
    /// What is told beside the proxy password's field, with `state` after it when not empty.
    void tellWhereTheSecretIs(const wxString& state);
    bool saveModelToFile();
    void saveDialogPanels();
    void updateImages();
    void dialogOpener(const wxString& target) {}

    void onListbook(wxBookCtrlEvent& event);
    void onButton(wxCommandEvent& event);

    static void createBitmaps(const wxImage& icon, wxImage& colour, wxImage& grey);

    /// A field for a number within a range (a number field or a slider), or a check box (a number, 0 or
    /// not), by the label the user reads beside it.
    struct RangedField
    {
        wxString label;
        long low = 0;
        long high = 0;
        /// A check box: it takes any whole number, and shows whether it is 0.
        bool box = false;
        /// The field whose text counts as typed (a number field); a check box or a slider shows no text.
        wxSpinCtrl* spin = nullptr;
        /// The text the user typed last, or the settings hold, that is no number in the range (no whole
        /// number for a check box); empty when the last one was.
        wxString refused;
        /// Beside the field: the refused text, which the field itself cannot show (it shows the nearest end
        /// of its range, or the number the text begins with, in its place). Hidden while the field holds
        /// what it shows.
        wxStaticText* mark = nullptr;
    };
    /// What is wrong with `text` in the field ("70000 is not from 1 to 65535"); empty when nothing is.
    static wxString refusal(const RangedField& field, const wxString& text);
    /// Shows or hides the field's mark as its refused text stands.
    static void markRefused(const RangedField& field);
    /// Wraps a shown mark whose one line runs past its page's right to the room the page has.
    static void fitMark(wxStaticText* mark, wxWindow* holder);
    /// Puts the field's mark right of it in the grid.
    void placeMark(Grid& grid, wxWindow* control, wxStaticText* mark, bool expand);
    /// Marks a check box or a slider whose stored text it cannot show until the user sets it (`event`).
    void markUntilSet(Grid& grid, wxWindow* control, RangedField field,
                      const wxEventTypeTag<wxCommandEvent>& event);
    std::map<wxWindow*, RangedField> m_ranged;

    PreferencesDescription m_description;
    std::vector<GUIItemDesc> m_items;
    std::vector<QuorConfigPanelBase*> m_customPanels;
    Int2StringHash m_linkTargets;
    wxVariantHash m_openAt;
    wxString m_currentPanel;
    /// Given to the list book without handing it over: the book is told to drop it before it goes.
    std::unique_ptr<wxImageList> m_images;
    wxListbook* m_listBook = nullptr;
    bcLabel* m_heading = nullptr;

    // A field the user did not change never changes the kept proxy password: shown empty while the keyring
    // is asked for it, then filled when it answers, it is handed to the store only once the user changed it.
    wxTextCtrl* m_secretField = nullptr;
    wxStaticText* m_secretWhere = nullptr;
    /// What the window put in the field.
    wxString m_secretShown;
    /// The user's text went to the store (Apply): from then on the field is the user's.
    bool m_secretHanded = false;
    /// Watches for the keyring's answer while it is asked.
    wxTimer m_secretWait;

    wxDECLARE_EVENT_TABLE();
};
