#include "firmware/ui/ValidationLinks.h"

#include "common/Logger.h"
#include "common/RPNParser.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/rules/RulesHtml.h"
#include "parsers/MTConfigData.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<wxString> sortedDialogs(const StringSet& dialogs)
{
    std::vector<wxString> names;
    for (const wxString& name : dialogs)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

wxString dialogLinks(MTConfigData& description, const StringSet& dialogs, const wxString& symbolName,
                     bool logEach)
{
    wxString html;
    for (const wxString& dialog : sortedDialogs(dialogs))
    {
        if (logEach)
            Logger::log(LOG_MESSAGE, "MenuLinkHelper::show() dialogName: " + dialog);
        html +=
            MenuLinkHelper::getLink(dialog, description.getMenuAndDialogNameByDialogId(dialog), symbolName) +
            "<br>";
    }
    return html + "<br>";
}

// The link of a collision participant: the dialog that assigns its kind of output.
wxString collisionLink(const wxString& name, const wxString& targetAttribute)
{
    if (name.StartsWith("Injector"))
        return "<a href='injOutVisual'" + targetAttribute + ">Injector output visuals dialog</a>";
    if (name.StartsWith("Ignition"))
        return "<a href='ignitionOutputsVisual'" + targetAttribute + ">Ignition outputs visual dialog</a>";
    return "<a href='outputChannels'" + targetAttribute + ">Output channels dialog</a>";
}

} // namespace

wxString MenuLinkHelper::getLink(const wxString& href, const wxString& text, const wxArrayString& targets)
{
    const wxString joined = wxJoin(targets, ',', 0);
    wxString link = "<a href=\"" + rulesHtmlEscape(href) + "\"";
    if (!joined.empty())
        link += " target=\"" + rulesHtmlEscape(joined) + "\"";
    return link + ">" + rulesHtmlEscape(text) + "</a>";
}

wxString MenuLinkHelper::getLink(const wxString& href, const wxString& text, const wxString& target)
{
    wxArrayString targets;
    targets.Add(target);
    return getLink(href, text, targets);
}

wxString MenuLinkHelper::getHTMLFromSymbol(MTConfigData& description, const Symbol* symbol)
{
    if (!symbol)
        return wxString();
    const StringSet* dialogs = description.getDialogNamesBySymbol(*symbol);
    if (!dialogs)
        return wxString();
    return "Please check <b>" + rulesHtmlEscape(symbol->getName()) + "</b> in menu(s): <br>" +
           dialogLinks(description, *dialogs, symbol->getName(), false);
}

wxString MenuLinkHelper::getHtmlFromVariableArray(MTConfigData& description, const wxArrayString& names)
{
    wxString html;
    for (const wxString& name : names)
        html += getHTMLFromSymbol(description, description.getSymbol(name));
    return html;
}

wxString MenuLinkHelper::getHtmlFromVariable(MTConfigData& description, const wxString& name)
{
    const Symbol* symbol = description.getCfgSymbol(name);
    if (!symbol)
    {
        Logger::log(LOG_MESSAGE, "MenuLinkHelper::show() symbol NOT found");
        return wxString();
    }
    Logger::log(LOG_MESSAGE, "MenuLinkHelper::show() symbol found: " + symbol->getName());
    const StringSet* dialogs = description.getDialogNamesBySymbol(*symbol);
    if (!dialogs)
    {
        Logger::log(LOG_MESSAGE,
                    "MenuLinkHelper::show() dialog names NOT found for symbol: " + symbol->getName());
        return wxString();
    }
    return "Please check <b>" + rulesHtmlEscape(name) + "</b> in menu(s):<br>" +
           dialogLinks(description, *dialogs, symbol->getName(), true);
}

wxString MenuLinkHelper::getHtmlFromExpression(MTConfigData& description, const wxString& formula)
{
    RPNParser parser;
    parser.setShowExceptions(false);
    const StringHashSet variables = parser.getVariables(formula);
    std::vector<wxString> names;
    for (const wxString& name : variables)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    wxString html;
    for (const wxString& name : names)
        html += getHtmlFromVariable(description, name);
    return html;
}

wxString MenuLinkHelper::getHtmlTable(const wxArrayString& names, MTConfigData& description)
{
    wxString html;
    for (const wxString& name : names)
        html += getHtmlFromVariable(description, name);
    return html;
}

wxString ChannelValidationHelper::createCollisionHtmlMessage(const wxArrayString& entries)
{
    if (entries.empty())
        return wxString();
    wxString html = "<font size='+2'><b>Following collisions are found:</b></font><br><br>";
    for (const wxString& entry : entries)
    {
        const wxArrayString fields = wxSplit(entry, '|', 0);
        const wxString first = fields.size() > 0 ? fields[0] : wxString();
        const wxString second = fields.size() > 1 ? fields[1] : wxString();
        wxString targets = fields.size() > 2 ? fields[2] : wxString();
        if (fields.size() > 3)
            targets += "," + fields[3];
        const wxString targetAttribute =
            targets.empty() ? wxString() : " target=\"" + rulesHtmlEscape(targets) + "\"";
        const wxString firstLink = collisionLink(first, targetAttribute);
        const wxString secondLink = collisionLink(second, targetAttribute);
        html +=
            "<b>" + rulesHtmlEscape(first) + "</b> conflicts with <b>" + rulesHtmlEscape(second) + "</b><br>";
        html += "Check " + firstLink;
        if (secondLink != firstLink)
            html += " and " + secondLink;
        html += "<br><br>";
    }
    return html;
}

wxString ChannelValidationHelper::createInvalidHtmlMessage(const wxArrayString& entries)
{
    return rulesInvalidChannelsHtml(entries);
}

ValidationLinksWriter::ValidationLinksWriter() : m_previous(install(this)) {}

ValidationLinksWriter::~ValidationLinksWriter()
{
    install(m_previous);
}

wxString ValidationLinksWriter::getHtmlFromVariableArray(MTConfigData& description,
                                                         const wxArrayString& names)
{
    return MenuLinkHelper::getHtmlFromVariableArray(description, names);
}

wxString ValidationLinksWriter::getHtmlFromExpression(MTConfigData& description, const wxString& formula)
{
    return MenuLinkHelper::getHtmlFromExpression(description, formula);
}

wxString ValidationLinksWriter::getLink(const wxString& href, const wxString& text, const wxString& target)
{
    return MenuLinkHelper::getLink(href, text, target);
}

wxString ValidationLinksWriter::createCollisionHtmlMessage(const wxArrayString& entries)
{
    return ChannelValidationHelper::createCollisionHtmlMessage(entries);
}
