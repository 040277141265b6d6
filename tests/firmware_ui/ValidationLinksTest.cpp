#include "firmware/ui/ValidationLinks.h"

#include "data/symbols/Symbol.h"
#include "firmware/config/rules/ValidationLinksIF.h"
#include "parsers/MTConfigData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

wxArrayString list(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* item : items)
        out.Add(item);
    return out;
}

const char kCollisionHead[] = "<font size='+2'><b>Following collisions are found:</b></font><br><br>";
const char kInvalidHead[] = "<font size='+2'><b>Following channels are invalid:</b></font><br><br>";

// A description whose symbols are edited by named dialogs opened from named menu entries.
class LinkedDescription
{
public:
    LinkedDescription()
    {
        description.addSymbol(Symbol::createScalar("mode", 1, 0, -1));
        description.addSymbol(Symbol::createScalar("fan", 1, 1, -1));
        description.getSymbolMgr().m_cfgTable["x"] = Symbol::createScalar("x", 1, 0, -1);
        description.getSymbolMgr().m_cfgTable["y"] = Symbol::createScalar("y", 1, 5, -1);
        description.fillDialogNamesBySymbol("modeDialog", "mode");
        description.fillDialogNamesBySymbol("setupDialog", "mode");
        description.fillMenuAndDialogNamesByDialogId("modeDialog", "Setup:Mode");
        description.fillMenuAndDialogNamesByDialogId("setupDialog", "Setup:<All>");
    }
    MTConfigData description;
};

} // namespace

TEST(ValidationLinks, CollisionMessages)
{
    struct Case
    {
        std::vector<const char*> entries;
        std::string html;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"Fan|Injector output 2|A|Injector output 2"},
         std::string(kCollisionHead) +
             "<b>Fan</b> conflicts with <b>Injector output 2</b><br>Check <a href='outputChannels' "
             "target=\"A,Injector output 2\">Output channels dialog</a> and <a href='injOutVisual' "
             "target=\"A,Injector output 2\">Injector output visuals dialog</a><br><br>"},
        // Both names lead to one dialog: one link.
        {{"Fan|Pump|A|B"},
         std::string(kCollisionHead) +
             "<b>Fan</b> conflicts with <b>Pump</b><br>Check <a href='outputChannels' "
             "target=\"A,B\">Output channels dialog</a><br><br>"},
        // Two fields: no target attribute; ignition names lead to their own dialog.
        {{"Ignition output 1|Fan"},
         std::string(kCollisionHead) +
             "<b>Ignition output 1</b> conflicts with <b>Fan</b><br>Check <a href='ignitionOutputsVisual'>"
             "Ignition outputs visual dialog</a> and <a href='outputChannels'>Output channels "
             "dialog</a><br><br>"},
        // Names from the output database are text, also inside the target attribute.
        {{"<i>Fan</i>|Pu\"mp|A|B\" onclick=\"x"},
         std::string(kCollisionHead) +
             "<b>&lt;i&gt;Fan&lt;/i&gt;</b> conflicts with <b>Pu&quot;mp</b><br>Check <a "
             "href='outputChannels' "
             "target=\"A,B&quot; onclick=&quot;x\">Output channels dialog</a><br><br>"},
    };
    for (const Case& c : cases)
    {
        wxArrayString entries;
        for (const char* entry : c.entries)
            entries.Add(entry);
        EXPECT_EQ(c.html, ChannelValidationHelper::createCollisionHtmlMessage(entries).ToStdString());
    }
}

TEST(ValidationLinks, InvalidChannelMessages)
{
    EXPECT_EQ("", ChannelValidationHelper::createInvalidHtmlMessage(wxArrayString()));
    EXPECT_EQ(std::string(kInvalidHead) +
                  "<b>Fan</b><br><b>Pump</b><br>Check <a href='outputChannels' target='A,B'>Output channels "
                  "dialog</a><br>",
              ChannelValidationHelper::createInvalidHtmlMessage(list({"Fan|A", "Pump|B"})).ToStdString());
    EXPECT_EQ(std::string(kInvalidHead) +
                  "<b>Fan</b><br><b>P&lt;b&gt;</b><br>Check <a href='outputChannels' target='B&#39;x'>Output "
                  "channels dialog</a><br>",
              ChannelValidationHelper::createInvalidHtmlMessage(list({"Fan", "P<b>|B'x"})).ToStdString());
}

TEST(ValidationLinks, LinksNameTheirTargetsOnlyWhenThereAreAny)
{
    struct Case
    {
        wxArrayString targets;
        const char* html;
    };
    const std::vector<Case> cases = {
        {list({"A", "B"}), "<a href=\"d\" target=\"A,B\">T</a>"},
        {list({}), "<a href=\"d\">T</a>"},
        {list({""}), "<a href=\"d\">T</a>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.html, MenuLinkHelper::getLink("d", "T", c.targets));
    EXPECT_EQ("<a href=\"d\">T</a>", MenuLinkHelper::getLink("d", "T", wxString()));
    EXPECT_EQ("<a href=\"d&quot;&gt;\" target=\"&lt;s&gt;\">a&amp;b</a>",
              MenuLinkHelper::getLink("d\">", "a&b", wxString("<s>")));
}

TEST(ValidationLinks, SymbolParagraphsLinkEveryDialogEditingTheSymbol)
{
    LinkedDescription ecu;
    const wxString mode = "Please check <b>mode</b> in menu(s): <br>"
                          "<a href=\"modeDialog\" target=\"mode\">Setup:Mode</a><br>"
                          "<a href=\"setupDialog\" target=\"mode\">Setup:&lt;All&gt;</a><br><br>";
    EXPECT_EQ(mode, MenuLinkHelper::getHTMLFromSymbol(ecu.description, ecu.description.getSymbol("mode")));
    EXPECT_EQ("", MenuLinkHelper::getHTMLFromSymbol(ecu.description, nullptr));
    EXPECT_EQ("", MenuLinkHelper::getHTMLFromSymbol(ecu.description, ecu.description.getSymbol("fan")));
    EXPECT_EQ(mode + mode, MenuLinkHelper::getHtmlFromVariableArray(
                               ecu.description, list({"mode", "nothing", "fan", "mode"})));
}

TEST(ValidationLinks, HeaderParagraphsFollowTheFormulaVariables)
{
    LinkedDescription ecu;
    ecu.description.fillDialogNamesBySymbol("xDialog", "mode"); // x shares mode's page and offset
    LogCapture log;
    const wxString x = MenuLinkHelper::getHtmlFromVariable(ecu.description, "x");
    EXPECT_EQ(
        "Please check <b>x</b> in menu(s):<br><a href=\"modeDialog\" target=\"x\">Setup:Mode</a><br>"
        "<a href=\"setupDialog\" target=\"x\">Setup:&lt;All&gt;</a><br><a href=\"xDialog\" target=\"x\">"
        "</a><br><br>",
        x);
    EXPECT_EQ("", MenuLinkHelper::getHtmlFromVariable(ecu.description, "missing"));
    EXPECT_EQ("", MenuLinkHelper::getHtmlFromVariable(ecu.description, "y")) << "no dialog edits y";
    const std::vector<std::string> lines = log.lines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "MenuLinkHelper::show() symbol NOT found"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "MenuLinkHelper::show() dialog names NOT found for symbol: y"));

    EXPECT_EQ(x, MenuLinkHelper::getHtmlFromExpression(ecu.description, "x > 3 && y < 2"));
    EXPECT_EQ(x + x, MenuLinkHelper::getHtmlTable(list({"x", "y", "x"}), ecu.description));
    EXPECT_EQ("", MenuLinkHelper::getHtmlFromExpression(ecu.description, "3 > 2"));
}

TEST(ValidationLinks, TheWriterServesTheRuleEnginesWhileItLives)
{
    EXPECT_EQ(nullptr, ValidationLinksIF::get());
    {
        ValidationLinksWriter writer;
        ASSERT_EQ(&writer, ValidationLinksIF::get());
        EXPECT_EQ(MenuLinkHelper::getLink("a", "b", wxString("c")), writer.getLink("a", "b", "c"));
        EXPECT_EQ(ChannelValidationHelper::createCollisionHtmlMessage(list({"Fan|Pump|A|B"})),
                  writer.createCollisionHtmlMessage(list({"Fan|Pump|A|B"})));
    }
    EXPECT_EQ(nullptr, ValidationLinksIF::get());
}
