// The standard button row of canvas dialogs and the program's message box: buttons, focus, icons,
// links, HTML messages and the results of real modal runs ended from the event loop.
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcButton.h"
#include "canvas/bcLabel.h"
#include "canvas/bcLinkLabel.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcStdDialogButtonSizer.h"
#include "canvas/bcWrapper.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/stopwatch.h>

#include <algorithm>
#include <functional>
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

} // namespace
