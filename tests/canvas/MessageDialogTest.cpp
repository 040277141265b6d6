// The standard button row of canvas dialogs and the program's message box: buttons, focus, icons,
// links, HTML messages, the results of real modal runs ended from the event loop, and the box as the
// accessibility bus shows it to a screen reader.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcLinkLabel.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcStdDialogButtonSizer.h"
#include "canvas/bcWrapper.h"
#include "common/ui/AccessibleText.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::vector<long> widgetIds(wxSizer* sizer)
{
    std::vector<long> ids;
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (auto* wrapper = dynamic_cast<bcWrapper*>(item->GetWindow()))
            ids.push_back(wrapper->GetWidget()->GetPropLong(BCW_ID, 0));
    }
    return ids;
}

template <typename T> std::vector<T*> widgetsOf(const BitmapCanvasParentBase& host)
{
    BitmapCanvasWidgetBaseArray all;
    host.GetWidgetList(all);
    std::vector<T*> found;
    for (BitmapCanvasWidgetBase* widget : all)
    {
        if (auto* typed = dynamic_cast<T*>(widget))
            found.push_back(typed);
    }
    return found;
}

long focusedId(const BitmapCanvasParentBase& host)
{
    return host.GetFocusedWidget() ? host.GetFocusedWidget()->GetPropLong(BCW_ID, 0) : -1;
}

class Dialogs : public ::testing::Test
{
protected:
    Dialogs() : frame(new wxFrame(nullptr, wxID_ANY, "dialog owner"))
    {
        BitmapCanvasSystemSettings::Init(-1);
        wxTheApp->SetTopWindow(frame);
    }
    ~Dialogs() override
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    wxFrame* frame;
};

TEST_F(Dialogs, StandardButtonRowFocusesAndOrdersByFlags)
{
    struct Case
    {
        long flags;
        long focused;
        int affirmative;
        std::vector<long> order;
    };
    const Case cases[] = {
        {wxOK | wxCANCEL, wxID_OK, wxID_OK, {wxID_OK, wxID_CANCEL}},
        {wxYES | wxNO | wxNO_DEFAULT, wxID_NO, wxID_YES, {wxID_YES, wxID_NO}},
        {wxYES | wxNO, wxID_YES, wxID_YES, {wxID_YES, wxID_NO}},
        {wxCANCEL, -1, 1234, {wxID_CANCEL}},
        {wxOK | wxCANCEL | wxHELP, wxID_OK, wxID_OK, {wxID_OK, wxID_CANCEL, wxID_HELP}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        auto* dialog = new bcParentDialog(frame, wxID_ANY, "row");
        dialog->SetAffirmativeId(1234);
        bcStdDialogButtonSizer* row = dialog->CreateBcStdDialogButtonSizer(c.flags);
        auto* main = new wxBoxSizer(wxVERTICAL);
        main->Add(row, 0, wxEXPAND);
        dialog->SetSizer(main);
        EXPECT_EQ(focusedId(*dialog), c.focused);
        EXPECT_EQ(dialog->GetAffirmativeId(), c.affirmative);
        EXPECT_EQ(widgetIds(row), c.order);
        // The stretching spacer comes first and pushes the buttons to the right.
        ASSERT_FALSE(row->GetChildren().empty());
        EXPECT_TRUE(row->GetItem(size_t(0))->IsSpacer());
        dialog->Destroy();
    }

    // A button of another id is not filed.
    auto* dialog = new bcParentDialog(frame, wxID_ANY, "row");
    bcStdDialogButtonSizer row;
    row.AddButton(new bcButton(dialog, 77, "Other"));
    row.Realize();
    EXPECT_TRUE(widgetIds(&row).empty());
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(MessageDialogIcons, QuestionBeatsWarningBeatsError)
{
    const std::pair<long, const char*> cases[] = {
        {0, "info48.png"},
        {wxICON_INFORMATION, "info48.png"},
        {wxICON_HAND, "error48.png"},
        {wxICON_HAND | wxICON_EXCLAMATION, "warning48.png"},
        {wxICON_EXCLAMATION | wxICON_QUESTION, "question48.png"},
        {wxICON_HAND | wxICON_QUESTION, "question48.png"},
    };
    for (const auto& [style, icon] : cases)
        EXPECT_EQ(bcMessageDialog::IconFileFor(style), icon) << style;
}

TEST_F(Dialogs, EveryKindOfMessageBoxDrawsItsOwnIcon)
{
    // No icon files are installed here: the boxes still show one icon each, of the message's kind.
    std::vector<wxImage> icons;
    for (long style :
         {long(wxICON_INFORMATION), long(wxICON_ERROR), long(wxICON_WARNING), long(wxICON_QUESTION)})
    {
        SCOPED_TRACE(style);
        bcMessageDialog dialog(frame, "Message", "Caption");
        dialog.BuildDialog(wxOK | style);
        const std::vector<bcStaticBitmap*> bitmaps = widgetsOf<bcStaticBitmap>(dialog);
        ASSERT_EQ(bitmaps.size(), 1u);
        const wxImage& icon = bitmaps[0]->GetLabel();
        ASSERT_TRUE(icon.IsOk());
        // Larger than the 16-pixel stand-in of a missing picture.
        EXPECT_GE(icon.GetWidth(), 32);
        EXPECT_GE(icon.GetHeight(), 32);
        icons.push_back(icon.Copy());
    }
    auto same = [](const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_FALSE(same(icons[i], icons[j])) << i << " " << j;
}

TEST_F(Dialogs, MessageDialogBuildsItsButtonsLinkAndMessageOnce)
{
    MsgDlgExtraButtonsObjArray extras;
    extras.Add(MsgDlgExtraButtons(100, "Retry"));
    extras.Add(MsgDlgExtraButtons(101, "Details"));
    bcMessageDialog dialog(frame, "Plain <b>text</b>", "Caption",
                           bcLinkInfo("https://example.org/help", "Help"));
    EXPECT_TRUE(widgetsOf<BitmapCanvasWidgetBase>(dialog).empty());
    dialog.BuildDialog(wxOK | wxCANCEL | wxICON_QUESTION, extras);
    ASSERT_TRUE(dialog.IsBuilt());

    std::vector<long> buttons;
    for (bcButton* button : widgetsOf<bcButton>(dialog))
    {
        buttons.push_back(button->GetPropLong(BCW_ID, 0));
        EXPECT_EQ(button->GetStyle() & 0x3000, 0x3000);
    }
    EXPECT_EQ(buttons, (std::vector<long>{wxOK, wxCANCEL, 100, 101}));
    EXPECT_EQ(focusedId(dialog), wxOK);
    EXPECT_EQ(widgetsOf<bcStaticBitmap>(dialog).size(), 1u);
    ASSERT_EQ(widgetsOf<bcLinkLabel>(dialog).size(), 1u);
    // Without the HTML flag the message is drawn as it stands: markup is text.
    EXPECT_EQ(dialog.GetHtmlWindow(), nullptr);
    bool plain = false;
    for (bcLabel* label : widgetsOf<bcLabel>(dialog))
        plain = plain || label->GetLabel(0) == "Plain <b>text</b>";
    EXPECT_TRUE(plain);

    const size_t widgets = widgetsOf<BitmapCanvasWidgetBase>(dialog).size();
    dialog.BuildDialog(wxYES | wxNO, extras);
    EXPECT_EQ(widgetsOf<BitmapCanvasWidgetBase>(dialog).size(), widgets);

    // A link to a file is no web address and is not shown.
    bcMessageDialog fileLink(frame, "Saved", "Caption", bcLinkInfo("/tmp/http://trick", "Open"));
    fileLink.BuildDialog(wxYES | wxNO | wxCANCEL);
    EXPECT_TRUE(widgetsOf<bcLinkLabel>(fileLink).empty());
    std::vector<long> order;
    for (bcButton* button : widgetsOf<bcButton>(fileLink))
        order.push_back(button->GetPropLong(BCW_ID, 0));
    EXPECT_EQ(order, (std::vector<long>{wxYES, wxNO, wxCANCEL}));
    EXPECT_EQ(focusedId(fileLink), wxYES);
}

TEST_F(Dialogs, HtmlMessageOpensOnlyWebAnchorsAndStaysInPlace)
{
    std::vector<wxString> opened;
    bcBrowser::Launcher previous = bcBrowser::SetLauncher([&opened](const wxString& url) {
        opened.push_back(url);
        return true;
    });
    bcMessageDialog dialog(frame, "See <a href=\"https://example.org/x\">here</a>", "Caption");
    dialog.BuildDialog(wxOK | bcMD_HTML_MESSAGE);
    wxHtmlWindow* html = dialog.GetHtmlWindow();
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(widgetsOf<bcLabel>(dialog).empty());
    const wxString before = html->ToText();
    EXPECT_TRUE(before.Contains("See here"));

    for (const char* href : {"https://example.org/x", "HTTP://example.org/y", "file:///etc/passwd",
                             "javascript:x", "/usr/bin/xterm", "mailto:someone@example.org"})
    {
        wxHtmlLinkEvent click(html->GetId(), wxHtmlLinkInfo(href));
        click.SetEventObject(html);
        html->GetEventHandler()->ProcessEvent(click);
    }
    EXPECT_EQ(opened, (std::vector<wxString>{"https://example.org/x", "HTTP://example.org/y"}));
    EXPECT_EQ(html->ToText(), before);
    bcBrowser::SetLauncher(previous);
}

// Acts on the message dialog once its modal loop runs; the dialog is created only inside the call under
// test, so the action is queued before and looks for it from the event loop.
void whenModal(const std::function<void(bcMessageDialog&)>& act, wxStopWatch clock = wxStopWatch())
{
    wxTheApp->CallAfter([act, clock] {
        for (wxWindow* window : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<bcMessageDialog*>(window);
            if (dialog && dialog->IsModal())
            {
                act(*dialog);
                return;
            }
        }
        if (clock.Time() < 20000)
            whenModal(act, clock);
        else
            ADD_FAILURE() << "no modal message dialog";
    });
}

TEST_F(Dialogs, MessageBoxReturnsThePressedButtonOrCancel)
{
    enum Action
    {
        PRESS,
        ESCAPE,
        CLOSE_BOX
    };
    struct Case
    {
        long style;
        int extraButtons;
        Action action;
        long pressed;
        std::vector<long> buttons;
        int result;
    };
    const Case cases[] = {
        {wxYES | wxNO | wxCANCEL | wxICON_QUESTION, 0, PRESS, wxNO, {wxYES, wxNO, wxCANCEL}, wxNO},
        {wxOK | wxCANCEL, 2, PRESS, 101, {wxOK, wxCANCEL, 100, 101}, 101},
        {wxYES | wxNO | wxICON_EXCLAMATION, 0, PRESS, wxYES, {wxYES, wxNO}, wxYES},
        {wxOK | wxICON_HAND, 0, ESCAPE, 0, {wxOK}, wxID_CANCEL},
        {wxICON_HAND, 1, ESCAPE, 0, {100}, wxID_CANCEL},
        {0, 0, CLOSE_BOX, 0, {}, wxID_CANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        MsgDlgExtraButtonsObjArray extras;
        for (int i = 0; i < c.extraButtons; ++i)
            extras.Add(MsgDlgExtraButtons(100 + i, wxString::Format("Extra %d", i)));
        std::vector<long> shown;
        whenModal([&c, &shown](bcMessageDialog& dialog) {
            for (bcButton* button : widgetsOf<bcButton>(dialog))
                shown.push_back(button->GetPropLong(BCW_ID, 0));
            if (c.action == PRESS)
            {
                auto* button = dynamic_cast<bcButton*>(dialog.SearchWidget(int(c.pressed)));
                ASSERT_NE(button, nullptr);
                button->DoPress(false);
                button->DoPress(true);
            }
            else if (c.action == ESCAPE)
            {
                wxKeyEvent up(wxEVT_KEY_UP);
                up.m_keyCode = WXK_ESCAPE;
                dialog.ProcessWindowEvent(up);
            }
            else
                dialog.Close();
        });
        EXPECT_EQ(bcMessageBox("Message", "Caption", c.style, extras, nullptr), c.result);
        EXPECT_EQ(shown, c.buttons);
    }

    // The link variant and the icon variant run the same way.
    whenModal([](bcMessageDialog& dialog) {
        EXPECT_EQ(widgetsOf<bcLinkLabel>(dialog).size(), 1u);
        dialog.Close();
    });
    EXPECT_EQ(bcMessageBox("Message", bcLinkInfo("http://example.org"), "Caption", wxOK,
                           MsgDlgExtraButtonsObjArray()),
              wxID_CANCEL);
    whenModal([](bcMessageDialog& dialog) {
        auto* ok = dynamic_cast<bcButton*>(dialog.SearchWidget(wxOK));
        ASSERT_NE(ok, nullptr);
        ok->DoPress(true);
    });
    EXPECT_EQ(bcMessageBox("Message", "Caption", wxOK, MsgDlgExtraButtonsObjArray(), "missing-icon.png"),
              wxOK);
}

TEST_F(Dialogs, TheKeyboardAnswersAMessageBox)
{
    struct Key
    {
        int code;
        bool shift;
    };
    const struct Case
    {
        const char* what;
        long style;
        std::vector<Key> keys;
        int result;
    } cases[] = {
        {"Return presses the default button", wxYES | wxNO | wxICON_QUESTION, {{WXK_RETURN, false}}, wxYES},
        {"Keypad Enter presses the default button", wxOK | wxCANCEL, {{WXK_NUMPAD_ENTER, false}}, wxOK},
        {"Tab moves on, Return presses the focused button",
         wxYES | wxNO,
         {{WXK_TAB, false}, {WXK_RETURN, false}},
         wxNO},
        {"Space presses the focused button",
         wxOK | wxCANCEL,
         {{WXK_TAB, false}, {WXK_SPACE, false}},
         wxCANCEL},
        {"Shift+Tab goes back round to the last button",
         wxYES | wxNO | wxCANCEL,
         {{WXK_TAB, true}, {WXK_RETURN, false}},
         wxCANCEL},
        {"Escape presses Cancel",
         wxYES | wxNO | wxCANCEL | wxICON_EXCLAMATION,
         {{WXK_ESCAPE, false}},
         wxCANCEL},
        {"Escape closes an information box", wxOK | wxICON_INFORMATION, {{WXK_ESCAPE, false}}, wxID_CANCEL},
        {"Escape closes a question without Cancel", wxYES | wxNO, {{WXK_ESCAPE, false}}, wxID_CANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool typed = false;
        wxStopWatch clock;
        // Once the box shows and holds the keyboard focus, each key goes to the focused window as the
        // window system hands it on (the key hook first, going up to the box); a box that the keys did not
        // end is ended after a generous wait, so that the failure is told instead of hanging the run.
        std::function<void(bcMessageDialog&)> act = [&](bcMessageDialog& dialog) {
            wxWindow* focus = wxWindow::FindFocus();
            const bool ready = dialog.IsShownOnScreen() && focus && wxGetTopLevelParent(focus) == &dialog;
            if (!typed && ready)
            {
                typed = true;
                clock.Start();
                for (const Key& key : c.keys)
                {
                    wxKeyEvent hook(wxEVT_CHAR_HOOK);
                    hook.m_keyCode = key.code;
                    hook.m_shiftDown = key.shift;
                    hook.SetEventObject(focus);
                    focus->GetEventHandler()->ProcessEvent(hook);
                }
            }
            if (clock.Time() > 20000)
            {
                ADD_FAILURE() << (typed ? "the keys did not answer the box" : "the box never took the focus");
                dialog.EndModal(-1);
                return;
            }
            wxWeakRef<bcMessageDialog> still(&dialog);
            wxTheApp->CallAfter([&act, still] {
                if (still && still->IsModal())
                    act(*still);
            });
        };
        whenModal([&act](bcMessageDialog& dialog) { act(dialog); });
        EXPECT_EQ(bcMessageBox("Message", "Caption", c.style, MsgDlgExtraButtonsObjArray(), frame), c.result);
        EXPECT_TRUE(typed);
    }
}

TEST_F(Dialogs, AMessageBoxTellsItsCaptionAndTextToTheAccessibilityBus)
{
    const struct
    {
        long style;
        const char* message;
        const char* read;
    } cases[] = {
        {wxOK, "MSQ file has been saved.", "MSQ file has been saved."},
        {wxOK | wxICON_HAND | bcMD_HTML_MESSAGE, "Config download <b>failed</b>!", "Config download failed!"},
        {wxYES | wxNO | wxICON_QUESTION, "ECU is online!\n\nDo you really want to open the log file?",
         "ECU is online!\n\nDo you really want to open the log file?"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        bcMessageDialog dialog(frame, c.message, "Saved");
        dialog.BuildDialog(c.style);
        // A screen reader reads an alert out whole as it shows: its name, then its labels.
        EXPECT_EQ(AccessibleText::GetRoleName(&dialog).ToStdString(), "alert");
        EXPECT_EQ(AccessibleText::GetName(&dialog), "Saved");
        EXPECT_EQ(AccessibleText::GetDescription(&dialog), c.read);
        EXPECT_EQ(AccessibleText::LabelTexts(&dialog), std::vector<wxString>{c.read});
    }
}

// The drawn buttons stand on the bus as push buttons named by their labels, in their order, the focused
// one marked; the bus's "press" answers the running box as a click does, and its place on the screen is
// where the button is drawn.
TEST_F(Dialogs, AMessageBoxListsAndPressesItsButtonsOnTheAccessibilityBus)
{
    MsgDlgExtraButtonsObjArray extras;
    extras.Add(MsgDlgExtraButtons(100, "Retry"));
    bcMessageDialog built(frame, "Config download failed!", "Download");
    built.BuildDialog(wxYES | wxNO | wxCANCEL | wxICON_HAND, extras);
    EXPECT_EQ(AccessibleText::PushButtonNames(&built),
              (std::vector<wxString>{"Yes", "No", "Cancel", "Retry"}));
    EXPECT_EQ(AccessibleText::FocusedPushButton(&built), "Yes");
    // Tab moves the focus the bus tells.
    wxKeyEvent tab(wxEVT_CHAR_HOOK);
    tab.m_keyCode = WXK_TAB;
    built.ProcessWindowEvent(tab);
    EXPECT_EQ(AccessibleText::FocusedPushButton(&built), "No");

    const struct
    {
        long style;
        const char* press;
        int result;
    } cases[] = {
        {wxOK, "OK", wxOK},
        {wxOK | wxCANCEL | wxICON_EXCLAMATION, "Cancel", wxCANCEL},
        {wxYES | wxNO | wxICON_QUESTION, "No", wxNO},
        {wxOK | wxCANCEL, "Retry", 100},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.press);
        wxString action;
        bool inside = false;
        whenModal([&](bcMessageDialog& dialog) {
            // Once the box is on the screen its buttons are placed.
            auto act = std::make_shared<std::function<void()>>();
            wxWeakRef<bcMessageDialog> still(&dialog);
            wxStopWatch clock;
            *act = [&, act, still, clock] {
                if (!still)
                    return;
                if (!still->IsShownOnScreen() && clock.Time() < 20000)
                {
                    wxTheApp->CallAfter([act] { (*act)(); });
                    return;
                }
                auto* drawn = dynamic_cast<bcButton*>(still->SearchWidget(c.result));
                const wxRect rect = AccessibleText::PushButtonScreenRect(still, c.press);
                inside =
                    drawn && !rect.IsEmpty() && still->GetScreenRect().Contains(rect) &&
                    rect == wxRect(still->ClientToScreen(drawn->W()->GetPosition()), drawn->W()->GetSize());
                action = AccessibleText::PressPushButton(still, c.press);
                if (action.empty())
                    still->EndModal(-1);
            };
            (*act)();
        });
        EXPECT_EQ(bcMessageBox("Message", "Caption", c.style, extras, frame), c.result);
        EXPECT_EQ(action, "press");
        EXPECT_TRUE(inside) << "the bus places the button elsewhere than it is drawn";
    }
}

// The message of a box stands on the bus where it is drawn: the drawn label's place (or the HTML window's)
// on the screen, inside the box, read without the toolkit being asked to place a window it does not have.
TEST_F(Dialogs, AMessageBoxsMessageLiesOnTheAccessibilityBusWhereItIsDrawn)
{
    const struct
    {
        long style;
        const char* message;
    } cases[] = {
        {wxOK | wxICON_INFORMATION, "MSQ file has been saved."},
        {wxYES | wxNO | wxICON_QUESTION, "ECU is online!\n\nDo you really want to open the log file?"},
        {wxOK | wxICON_HAND | bcMD_HTML_MESSAGE, "Config download <b>failed</b>!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        auto* box = new bcMessageDialog(frame, c.message, "Box");
        box->BuildDialog(c.style);
        box->Show();
        wxWeakRef<bcMessageDialog> still(box);
        ASSERT_TRUE(runEventLoopUntil([&] { return still && still->IsShownOnScreen(); }, 20000));
        wxRect drawn;
        if (auto* html = dynamic_cast<wxHtmlWindow*>(box->FindWindow("htmlWindow")))
            drawn = wxRect(html->ClientToScreen(wxPoint(0, 0)), html->GetSize());
        else if (const std::vector<bcLabel*> labels = widgetsOf<bcLabel>(*box); !labels.empty())
            drawn = wxRect(box->ClientToScreen(labels.front()->W()->GetPosition()),
                           labels.front()->W()->GetSize());
        ASSERT_FALSE(drawn.IsEmpty());
        const std::vector<wxRect> read = AccessibleText::LabelScreenRects(box);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0], drawn) << "the bus places the message elsewhere than it is drawn";
        EXPECT_TRUE(box->GetScreenRect().Contains(read[0]));
        box->Destroy();
        wxTheApp->ProcessIdle();
    }
}

// A screen reader holds on to a box's buttons for as long as it likes. When the program deletes the box
// (its answer given) the bus is told at once that they went; from then on they press nothing and lie
// nowhere, rather than reaching into the box that is gone.
TEST_F(Dialogs, ABoxsButtonsHeldOnTheBusAreToldGoneWhenTheBoxIsDeleted)
{
    auto* box =
        new bcMessageDialog(frame, "ECU is online!\n\nDo you really want to open the log file?", "Confirm");
    box->BuildDialog(wxYES | wxNO | wxICON_QUESTION);
    box->Show();
    AccessibleText::HeldPushButton yes(box, "Yes");
    AccessibleText::HeldPushButton no(box, "No");
    ASSERT_TRUE(yes.Found() && no.Found());
    EXPECT_FALSE(yes.Defunct());
    EXPECT_FALSE(yes.ScreenRect().IsEmpty());
    delete box;
    for (const AccessibleText::HeldPushButton* held : {&yes, &no})
    {
        EXPECT_TRUE(held->ToldDefunct()) << "the bus was not told that the box's button went";
        EXPECT_TRUE(held->Defunct());
        EXPECT_FALSE(held->Press());
        EXPECT_TRUE(held->ScreenRect().IsEmpty());
    }
}

// The keys typed on the display's keyboard (XTest), as the user types them, reach the box once it holds
// the keyboard and answer it.
TEST_F(Dialogs, PointerKeysTypedOnTheDisplayAnswerAMessageBox)
{
    DisplayInputLock turn;
    frame->SetSize(100, 100, 400, 300);
    frame->Show();
    struct Key
    {
        int code;
        int modifiers;
    };
    const struct Case
    {
        const char* what;
        long style;
        std::vector<Key> keys;
        int result;
    } cases[] = {
        {"Return presses the default button", wxYES | wxNO | wxICON_QUESTION, {{WXK_RETURN, 0}}, wxYES},
        {"Keypad Enter presses the default button", wxOK | wxCANCEL, {{WXK_NUMPAD_ENTER, 0}}, wxOK},
        {"Tab moves on, Return presses the focused button",
         wxYES | wxNO,
         {{WXK_TAB, 0}, {WXK_RETURN, 0}},
         wxNO},
        {"Space presses the focused button", wxOK | wxCANCEL, {{WXK_TAB, 0}, {WXK_SPACE, 0}}, wxCANCEL},
        {"Shift+Tab goes back round to the last button",
         wxYES | wxNO | wxCANCEL,
         {{WXK_TAB, wxMOD_SHIFT}, {WXK_RETURN, 0}},
         wxCANCEL},
        {"Escape presses Cancel", wxYES | wxNO | wxCANCEL | wxICON_EXCLAMATION, {{WXK_ESCAPE, 0}}, wxCANCEL},
        {"Escape closes an information box", wxOK | wxICON_INFORMATION, {{WXK_ESCAPE, 0}}, wxID_CANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool typed = false;
        wxStopWatch clock;
        // The box is looked at from a timer of its modal loop, so that the toolkit reads the display's
        // events between two looks (a loop of calls queued one after the other would starve it, and no
        // typed key would ever come in). Once the box holds the keyboard the keys are typed; a box the
        // keys did not end is ended after a generous wait, so that the failure is told instead of hanging
        // the run.
        wxTimer look;
        wxWeakRef<bcMessageDialog> box;
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!box || !box->IsModal())
                return;
            wxWindow* focus = wxWindow::FindFocus();
            const bool ready =
                box->IsShownOnScreen() && box->IsActive() && focus && wxGetTopLevelParent(focus) == box;
            if (!typed && ready)
            {
                typed = true;
                clock.Start();
                wxUIActionSimulator keyboard;
                for (const Key& key : c.keys)
                    keyboard.Char(key.code, key.modifiers);
            }
            if (clock.Time() > 20000)
            {
                ADD_FAILURE() << (typed ? "the typed keys did not answer the box"
                                        : "the box never took the keyboard");
                box->EndModal(-1);
            }
        });
        look.Start(50);
        whenModal([&box](bcMessageDialog& dialog) { box = &dialog; });
        EXPECT_EQ(bcMessageBox("Message", "Caption", c.style, MsgDlgExtraButtonsObjArray(), frame), c.result);
        look.Stop();
        EXPECT_TRUE(typed);
    }
}

} // namespace
