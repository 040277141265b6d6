// The preferences dialog built from a real "preferences.xml" over a scoped preference store and a real
// "qdsettings.ini" in a temp folder: where each element lands, what Apply, OK and Cancel write, where the
// dialog opens, and the description files it refuses.
#include "firstwindows/KeyringNotice.h"
#include "firstwindows/QDPreferencesDialog.h"

#include "canvas/bcLabel.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/ui/Helper.h"
#include "config/DialogFactory.h"
#include "config/KeyringSecretProtector.h"
#include "config/QDPreferences.h"
#include "controls/wxRadioBoxEx.h"
#include "firstwindows/QuorConfigPanelBase.h"
#include "hotkeys/wxTextCtrlHotKey.h"
#include "tests/firstwindows/FirstWindowsTestSupport.h"
#include "tests/support/CutControls.h"
#include "tests/support/EnvScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PrivateKeyring.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolkitWindows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/html/htmlwin.h>
#include <wx/listbook.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace firstwintest;

namespace {

std::string fixture()
{
    std::ifstream in(QUOR_TEST_DATA_DIR "/preferences.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CountingPanel : public QuorConfigPanelBase
{
public:
    CountingPanel(wxWindow* parent, int* saves) : QuorConfigPanelBase(parent, wxID_ANY), m_saves(saves)
    {
        SetSize(120, 40);
    }
    bool Save() override
    {
        ++*m_saves;
        return true;
    }
    void Stop() override {}
    int* m_saves;
};

class PanelFactory : public DialogFactoryBase
{
public:
    PanelFactory() : DialogFactoryBase(nullptr) {}
    QuorConfigPanelBase* CreateDialog(wxWindow* parent, wxVariantHash& params) override
    {
        targets.push_back(params["type"].GetString());
        return new CountingPanel(parent, &saves);
    }
    std::vector<wxString> targets;
    int saves = 0;
};

/// A device's panel as the program's are: labelled lists in a framed box, whose controls take their full
/// size only once the window shows.
class FramedPanel : public QuorConfigPanelBase
{
public:
    explicit FramedPanel(wxWindow* parent) : QuorConfigPanelBase(parent, wxID_ANY)
    {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Settings");
        auto* rows = new wxFlexGridSizer(2, 4, 4);
        for (const char* label : {"Enabled:", "Port:", "Baud rate:", "Time-out:", "Retries:", "Mode:"})
        {
            rows->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
            const wxString choices[] = {"a choice of some length", "another"};
            rows->Add(new wxComboBox(box->GetStaticBox(), wxID_ANY, choices[0], wxDefaultPosition,
                                     wxDefaultSize, 2, choices, wxCB_READONLY),
                      1, wxEXPAND);
        }
        box->Add(rows, 1, wxEXPAND | wxALL, 5);
        box->Add(new wxButton(box->GetStaticBox(), wxID_ANY, "Detect"), 0, wxALL, 5);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(box, 1, wxEXPAND | wxALL, 5);
        SetSizerAndFit(sizer);
    }
    bool Save() override { return true; }
    void Stop() override {}
};

class FramedPanelFactory : public DialogFactoryBase
{
public:
    FramedPanelFactory() : DialogFactoryBase(nullptr) {}
    QuorConfigPanelBase* CreateDialog(wxWindow* parent, wxVariantHash&) override
    {
        return new FramedPanel(parent);
    }
};

struct Prefs
{
    explicit Prefs(const std::string& description = fixture())
        : store(std::make_unique<FileSecretProtector>(tmp.file("xdg")))
    {
        wxFileName::Mkdir(tmp.file("config"));
        wxFileName::Mkdir(tmp.file("icons"));
        DirHelper::SetPath(DH_CONFIG, tmp.file("config"));
        DirHelper::SetPath(DH_ICONS, tmp.file("icons"));
        tmp.write("config/preferences.xml", description);
        factories.SetFactory("Communications", &factory, true);
    }
    ~Prefs()
    {
        if (dialog)
            dialog->Destroy();
    }
    QDPreferencesDialog* build(const wxString& panel = wxEmptyString, const wxString& page = wxEmptyString)
    {
        dialog = new QDPreferencesDialog(nullptr);
        dialog->m_factoryManager = &factories;
        wxVariantHash at;
        if (!panel.empty())
            at["panel"] = panel;
        if (!page.empty())
            at["page"] = page;
        built = dialog->Build(at);
        return dialog;
    }
    /// Row and column of the control bound to `key` inside its grid.
    wxGBPosition cell(const wxString& key) const
    {
        wxWindow* window = dialog->FindItem(key);
        if (!window)
            return wxGBPosition(-1, -1);
        return gridOf(window)->GetItemPosition(window);
    }
    static wxGridBagSizer* gridOf(wxWindow* window)
    {
        // The grid holding the window is the one whose items include it.
        for (wxSizer* sizer = window->GetContainingSizer(); sizer;)
        {
            if (auto* grid = dynamic_cast<wxGridBagSizer*>(sizer))
                return grid;
            break;
        }
        return nullptr;
    }
    std::string ini() const { return TempDir::read(tmp.file("config/qdsettings.ini")); }
    void press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dialog->FindWindow(id));
        dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
    }

    TempDir tmp;
    DirHelper::Scope dirs;
    QDPreferences::Scope store;
    DialogFactoryManager factories;
    PanelFactory factory;
    /// What the dialog tells beside the proxy password of where it is kept, its wrapping undone; empty
    /// when the dialog shows no such line.
    wxString secretKeptWhere() const
    {
        wxWindow* where = wxWindow::FindWindowByName("secretKeptWhere", dialog);
        if (!where)
            return wxString();
        // Wrapped at its spaces to fit beside the field.
        wxString told = where->GetLabel();
        told.Replace("\n", " ");
        return told;
    }
    QDPreferencesDialog* dialog = nullptr;
    bool built = false;
};

/// A main window with a status bar, where the program tells what the keyring answered.
struct MainWindow
{
    MainWindow() : frame(new wxFrame(nullptr, wxID_ANY, "main")) { frame->CreateStatusBar(); }
    ~MainWindow() { frame->Destroy(); }
    wxFrame* frame;
};

} // namespace

TEST(PreferencesDialog, EveryElementKindLandsInItsCellAsItsControl)
{
    Prefs p;
    p.build();
    ASSERT_TRUE(p.built);
    struct Case
    {
        const char* key;
        int row, col;
        wxClassInfo* kind;
    };
    const Case cases[] = {
        {"/general/maxbackuped", 0, 1, wxCLASSINFO(wxTextCtrl)},
        // The label-only setting leaves its row open: the next setting's check box joins it.
        {"/general/fullscreen", 1, 1, wxCLASSINFO(wxCheckBox)},
        // Radio boxes with a column of 0 or more share a row and do not end it...
        {"/general/units", 2, 1, wxCLASSINFO(wxRadioBoxEx)},
        {"/general/side", 2, 0, wxCLASSINFO(wxRadioBoxEx)},
        // ...so the next control, meeting a taken cell, goes to the next free row.
        {"/general/language", 3, 0, wxCLASSINFO(wxComboBox)},
        {"/general/novalue", 4, 0, wxCLASSINFO(wxComboBox)},
        {"/general/volume", 5, 0, wxCLASSINFO(wxSlider)},
        {"/general/level", 6, 0, wxCLASSINFO(wxSpinCtrl)},
        {"/general/shortcut", 7, 0, wxCLASSINFO(wxTextCtrlHotKey)},
        {"/web/proxy_pass", 0, 1, wxCLASSINFO(wxTextCtrl)},
        {"/web/file", 1, 0, wxCLASSINFO(wxFilePickerCtrl)},
        {"/web/folder", 2, 1, wxCLASSINFO(wxDirPickerCtrl)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        wxWindow* window = p.dialog->FindItem(c.key);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->IsKindOf(c.kind));
        EXPECT_EQ(p.cell(c.key), wxGBPosition(c.row, c.col));
    }
    // Groups: "col" 0 ends its row, so the group with "col" 1 after it starts the next one.
    wxWindow* a = p.dialog->FindItem("/general/a");
    wxWindow* b = p.dialog->FindItem("/general/b");
    ASSERT_TRUE(a && b);
    const wxPoint aAt = a->GetParent()->GetPosition();
    const wxPoint bAt = b->GetParent()->GetPosition();
    EXPECT_LT(aAt.y, bAt.y);
    // Hidden characters for the password, numbers only for "int".
    EXPECT_TRUE(p.dialog->FindItem("/web/proxy_pass")->HasFlag(wxTE_PASSWORD));
    EXPECT_NE(p.dialog->FindItem("/general/maxbackuped")->GetValidator(), nullptr);
    // The link is recorded, not bound; the custom panel was made for its target.
    ASSERT_EQ(p.dialog->GetLinkTargets().size(), 1u);
    EXPECT_EQ(p.dialog->GetLinkTargets().begin()->second, "ECUDialog");
    EXPECT_EQ(p.factory.targets, std::vector<wxString>{"ECUCommunicationDialog"});
    EXPECT_EQ(p.dialog->GetItems().size(), 15u);
    // Apply button shown as asked, and the two others.
    EXPECT_NE(p.dialog->FindWindow(QDPreferencesDialog::ID_APPLY), nullptr);
    EXPECT_NE(p.dialog->FindWindow(QDPreferencesDialog::ID_OK), nullptr);
    EXPECT_NE(p.dialog->FindWindow(QDPreferencesDialog::ID_CANCEL), nullptr);
}

TEST(PreferencesDialog, ControlsShowStoredValuesElseTheirDefaults)
{
    Prefs p;
    QDPreferences::SetValue("/general/fullscreen", "2");
    QDPreferences::SetValue("/general/units", "i");
    QDPreferences::SetValue("/general/language", "de");
    QDPreferences::SetValue("/general/volume", "9");
    p.build();
    ASSERT_TRUE(p.built);
    EXPECT_TRUE(static_cast<wxCheckBox*>(p.dialog->FindItem("/general/fullscreen"))->GetValue());
    EXPECT_EQ(static_cast<wxRadioBoxEx*>(p.dialog->FindItem("/general/units"))->GetSelection(), 1);
    EXPECT_EQ(static_cast<wxRadioBoxEx*>(p.dialog->FindItem("/general/side"))->GetSelection(), 1);
    EXPECT_EQ(static_cast<wxComboBox*>(p.dialog->FindItem("/general/language"))->GetValue(), "Deutsch");
    EXPECT_EQ(static_cast<wxSlider*>(p.dialog->FindItem("/general/volume"))->GetValue(), 9);
    EXPECT_EQ(static_cast<wxSpinCtrl*>(p.dialog->FindItem("/general/level"))->GetValue(), 3);
    EXPECT_EQ(static_cast<wxTextCtrl*>(p.dialog->FindItem("/general/maxbackuped"))->GetValue(), "7");
    EXPECT_EQ(static_cast<wxTextCtrl*>(p.dialog->FindItem("/general/shortcut"))->GetValue(), "Ctrl+A");
}

TEST(PreferencesDialog, ApplyWritesEveryControlToTheStoreButNotTheFile)
{
    Prefs p;
    QDPreferences::SetValue("/general/fullscreen", "2");
    QDPreferences::SetValue("/general/novalue", "kept");
    p.build();
    ASSERT_TRUE(p.built);
    static_cast<wxTextCtrl*>(p.dialog->FindItem("/general/maxbackuped"))->ChangeValue("12");
    static_cast<wxComboBox*>(p.dialog->FindItem("/general/novalue"))->SetSelection(1);
    static_cast<wxSlider*>(p.dialog->FindItem("/general/volume"))->SetValue(2);
    static_cast<wxRadioBoxEx*>(p.dialog->FindItem("/general/units"))->SetSelection(1);
    p.press(QDPreferencesDialog::ID_APPLY);

    const std::pair<const char*, const char*> stored[] = {
        {"/general/maxbackuped", "12"},
        {"/general/fullscreen", "1"},
        {"/general/units", "i"},
        {"/general/side", "r"},
        {"/general/language", "en"},
        {"/general/volume", "2"},
        {"/general/level", "3"},
        {"/general/shortcut", "Ctrl+A"},
        // Options without a value are never written: the key keeps what it held.
        {"/general/novalue", "kept"},
        {"/comm/gps", "1"},
        {"/general/a", "0"},
    };
    for (const auto& s : stored)
        EXPECT_EQ(QDPreferences::GetValue(s.first), s.second) << s.first;
    EXPECT_EQ(p.factory.saves, 1);
    EXPECT_FALSE(wxFileName::FileExists(p.tmp.file("config/qdsettings.ini")));
}

TEST(PreferencesDialog, OkWritesTheFileWithTheProxyPasswordProtectedAndCloses)
{
    Prefs p;
    p.build();
    ASSERT_TRUE(p.built);
    static_cast<wxTextCtrl*>(p.dialog->FindItem("/web/proxy_pass"))->ChangeValue("s3cret-Pass");
    static_cast<wxTextCtrl*>(p.dialog->FindItem("/general/maxbackuped"))->ChangeValue("5");
    p.dialog->CallAfter([&] { p.press(QDPreferencesDialog::ID_OK); });
    EXPECT_EQ(p.dialog->ShowModal(), wxID_OK);
    const std::string ini = p.ini();
    EXPECT_NE(ini.find("maxbackuped=5"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("s3cret-Pass"), std::string::npos) << ini;
    EXPECT_NE(ini.find(QDPreferences::PROTECTED_MARKER), std::string::npos) << ini;
    EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "s3cret-Pass");
    EXPECT_EQ(p.factory.saves, 1);
}

// A proxy password saved is told in the message log and the status bar with the store that keeps it: the
// desktop's keyring, or, on a desktop with no keyring at all, the owner-only file by its path. It was told
// as kept in the desktop's keyring while the file held it.
TEST(PreferencesDialog, TheSavedPasswordIsToldWhereItIsKept)
{
    struct Case
    {
        const char* name;
        bool keyring; ///< a Secret Service on the session bus
    };
    for (const Case& c : {Case{"no Secret Service", false}, Case{"the desktop's keyring", true}})
    {
        SCOPED_TRACE(c.name);
        // The case without a service has run by then.
        if (c.keyring && !PrivateKeyring::keyringInstalled())
            GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
        EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS");
        EnvScope noRuntime("XDG_RUNTIME_DIR");
        if (c.keyring)
        {
            PrivateKeyring& keyring = PrivateKeyring::shared();
            ASSERT_TRUE(keyring.ok()) << keyring.failure();
            sessionBus.set(wxString::FromUTF8(keyring.address()));
        }
        MainWindow main;
        Prefs p;
        QDPreferences::Scope store(std::make_unique<DesktopSecretProtector>(
            std::make_unique<KeyringSecretProtector>(),
            std::make_unique<FileSecretProtector>(p.tmp.file("xdg"))));
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scoped(presenter);
        KeyringNotice notice(main.frame);
        QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString("s3cret-Pass"));
        ASSERT_TRUE(QDPreferences::Save());
        auto status = [&] { return main.frame->GetStatusBar()->GetStatusText(0); };
        const wxString kept = c.keyring ? KeyringNotice::KEPT : KeyringNotice::KEPT_IN_FILE;
        EXPECT_TRUE(
            runEventLoopUntil([&] { return status() == kept && !QDPreferences::KeyringAsked(); }, 60000))
            << status();
        const wxString told = c.keyring ? wxString("0|The proxy password is kept in the desktop's keyring.")
                                        : "0|The proxy password is kept in " + p.tmp.file("xdg") +
                                              "/secrets, readable only by you.";
        EXPECT_NE(std::find(presenter.lines.begin(), presenter.lines.end(), told), presenter.lines.end())
            << testing::PrintToString(presenter.lines);
        EXPECT_EQ(wxFileName::FileExists(p.tmp.file("xdg/secrets")), !c.keyring);
        EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
    }
}

TEST(PreferencesDialog, TellsBesideTheProxyPasswordWhereItIsKept)
{
    struct Case
    {
        const char* name;
        bool keyring; ///< a Secret Service on the session bus
    };
    for (const Case& c : {Case{"no Secret Service", false}, Case{"the desktop's keyring", true}})
    {
        SCOPED_TRACE(c.name);
        // The case without a service has run by then.
        if (c.keyring && !PrivateKeyring::keyringInstalled())
            GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
        EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS");
        EnvScope noRuntime("XDG_RUNTIME_DIR");
        if (c.keyring)
        {
            PrivateKeyring& keyring = PrivateKeyring::shared();
            ASSERT_TRUE(keyring.ok()) << keyring.failure();
            sessionBus.set(wxString::FromUTF8(keyring.address()));
        }
        Prefs p;
        QDPreferences::Scope store(std::make_unique<DesktopSecretProtector>(
            std::make_unique<KeyringSecretProtector>(),
            std::make_unique<FileSecretProtector>(p.tmp.file("xdg"))));
        p.build("Network");
        ASSERT_TRUE(p.built);
        wxWindow* where = wxWindow::FindWindowByName("secretKeptWhere", p.dialog);
        ASSERT_NE(where, nullptr);
        EXPECT_EQ(p.secretKeptWhere(),
                  c.keyring ? wxString("kept in the desktop's keyring")
                            : "kept in " + p.tmp.file("xdg") + "/secrets, readable only by you");
        // Beside the field, on its row.
        wxWindow* field = p.dialog->FindItem("/web/proxy_pass");
        ASSERT_NE(field, nullptr);
        const wxGBPosition at = p.cell("/web/proxy_pass");
        EXPECT_EQ(Prefs::gridOf(field)->GetItemPosition(where), wxGBPosition(at.GetRow(), at.GetCol() + 1));
        EXPECT_TRUE(where->IsShown());
    }
}

TEST(PreferencesDialog, CancelWritesNothing)
{
    Prefs p;
    QDPreferences::SetValue("/general/maxbackuped", "3");
    ASSERT_TRUE(QDPreferences::Save());
    const std::string before = p.ini();
    p.build();
    ASSERT_TRUE(p.built);
    static_cast<wxTextCtrl*>(p.dialog->FindItem("/general/maxbackuped"))->ChangeValue("99");
    static_cast<wxTextCtrl*>(p.dialog->FindItem("/web/proxy_pass"))->ChangeValue("typed");
    p.dialog->CallAfter([&] { p.press(QDPreferencesDialog::ID_CANCEL); });
    EXPECT_EQ(p.dialog->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(QDPreferences::GetValue("/general/maxbackuped"), "3");
    EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "");
    EXPECT_EQ(p.ini(), before);
    EXPECT_EQ(p.factory.saves, 0);
}

TEST(PreferencesDialog, OpensAtTheNamedPanelAndPage)
{
    struct Case
    {
        const char* panel;
        const char* page;
        int selected;
        const char* heading;
        int tab;
    };
    const Case cases[] = {
        {"", "", 0, "General", 0},
        {"No such panel", "", 0, "General", 0},
        {"Communication settings", "GPS Communication", 2, "Communication settings", 1},
        {"Communication settings", "ECU Communication", 2, "Communication settings", 0},
        {"Network", "", 1, "Network", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.panel) + "/" + c.page);
        Prefs p;
        p.build(c.panel, c.page);
        ASSERT_TRUE(p.built);
        EXPECT_EQ(p.dialog->GetListBook()->GetSelection(), c.selected);
        EXPECT_EQ(p.dialog->GetHeading()->GetLabel(), c.heading);
        wxWindow* gps = p.dialog->FindItem("/comm/gps");
        auto* notebook = wxDynamicCast(gps->GetParent()->GetParent(), wxNotebook);
        ASSERT_NE(notebook, nullptr);
        EXPECT_EQ(notebook->GetSelection(), c.tab);
        // The selected panel shows its colour icon, the others their grey one.
        for (size_t n = 0; n < p.dialog->GetListBook()->GetPageCount(); ++n)
            EXPECT_EQ(p.dialog->GetListBook()->GetPageImage(n),
                      static_cast<int>(2 * n) + (static_cast<int>(n) == c.selected ? 1 : 0));
    }
}

TEST(PreferencesDialog, ADescriptionThatCannotBeUsedIsReportedAndNothingIsBuilt)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"not well-formed",
         "<?xml version=\"1.0\"?>\n<quordeskpreferences>\n<panel name=\"a\">\n</quordeskpreferences>\n",
         "Cannot parse preferences.xml!", "line 4"},
        {"another root", "<?xml version=\"1.0\"?>\n\n<preferences/>\n", "Cannot parse preferences.xml!",
         "line 3"},
        {"empty file", "", "Cannot parse preferences.xml!", ""},
        {"no panels", "<quordeskpreferences><setting/></quordeskpreferences>", "No panels defined!", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prefs p(c.text);
        QDPreferences::SetValue("/general/maxbackuped", "4");
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scoped(presenter);
        p.build();
        EXPECT_FALSE(p.built);
        ASSERT_EQ(presenter.errors.size(), 1u);
        EXPECT_TRUE(presenter.errors[0].StartsWith(wxString("Error|") + c.message)) << presenter.errors[0];
        EXPECT_TRUE(presenter.errors[0].Contains("preferences.xml")) << presenter.errors[0];
        EXPECT_TRUE(presenter.errors[0].Contains(c.line)) << presenter.errors[0];
        EXPECT_TRUE(p.dialog->GetChildren().empty());
        EXPECT_EQ(p.dialog->FindWindow(QDPreferencesDialog::ID_OK), nullptr);
        EXPECT_EQ(QDPreferences::GetValue("/general/maxbackuped"), "4");
        EXPECT_FALSE(wxFileName::FileExists(p.tmp.file("config/qdsettings.ini")));
    }
    // The opener does not show a dialog it could not build.
    Prefs p("<broken");
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    EXPECT_EQ(QDPreferencesDialog::Open(nullptr, nullptr, "", ""), wxID_NONE);
    EXPECT_EQ(presenter.errors.size(), 1u);
}

TEST(PreferencesDialog, OddButWellFormedDescriptionsStillBuild)
{
    // Missing attributes take their defaults, unknown elements become spacers or are ignored, and a
    // thousand settings are a thousand rows.
    std::string many =
        "<quordeskpreferences><panel><unknown/><setting><input/><radio/><choice/><slider/>"
        "<link/><img/><customconfigpanel/><text/></setting><group><setting><checkbox/></setting>"
        "</group><tab><page/></tab></panel><panel name=\"big\" title=\"Big\">";
    for (int i = 0; i < 1000; ++i)
        many += "<setting><input name=\"k" + std::to_string(i) + "\" default=\"" + std::to_string(i) +
                "\"/></setting>";
    many += "</panel></quordeskpreferences>";
    Prefs p(many);
    p.build("Big");
    ASSERT_TRUE(p.built);
    EXPECT_EQ(p.dialog->GetListBook()->GetSelection(), 1);
    EXPECT_EQ(p.cell("/big/k999"), wxGBPosition(999, 0));
    EXPECT_EQ(p.dialog->GetItems().size(), 1005u);
}

TEST(PreferencesDialog, OpenDialogRequestsOpenTheDialogOverTheMainWindow)
{
    Prefs p;
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    QDPreferencesDialog::InstallOpener(main, &p.factories);
    bool shown = false;
    wxString heading;
    // The dialog runs its own loop; the first idle of that loop finds it and closes it.
    auto closer = [&](wxIdleEvent& e) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<QDPreferencesDialog*>(top); d && d->IsModal() && !shown)
            {
                shown = true;
                heading = d->GetHeading()->GetLabel();
                wxCommandEvent click(wxEVT_BUTTON, QDPreferencesDialog::ID_CANCEL);
                d->GetEventHandler()->ProcessEvent(click);
            }
        e.Skip();
    };
    wxTheApp->Bind(wxEVT_IDLE, closer);
    QDPreferences::OpenDialog("Network", "");
    EXPECT_TRUE(runEventLoopUntil([&] { return shown; }, 20000));
    wxTheApp->Unbind(wxEVT_IDLE, closer);
    EXPECT_EQ(heading, "Network");
    QDPreferencesDialog::InstallOpener(nullptr, nullptr);
    main->Destroy();
}

namespace {
/// Ends the modal dialog as it goes out of scope, so that a check failing in the dialog's loop still
/// returns from ShowModal().
struct EndsTheDialog
{
    wxDialog* dialog;
    ~EndsTheDialog()
    {
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    }
};

/// Gives `field` the keyboard, types `typed` into it afresh (null: leaves it as it is), then gives the
/// keyboard to `other` and waits until the field shows `shown`.
void typeThenLeave(wxSpinCtrl* field, wxWindow* other, const char* typed, const char* shown)
{
    field->SetFocus();
    ASSERT_TRUE(runEventLoopUntil([&] { return field->HasFocus(); }, 20000));
    if (typed)
    {
        field->SetValue(wxString());
        wxUIActionSimulator().Text(typed);
        ASSERT_TRUE(runEventLoopUntil([&] { return field->GetTextValue() == typed; }, 20000));
    }
    other->SetFocus();
    ASSERT_TRUE(runEventLoopUntil([&] { return field->GetTextValue() == shown; }, 20000));
}
} // namespace

// A port beyond its field's range, as the settings give it or as the user types it: the field shows the
// nearest end (once it lets go of the focus), and OK and Apply refuse the number by the setting's name,
// save nothing and keep the window open; a port in the range is saved.
TEST(PreferencesDialog, PointerANumberTypedBeyondItsRangeIsRefusedByItsNameAndNothingIsSaved)
{
    Prefs p(TempDir::read(QUOR_SOURCE_DIR "/resources/config/preferences.xml"));
    QDPreferences::SetValue("/web/multicast_port", wxString("70000"));
    p.build("Network");
    ASSERT_TRUE(p.built);
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    auto* port = dynamic_cast<wxSpinCtrl*>(p.dialog->FindItem("/web/multicast_port"));
    auto* host = p.dialog->FindItem("/web/multicast_host");
    ASSERT_TRUE(port && host);
    struct Row
    {
        const char* typed; ///< null: the field as it opened
        int button;
        const char* shown; ///< what the field shows once it has let go of the focus
        bool refused;
    };
    const Row rows[] = {
        {nullptr, QDPreferencesDialog::ID_OK, "65535", true},
        {"70000", QDPreferencesDialog::ID_OK, "65535", true},
        {"65536", QDPreferencesDialog::ID_APPLY, "65535", true},
        {"0", QDPreferencesDialog::ID_OK, "1", true},
        {"45455", QDPreferencesDialog::ID_OK, "45455", false},
    };
    int result = wxID_NONE;
    p.dialog->CallAfter([&] {
        // A failed assertion returns from here: the dialog is ended all the same, so the test reports it.
        EndsTheDialog ends{p.dialog};
        for (const Row& row : rows)
        {
            const wxString typed = row.typed ? row.typed : "70000";
            SCOPED_TRACE(typed);
            presenter.errors.clear();
            // The click on a button takes the focus first.
            ASSERT_NO_FATAL_FAILURE(typeThenLeave(port, host, row.typed, row.shown));
            p.press(row.button);
            if (!row.refused)
                return;
            ASSERT_EQ(presenter.errors.size(), 1u);
            EXPECT_EQ(presenter.errors[0], "Preferences|Relay port: " + typed +
                                               " is not from 1 to 65535.\n\nNothing has been saved.");
            EXPECT_TRUE(p.dialog->IsShown());
            EXPECT_EQ(QDPreferences::GetValue("/web/multicast_port"), "70000");
            EXPECT_FALSE(wxFileName::FileExists(p.tmp.file("config/qdsettings.ini")));
        }
    });
    result = p.dialog->ShowModal();
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(presenter.errors.empty());
    EXPECT_NE(p.ini().find("multicast_port=45455"), std::string::npos) << p.ini();
}

/// The mark beside a ranged field: the number the field cannot show; empty while it is hidden.
wxString markBeside(wxWindow* field)
{
    for (wxWindow* sibling : field->GetParent()->GetChildren())
        if (sibling->GetName() == "refusedNumber")
        {
            // The mark of this field is the one laid out beside it.
            const wxRect at = field->GetRect();
            const wxRect mark = sibling->GetRect();
            if (sibling->IsShown() &&
                std::abs((mark.y + mark.height / 2) - (at.y + at.height / 2)) < at.height &&
                mark.x >= at.GetRight())
            {
                // Its words, on however many lines the room beside the field gave them.
                wxString words = static_cast<wxStaticText*>(sibling)->GetLabel();
                words.Replace("\n", " ");
                return words;
            }
        }
    return wxString();
}

// A number the settings file gives beyond its field's range cannot stand in the field, which shows the
// nearest end of its range: a mark beside it names the number the settings hold, in the words OK's box
// gives, so that what the box names is what the user sees; a number in range shows no mark.
TEST(PreferencesDialog, AStoredNumberBeyondItsRangeIsMarkedBesideItsField)
{
    struct Row
    {
        const char* panel;
        const char* key;
        const char* stored;
        const char* shown;
        const char* mark;
    } rows[] = {
        {"Network", "/web/multicast_port", "70000", "65535", "70000 is not from 1 to 65535"},
        {"General", "/general/maxbackuped", "5000", "1000", "5000 is not from 1 to 1000"},
        {"General", "/general/maxbackuped", "0", "1", "0 is not from 1 to 1000"},
        {"Network", "/web/multicast_port", "45454", "45454", ""},
        // A text that is no whole number: the field shows the number it begins with, which no reader of
        // the settings takes.
        {"Network", "/web/proxy_port", "8080x", "8080", "8080x is not a whole number from 0 to 65535"},
        {"Network", "/web/multicast_port", "45454 relay", "45454",
         "45454 relay is not a whole number from 1 to 65535"},
        {"General", "/general/maxbackuped", "12 backups", "12",
         "12 backups is not a whole number from 1 to 1000"},
        {"General", "/general/maxbackuped", " 12 ", "12", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.key) + "=" + row.stored);
        Prefs p(TempDir::read(QUOR_SOURCE_DIR "/resources/config/preferences.xml"));
        QDPreferences::SetValue(row.key, wxString(row.stored));
        p.build(row.panel);
        ASSERT_TRUE(p.built);
        auto* field = dynamic_cast<wxSpinCtrl*>(p.dialog->FindItem(row.key));
        ASSERT_NE(field, nullptr);
        p.dialog->Show();
        ASSERT_TRUE(runEventLoopUntil([&] { return field->IsShownOnScreen(); }, 20000));
        p.dialog->Layout();
        EXPECT_EQ(field->GetTextValue(), row.shown);
        EXPECT_EQ(markBeside(field), row.mark);
        p.dialog->Hide();
    }
}

// A number setting whose stored text is no whole number ("proxy_port=8080x", a check box's "1x"): the field
// shows what it can and the mark beside it names the text; OK refuses it by the setting's name and saves
// nothing, until the user set the field. OK rewrote "8080x" as "8080" without a word, and a check box's
// "1x" as "1" where the program itself read the default.
TEST(PreferencesDialog, PointerAStoredNumberThatIsNoWholeNumberIsMarkedAndRefusedUntilSet)
{
    struct Row
    {
        const char* panel;
        const char* key;
        const char* stored;
        const char* refused; ///< OK's words after the field's label
        const char* label;
        const char* other; ///< a field of the same page the keyboard goes to
    } rows[] = {
        {"Network", "/web/proxy_port", "8080x", "8080x is not a whole number from 0 to 65535", "Proxy port",
         "/web/proxy_host"},
        {"Network", "/web/multicast_port", "0x1F90", "0x1F90 is not a whole number from 1 to 65535",
         "Relay port", "/web/multicast_host"},
        {"General", "/general/maxbackuped", "12abc", "12abc is not a whole number from 1 to 1000",
         "Backups kept", "/general/backuponburn"},
        {"General", "/general/exitquestion", "1x", "1x is not a whole number", "Ask before exiting QuorDesk",
         "/general/backuponburn"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.key) + "=" + row.stored);
        Prefs p(TempDir::read(QUOR_SOURCE_DIR "/resources/config/preferences.xml"));
        QDPreferences::SetValue(row.key, wxString(row.stored));
        p.build(row.panel);
        ASSERT_TRUE(p.built);
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scoped(presenter);
        wxWindow* field = p.dialog->FindItem(row.key);
        ASSERT_NE(field, nullptr);
        p.dialog->CallAfter([&] {
            EndsTheDialog ends{p.dialog};
            ASSERT_TRUE(runEventLoopUntil([&] { return field->IsShownOnScreen(); }, 20000));
            p.dialog->Layout();
            EXPECT_EQ(markBeside(field), row.refused);
            p.press(QDPreferencesDialog::ID_OK);
            ASSERT_EQ(presenter.errors.size(), 1u);
            EXPECT_EQ(presenter.errors[0], wxString("Preferences|") + row.label + ": " + row.refused +
                                               ".\n\nNothing has been saved.");
            EXPECT_TRUE(p.dialog->IsShown());
            EXPECT_EQ(QDPreferences::GetValue(row.key), row.stored);
            EXPECT_FALSE(wxFileName::FileExists(p.tmp.file("config/qdsettings.ini")));
            // Set by the user, the field is taken.
            if (auto* box = dynamic_cast<wxCheckBox*>(field))
            {
                box->SetValue(true);
                wxCommandEvent clicked(wxEVT_CHECKBOX, box->GetId());
                clicked.SetEventObject(box);
                clicked.SetInt(1);
                box->GetEventHandler()->ProcessEvent(clicked);
            }
            else
                ASSERT_NO_FATAL_FAILURE(typeThenLeave(static_cast<wxSpinCtrl*>(field),
                                                      p.dialog->FindItem(row.other), "12", "12"));
            EXPECT_TRUE(runEventLoopUntil([&] { return markBeside(field).empty(); }, 5000))
                << "the mark says \"" << markBeside(field) << "\"";
            presenter.errors.clear();
            p.press(QDPreferencesDialog::ID_OK);
        });
        EXPECT_EQ(p.dialog->ShowModal(), wxID_OK);
        EXPECT_TRUE(presenter.errors.empty());
        const std::string key = wxString(row.key).AfterLast('/').ToStdString();
        EXPECT_NE(p.ini().find(key + "=" + (dynamic_cast<wxCheckBox*>(field) ? "1" : "12")),
                  std::string::npos)
            << p.ini();
    }
}

// A slider cannot show a stored text that is no whole number or lies beyond its ends: the mark beside it
// names the text and OK refuses it, until the user moves the slider. OK saved the position the text began
// with ("7 steps" as 7) or the nearest end, without a word.
TEST(PreferencesDialog, AStoredSliderTextItCannotShowIsMarkedAndRefusedUntilMoved)
{
    const struct
    {
        const char* stored;
        const char* refused;
    } rows[] = {
        {"7 steps", "7 steps is not a whole number from 0 to 10"},
        {"12", "12 is not from 0 to 10"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.stored);
        Prefs p(fixture());
        QDPreferences::SetValue("/general/volume", wxString(row.stored));
        p.build("general");
        ASSERT_TRUE(p.built);
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scoped(presenter);
        auto* slider = dynamic_cast<wxSlider*>(p.dialog->FindItem("/general/volume"));
        ASSERT_NE(slider, nullptr);
        p.dialog->CallAfter([&] {
            EndsTheDialog ends{p.dialog};
            ASSERT_TRUE(runEventLoopUntil([&] { return slider->IsShownOnScreen(); }, 20000));
            p.dialog->Layout();
            EXPECT_EQ(markBeside(slider), row.refused);
            p.press(QDPreferencesDialog::ID_OK);
            ASSERT_EQ(presenter.errors.size(), 1u);
            EXPECT_EQ(presenter.errors[0],
                      wxString("Preferences|volume: ") + row.refused + ".\n\nNothing has been saved.");
            EXPECT_EQ(QDPreferences::GetValue("/general/volume"), row.stored);
            slider->SetValue(3);
            wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
            moved.SetEventObject(slider);
            moved.SetInt(3);
            slider->GetEventHandler()->ProcessEvent(moved);
            EXPECT_TRUE(runEventLoopUntil([&] { return markBeside(slider).empty(); }, 5000));
            presenter.errors.clear();
            p.press(QDPreferencesDialog::ID_OK);
        });
        EXPECT_EQ(p.dialog->ShowModal(), wxID_OK);
        EXPECT_TRUE(presenter.errors.empty());
        EXPECT_NE(p.ini().find("volume=3"), std::string::npos) << p.ini();
    }
}

/// The mark beside `field` (shown or not).
wxStaticText* markOf(wxWindow* field)
{
    for (wxWindow* sibling : field->GetParent()->GetChildren())
        if (sibling->GetName() == "refusedNumber")
        {
            const wxRect at = field->GetRect();
            const wxRect mark = sibling->GetRect();
            if (std::abs((mark.y + mark.height / 2) - (at.y + at.height / 2)) < at.height &&
                mark.x >= at.GetRight())
                return static_cast<wxStaticText*>(sibling);
        }
    return nullptr;
}

/// Whether the mark beside `field` shows `words` whole inside the page that holds it ("" if so, else what is
/// cut): each line of its text fits the mark, and the mark lies inside the page's shown area.
std::string markCut(wxWindow* field, const wxString& words)
{
    wxStaticText* mark = markOf(field);
    if (!mark || !mark->IsShown())
        return "no mark is shown";
    wxString said = mark->GetLabel();
    said.Replace("\n", " ");
    if (said != words)
        return "the mark says " + said.utf8_string();
    wxWindow* page = field->GetParent();
    while (page && !wxDynamicCast(page, wxScrolledWindow))
        page = page->GetParent();
    if (!page)
        return "no page";
    int widest = 0, height = 0;
    for (const wxString& line : wxSplit(mark->GetLabel(), '\n'))
    {
        const wxSize extent = mark->GetTextExtent(line);
        widest = std::max(widest, extent.x);
        height += extent.y;
    }
    const wxRect drawn(page->ScreenToClient(mark->GetScreenPosition()), mark->GetSize());
    std::string cut;
    if (drawn.width < widest || drawn.height < height)
        cut += wxString::Format("the mark is %dx%d for its text's %dx%d; ", drawn.width, drawn.height, widest,
                                height)
                   .utf8_string();
    if (drawn.GetRight() >= page->GetClientSize().x)
        cut += wxString::Format("the mark ends at %d of the page's %d; ", drawn.GetRight(),
                                page->GetClientSize().x)
                   .utf8_string();
    return cut + quor_test::controlsCutAtTheRight(page, page);
}

// The mark shows its whole text inside its page, whether the settings gave the number or the user typed it
// after the page was laid out: it wraps where the room right of its field is too narrow for one line (the
// smallest screen, on a display of its own: firstwindows_range_mark_1024x768).
TEST(PreferencesDialog, PointerARangeMarkShowsItsWholeTextInsideItsPage)
{
    struct Row
    {
        const char* panel;
        const char* key;
        const char* stored;
        const char* typed;
        const char* shown;
        const char* mark;
    } rows[] = {
        {"Network", "/web/multicast_port", "70000", nullptr, "65535", "70000 is not from 1 to 65535"},
        {"General", "/general/maxbackuped", "5000", nullptr, "1000", "5000 is not from 1 to 1000"},
        {"Network", "/web/multicast_port", nullptr, "70000", "65535", "70000 is not from 1 to 65535"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.key) + (row.stored ? " stored " : " typed ") +
                     (row.stored ? row.stored : row.typed));
        Prefs p(TempDir::read(QUOR_SOURCE_DIR "/resources/config/preferences.xml"));
        if (row.stored)
            QDPreferences::SetValue(row.key, wxString(row.stored));
        p.build(row.panel);
        ASSERT_TRUE(p.built);
        auto* field = dynamic_cast<wxSpinCtrl*>(p.dialog->FindItem(row.key));
        ASSERT_NE(field, nullptr);
        wxWindow* other = nullptr;
        for (wxWindow* sibling : field->GetParent()->GetChildren())
            if (sibling != field && sibling->AcceptsFocus() && !wxDynamicCast(sibling, wxStaticText))
                other = other ? other : sibling;
        ASSERT_NE(other, nullptr);
        p.dialog->CallAfter([&] {
            EndsTheDialog ends{p.dialog};
            ASSERT_TRUE(runEventLoopUntil([&] { return field->IsShownOnScreen(); }, 20000));
            if (row.typed)
                ASSERT_NO_FATAL_FAILURE(typeThenLeave(field, other, row.typed, row.shown));
            EXPECT_TRUE(runEventLoopUntil([&] { return markCut(field, row.mark).empty(); }, 5000))
                << markCut(field, row.mark);
        });
        p.dialog->ShowModal();
    }
}

// A number typed beyond the range is refused as the field lets go of the focus, and the field shows the
// nearest end of its range: the mark beside it names what was typed until a number in range is.
TEST(PreferencesDialog, PointerANumberTypedBeyondItsRangeIsMarkedBesideItsField)
{
    Prefs p(TempDir::read(QUOR_SOURCE_DIR "/resources/config/preferences.xml"));
    p.build("Network");
    ASSERT_TRUE(p.built);
    auto* port = dynamic_cast<wxSpinCtrl*>(p.dialog->FindItem("/web/multicast_port"));
    auto* host = p.dialog->FindItem("/web/multicast_host");
    ASSERT_TRUE(port && host);
    const struct
    {
        const char* typed;
        const char* shown;
        const char* mark;
    } rows[] = {
        {"70000", "65535", "70000 is not from 1 to 65535"},
        {"45455", "45455", ""},
        {"0", "1", "0 is not from 1 to 65535"},
    };
    p.dialog->CallAfter([&] {
        EndsTheDialog ends{p.dialog};
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.typed);
            ASSERT_NO_FATAL_FAILURE(typeThenLeave(port, host, row.typed, row.shown));
            EXPECT_TRUE(runEventLoopUntil([&] { return markBeside(port) == row.mark; }, 5000))
                << "the mark says \"" << markBeside(port) << "\"";
        }
    });
    p.dialog->ShowModal();
}

TEST(PreferencesDialog, OkTellsWhenTheFileCouldNotBeWritten)
{
    Prefs p;
    p.build();
    ASSERT_TRUE(p.built);
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    AtomicFile::ScopedFault fault([](AtomicFile::Stage s) { return s == AtomicFile::STAGE_SYNC; });
    p.dialog->CallAfter([&] { p.press(QDPreferencesDialog::ID_OK); });
    EXPECT_EQ(p.dialog->ShowModal(), wxID_OK);
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].Contains("qdsettings.ini")) << presenter.errors[0];
    EXPECT_FALSE(wxFileName::FileExists(p.tmp.file("config/qdsettings.ini")));
}

namespace {
/// Types a proxy password and 5 backups kept, and presses OK; what the dialog's ShowModal returned.
int okWithAPassword(Prefs& p)
{
    static_cast<wxTextCtrl*>(p.dialog->FindItem("/web/proxy_pass"))->ChangeValue("s3cret-Pass");
    static_cast<wxTextCtrl*>(p.dialog->FindItem("/general/maxbackuped"))->ChangeValue("5");
    p.dialog->CallAfter([&] { p.press(QDPreferencesDialog::ID_OK); });
    return p.dialog->ShowModal();
}
} // namespace

TEST(PreferencesDialog, OkWithAKeyringWithoutALoginCollectionSavesTheRestAndOffersTheOwnerOnlyFile)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    PrivateKeyring keyring(PrivateKeyring::KeyringWithoutLogin);
    ASSERT_TRUE(keyring.ok()) << keyring.failure();
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
    EnvScope noRuntime("XDG_RUNTIME_DIR");
    struct Case
    {
        const char* name;
        bool file; ///< the user's answer: the owner-only file, else until the program ends
    };
    for (const Case& c : {Case{"until the program ends", false}, Case{"the owner-only file", true}})
    {
        SCOPED_TRACE(c.name);
        MainWindow main;
        Prefs p;
        QDPreferences::Scope store(std::make_unique<DesktopSecretProtector>(
            std::make_unique<KeyringSecretProtector>(),
            std::make_unique<FileSecretProtector>(p.tmp.file("xdg"))));
        p.build();
        ASSERT_TRUE(p.built);
        RecordingPresenter presenter;
        ErrorPresenter::Scoped scoped(presenter);
        std::vector<wxString> questions;
        Helper::SetQuestion([&](wxWindow*, const wxString& text, const wxString&) {
            questions.push_back(text);
            return c.file;
        });
        // The main window tells what the keyring answered, once it has.
        KeyringNotice notice(main.frame);
        EXPECT_EQ(okWithAPassword(p), wxID_OK);
        EXPECT_TRUE(
            runEventLoopUntil([&] { return !questions.empty() && !QDPreferences::KeyringAsked(); }, 60000));
        Helper::SetQuestion(nullptr);
        // Where the password is, once the user has answered: the file by its path, or nowhere lasting.
        const wxString file = "kept in " + p.tmp.file("xdg") + "/secrets, readable only by you";
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                return main.frame->GetStatusBar()->GetStatusText(0) ==
                       (c.file ? KeyringNotice::KEPT_IN_FILE : KeyringNotice::REFUSED);
            },
            10000))
            << main.frame->GetStatusBar()->GetStatusText(0);
        EXPECT_EQ(std::find(presenter.lines.begin(), presenter.lines.end(),
                            "0|The proxy password is " + file + ".") != presenter.lines.end(),
                  c.file)
            << testing::PrintToString(presenter.lines);
        // Preferences opened again tells the file beside the field, or that the program alone holds it.
        p.dialog->Destroy();
        p.dialog = nullptr;
        p.build("Network");
        ASSERT_TRUE(p.built);
        EXPECT_EQ(p.secretKeptWhere(), c.file ? file : wxString("kept only until the program ends"));
        p.dialog->Destroy();
        p.dialog = nullptr;
        if (c.file)
        {
            // The next run reads it back from the file, the keyring refusing it still: told as the file's.
            QDPreferences::Scope next(std::make_unique<DesktopSecretProtector>(
                std::make_unique<KeyringSecretProtector>(),
                std::make_unique<FileSecretProtector>(p.tmp.file("xdg"))));
            p.build("Network");
            ASSERT_TRUE(p.built);
            auto* field = static_cast<wxTextCtrl*>(p.dialog->FindItem(QDPreferences::PROXY_PASS_KEY));
            ASSERT_TRUE(field);
            EXPECT_TRUE(runEventLoopUntil([&] { return field->GetValue() == "s3cret-Pass"; }, 60000));
            EXPECT_EQ(p.secretKeptWhere(), file);
            p.dialog->Destroy();
            p.dialog = nullptr;
        }
        EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(questions[0].StartsWith("The desktop's keyring refused the proxy password: it is locked, "
                                            "or it has no default collection. The other preferences are "
                                            "saved."))
            << questions[0];
        EXPECT_TRUE(questions[0].Contains("kept in " + p.tmp.file("xdg") + "/secrets, readable only by you"))
            << questions[0];
        const std::string ini = p.ini();
        EXPECT_NE(ini.find("maxbackuped=5"), std::string::npos) << ini;
        EXPECT_EQ(ini.find("s3cret-Pass"), std::string::npos) << ini;
        EXPECT_EQ(ini.find(QDPreferences::PROTECTED_MARKER) != std::string::npos, c.file) << ini;
        EXPECT_EQ(wxFileName::FileExists(p.tmp.file("xdg/secrets")), c.file);
        EXPECT_EQ(QDPreferences::GetValue(QDPreferences::PROXY_PASS_KEY), "s3cret-Pass");
        EXPECT_EQ(p.factory.saves, 1);
    }
}

// OK with a proxy password where no keyring runs and the secrets file is too large to be one: the password is
// not kept, and the box and the status bar say that of the secrets file. They blamed the desktop's keyring,
// where there was none, and offered the very file that refused it.
TEST(PreferencesDialog, OkWithoutAKeyringAndASecretsFileTooLargeTellsTheFileNotAKeyring)
{
    TempDir nowhere;
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS",
                        "unix:path=" + wxString::FromUTF8(nowhere.file("no-bus").utf8_str()));
    EnvScope noRuntime("XDG_RUNTIME_DIR");
    MainWindow main;
    Prefs p;
    const std::string tooLarge(AtomicFile::MAX_SETTINGS_BYTES + 1, '\n');
    p.tmp.write("xdg/secrets", tooLarge);
    QDPreferences::Scope store(
        std::make_unique<DesktopSecretProtector>(std::make_unique<KeyringSecretProtector>(),
                                                 std::make_unique<FileSecretProtector>(p.tmp.file("xdg"))));
    p.build();
    ASSERT_TRUE(p.built);
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    bool asked = false;
    Helper::SetQuestion([&](wxWindow*, const wxString&, const wxString&) { return asked = true; });
    KeyringNotice notice(main.frame);
    EXPECT_EQ(okWithAPassword(p), wxID_OK);
    EXPECT_TRUE(runEventLoopUntil([&] { return !presenter.errors.empty() && !QDPreferences::KeyringAsked(); },
                                  60000));
    Helper::SetQuestion(nullptr);
    EXPECT_FALSE(asked) << "the file that refused it is not offered";
    ASSERT_EQ(presenter.errors.size(), 1u);
    EXPECT_TRUE(presenter.errors[0].Contains(p.tmp.file("xdg/secrets"))) << presenter.errors[0];
    EXPECT_FALSE(presenter.errors[0].Lower().Contains("keyring")) << presenter.errors[0];
    EXPECT_EQ(main.frame->GetStatusBar()->GetStatusText(0), KeyringNotice::NOT_KEPT);
    const std::string ini = p.ini();
    EXPECT_NE(ini.find("maxbackuped=5"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("s3cret-Pass"), std::string::npos) << ini;
    EXPECT_EQ(TempDir::read(p.tmp.file("xdg/secrets")), tooLarge);
}

// OK on the Network page with a proxy password, on a desktop whose keyring has no login collection: the
// keyring opens its own window asking for a new keyring's password. While that stays unanswered the
// program's windows go on answering (a timer of the GUI thread fires) and the main window says that the
// keyring is asked; the answer is told when it comes, and the password is never kept in the clear.
TEST(PreferencesDialog, OkWhileTheKeyringAsksTheUserKeepsTheWindowsAnswering)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    struct Case
    {
        const char* name;
        const char* answer; ///< the user's answer to the keyring's window
        bool kept;
    };
    // In this order: a dismissed prompt leaves the keyring without a collection, so it asks again.
    const Case cases[] = {{"the user dismisses the keyring's window", "cancel", false},
                          {"the user gives the keyring a password", "password:keyring-pw", true}};
    // Spare answers for a password the daemon could not read (PrivateKeyring::answersLost).
    const int tries = 3;
    std::vector<std::string> answers;
    for (const Case& c : cases)
        answers.insert(answers.end(), c.kept ? tries : 1, c.answer);
    PrivateKeyring keyring(PrivateKeyring::KeyringThatAsks, answers);
    ASSERT_TRUE(keyring.ok()) << keyring.failure();
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
    EnvScope noRuntime("XDG_RUNTIME_DIR");
    for (const Case& c : cases)
        for (int attempt = 1; attempt <= tries; ++attempt)
        {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(attempt);
            const int lost = keyring.answersLost();
            PrivateKeyring::HeldPrompts prompts(keyring);
            // The main window outlives the dialog, as in the program.
            MainWindow main;
            Prefs p;
            QDPreferences::Scope store(std::make_unique<DesktopSecretProtector>(
                std::make_unique<KeyringSecretProtector>(),
                std::make_unique<FileSecretProtector>(p.tmp.file("xdg"))));
            KeyringNotice notice(main.frame);
            p.build("Network");
            ASSERT_TRUE(p.built);
            RecordingPresenter presenter;
            ErrorPresenter::Scoped scoped(presenter);
            std::vector<wxString> questions;
            Helper::SetQuestion([&](wxWindow*, const wxString& text, const wxString&) {
                questions.push_back(text);
                return false;
            });
            static_cast<wxTextCtrl*>(p.dialog->FindItem("/web/proxy_pass"))->ChangeValue("s3cret-Pass");
            p.dialog->CallAfter([&] { p.press(QDPreferencesDialog::ID_OK); });
            EXPECT_EQ(p.dialog->ShowModal(), wxID_OK);

            bool ticked = false;
            bool whileAsked = false;
            wxTimer timer;
            timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                ticked = true;
                whileAsked = QDPreferences::KeyringAsked() && !prompts.answeredByTheBound();
            });
            timer.StartOnce(20);
            EXPECT_TRUE(runEventLoopUntil([&] { return ticked; }, 60000));
            EXPECT_TRUE(whileAsked) << "the windows answered only once the keyring had";
            EXPECT_FALSE(prompts.answeredByTheBound()) << "the program waited for the keyring's window";
            EXPECT_EQ(main.frame->GetStatusBar()->GetStatusText(0), KeyringNotice::ASKED_TO_KEEP);
            EXPECT_EQ(p.ini().find("s3cret-Pass"), std::string::npos) << p.ini();
            EXPECT_EQ(p.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << p.ini();

            prompts.answer();
            auto status = [&] { return main.frame->GetStatusBar()->GetStatusText(0); };
            EXPECT_TRUE(runEventLoopUntil(
                [&] {
                    return (status() == KeyringNotice::KEPT || status() == KeyringNotice::REFUSED) &&
                           !QDPreferences::KeyringAsked();
                },
                60000))
                << status();
            Helper::SetQuestion(nullptr);
            if (c.kept && status() == KeyringNotice::REFUSED && keyring.answersLost() > lost &&
                attempt < tries)
                continue;
            EXPECT_EQ(status(), c.kept ? KeyringNotice::KEPT : KeyringNotice::REFUSED) << keyring.log();
            // Refused, the user is asked where it goes; kept, nothing is asked.
            EXPECT_EQ(questions.size(), c.kept ? 0u : 1u);
            if (!c.kept && !questions.empty())
                EXPECT_TRUE(questions[0].StartsWith("The desktop's keyring refused the proxy password"))
                    << questions[0];
            EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
            const std::string ini = p.ini();
            EXPECT_EQ(ini.find("s3cret-Pass"), std::string::npos) << ini;
            EXPECT_EQ(ini.find(QDPreferences::PROTECTED_MARKER) != std::string::npos, c.kept) << ini;
            std::string held;
            EXPECT_EQ(keyring.lookUp({"application", "quordesk", "key", "/web/proxy_pass"}, held), c.kept);
            if (c.kept)
                EXPECT_EQ(held, "s3cret-Pass");
            break;
        }
}

// The proxy password kept in the desktop's keyring, the next run's first Preferences window on the Network
// page: the window asks the keyring for it and shows the field empty meanwhile, saying so beside it. OK with
// the field as the window showed it keeps the kept password where it is and the settings pointing to it,
// whether the keyring answered before (the field then shows the password) or not; only a field the user
// changed replaces it or, cleared, erases it. The empty field used to count as a cleared password once the
// keyring had answered, and OK erased the kept one. The window looks for the keyring's answer every 100 ms:
// an OK that comes after the answer and before the window's next look finds the field still empty while the
// store knows the kept password, and that empty field is no clearing either.
TEST(PreferencesDialog, OkKeepsTheKeptProxyPasswordUnlessTheUserChangedTheField)
{
    if (!PrivateKeyring::keyringInstalled())
        GTEST_SKIP() << "gnome-keyring-daemon or secret-tool is not installed (scripts/install-deps.sh)";
    const std::vector<std::string> item{"application", "quordesk", "key", "/web/proxy_pass"};
    // The new keyring's password, then the same to unlock it, with spare answers for one the daemon could
    // not read (PrivateKeyring::answersLost).
    PrivateKeyring keyring(PrivateKeyring::KeyringThatAsks,
                           std::vector<std::string>(8, "password:keyring-pw"));
    ASSERT_TRUE(keyring.ok()) << keyring.failure();
    EnvScope sessionBus("DBUS_SESSION_BUS_ADDRESS", wxString::FromUTF8(keyring.address()));
    EnvScope noRuntime("XDG_RUNTIME_DIR");
    const auto keyringDone = [] {
        return runEventLoopUntil([] { return !QDPreferences::KeyringAsked(); }, 60000);
    };
    struct Case
    {
        const char* name;
        bool answeredFirst; ///< the keyring answers before OK; else it is locked and its prompt held till
                            ///< after
        const char* typed;  ///< what the user leaves in the field; null: the field as the window showed it
        const char* kept;   ///< what the keyring keeps after OK; null: nothing
        bool answeredUnseen = false; ///< the held prompt is answered just before OK, in the same handler, so
                                     ///< that the window has not looked again
    };
    // The locked keyring last: its unlock is the one prompt an answer may be lost for. The row that answers
    // the held prompt inside OK's handler comes before it: ended on that row, a second run of this test in
    // the same process found the keyring's connection closed.
    const Case cases[] = {
        {"OK untouched once the keyring answered", true, nullptr, "kept-pass"},
        {"a new password typed", true, "new-pass", "new-pass"},
        {"the field cleared", true, "", nullptr},
        {"OK untouched, the keyring's answer in since the window last looked", false, nullptr, "kept-pass",
         true},
        {"OK untouched while the keyring is asked", false, nullptr, "kept-pass"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Prefs p;
        const auto desktop = [&p] {
            return std::make_unique<DesktopSecretProtector>(
                std::make_unique<KeyringSecretProtector>(),
                std::make_unique<FileSecretProtector>(p.tmp.file("xdg")));
        };
        // A run before kept the password: the keyring holds it, the settings point to it.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            QDPreferences::Scope before(desktop());
            QDPreferences::SetValue(QDPreferences::PROXY_PASS_KEY, wxString("kept-pass"));
            ASSERT_TRUE(QDPreferences::Save());
            ASSERT_TRUE(keyringDone());
            if (!QDPreferences::SecretRefused())
                break;
        }
        std::string held;
        ASSERT_TRUE(keyring.lookUp(item, held)) << keyring.log();
        ASSERT_EQ(held, "kept-pass");
        ASSERT_NE(p.ini().find(QDPreferences::PROTECTED_MARKER), std::string::npos) << p.ini();
        if (!c.answeredFirst)
            ASSERT_TRUE(keyring.lockDefault());
        std::unique_ptr<PrivateKeyring::HeldPrompts> prompts;
        if (!c.answeredFirst)
            prompts = std::make_unique<PrivateKeyring::HeldPrompts>(keyring);

        // The next run.
        QDPreferences::Scope store(desktop());
        p.build("Network");
        ASSERT_TRUE(p.built);
        auto* field = static_cast<wxTextCtrl*>(p.dialog->FindItem(QDPreferences::PROXY_PASS_KEY));
        wxWindow* where = wxWindow::FindWindowByName("secretKeptWhere", p.dialog);
        ASSERT_TRUE(field && where);
        const auto told = [where] {
            wxString text = where->GetLabel();
            text.Replace("\n", " ");
            return text;
        };
        EXPECT_EQ(field->GetValue(), "");
        EXPECT_EQ(told(), "kept in the desktop's keyring: asking it for the password");
        if (c.answeredFirst)
        {
            EXPECT_TRUE(runEventLoopUntil([&] { return field->GetValue() == "kept-pass"; }, 60000))
                << "the field shows the kept password once the keyring gave it";
            EXPECT_EQ(told(), "kept in the desktop's keyring");
        }
        if (c.typed)
            field->ChangeValue(c.typed);
        p.dialog->CallAfter([&] {
            if (c.answeredUnseen)
            {
                prompts->answer();
                // The store's own thread takes the answer; the window's loop does not run meanwhile.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (QDPreferences::SecretAwaited() && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_FALSE(QDPreferences::SecretAwaited()) << keyring.log();
                EXPECT_EQ(field->GetValue(), "") << "the window has not shown the answer yet";
            }
            p.press(QDPreferencesDialog::ID_OK);
        });
        EXPECT_EQ(p.dialog->ShowModal(), wxID_OK);
        if (prompts)
            prompts->answer();
        ASSERT_TRUE(keyringDone());

        const std::string ini = p.ini();
        EXPECT_EQ(keyring.lookUp(item, held), c.kept != nullptr) << keyring.log();
        if (c.kept)
            EXPECT_EQ(held, c.kept);
        EXPECT_EQ(ini.find(QDPreferences::PROTECTED_MARKER) != std::string::npos, c.kept != nullptr) << ini;
        EXPECT_EQ(ini.find("proxy_pass=\n") != std::string::npos, c.kept == nullptr) << ini;
        EXPECT_EQ(ini.find("pass\n"), std::string::npos) << "a password in the clear: " << ini;
    }
}

TEST(PreferencesDialog, OpensWideEnoughForItsLargestPageBesideTheList)
{
    Prefs p;
    p.build();
    ASSERT_TRUE(p.built);
    auto* book = wxDynamicCast(p.dialog->FindWindowByName("listbook", p.dialog), wxListbook);
    if (!book)
        for (wxWindow* child : p.dialog->GetChildren())
            if ((book = wxDynamicCast(child, wxListbook)))
                break;
    ASSERT_NE(book, nullptr);
    p.dialog->Show();
    // Every page's controls fit in the page area the dialog opens with: nothing is cut at the right.
    for (size_t n = 0; n < book->GetPageCount(); ++n)
    {
        wxWindow* page = book->GetPage(n);
        const wxSize wanted = page->GetSizer()->GetMinSize();
        SCOPED_TRACE(n);
        EXPECT_GE(page->GetSize().x, wanted.x);
        EXPECT_GE(page->GetSize().y, wanted.y);
    }
}

TEST(PreferencesDialog, EveryShippedPageHoldsItsRowsWholeInWidthWithoutAScrollBarAcross)
{
    // The shipped panels on the suite's screen and, on a display of its own, the smallest one
    // (test_firstwindows_1024x768), where the groups side by side are wider than the room beside the list.
    Prefs p(TempDir::read(QUOR_SOURCE_DIR "/resources/config/preferences.xml"));
    FramedPanelFactory framed;
    p.factories.SetFactory("Communications", &framed, true);
    p.build();
    ASSERT_TRUE(p.built);
    wxListbook* book = nullptr;
    for (wxWindow* child : p.dialog->GetChildren())
        if ((book = wxDynamicCast(child, wxListbook)))
            break;
    ASSERT_NE(book, nullptr);
    p.dialog->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return p.dialog->IsShownOnScreen(); }, 20000));
    EXPECT_TRUE(wxGetClientDisplayRect().Contains(p.dialog->GetScreenRect()))
        << p.dialog->GetScreenRect().x << "+" << p.dialog->GetScreenRect().width;
    for (size_t n = 0; n < book->GetPageCount(); ++n)
    {
        SCOPED_TRACE(book->GetPageText(n));
        book->SetSelection(n);
        wxWindow* page = book->GetPage(n);
        ASSERT_TRUE(runEventLoopUntil([&] { return page->IsShownOnScreen(); }, 20000));
        // The toolkit hides a bar the contents do not need once it has laid the page out.
        EXPECT_TRUE(runEventLoopUntil([&] { return !quor_test::horizontalBarShown(*page); }, 10000))
            << "a scroll bar across: " << page->GetVirtualSize().x << " wide in " << page->GetClientSize().x;
        EXPECT_GE(page->GetClientSize().x, page->GetSizer()->GetMinSize().x);
        EXPECT_EQ(quor_test::controlsCutAtTheRight(page, page), "")
            << "cut at the right of " << page->GetClientSize().x;
    }
    // The device's panel on its tab is shown whole in height too, or reached by scrolling the page.
    ASSERT_EQ(p.dialog->GetCustomPanels().size(), 1u);
    QuorConfigPanelBase* panel = p.dialog->GetCustomPanels()[0];
    wxWindow* tab = panel->GetParent();
    EXPECT_GE(tab->GetClientSize().y, tab->GetSizer()->GetMinSize().y)
        << "the tab cuts the panel at its bottom";
    EXPECT_GE(tab->GetClientSize().x, tab->GetSizer()->GetMinSize().x)
        << "the tab cuts the panel at its right";
    EXPECT_GE(panel->GetSize().y, panel->GetSizer()->GetMinSize().y);
}
