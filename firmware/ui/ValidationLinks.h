// The HTML of validation findings: "Please check" paragraphs linking each symbol to the data-defined
// dialogs that edit it, and the messages of invalid and colliding output channels. Names, titles and
// targets come from description and rules files, so they enter the HTML as text.
#pragma once

#include "firmware/config/rules/ValidationLinksIF.h"

#include <wx/arrstr.h>
#include <wx/string.h>

class MTConfigData;
class Symbol;

class MenuLinkHelper
{
public:
    MenuLinkHelper() = delete;

    /// `<a href="href" target="A,B">text</a>`; no target attribute when the joined names are empty.
    static wxString getLink(const wxString& href, const wxString& text, const wxArrayString& targets);
    static wxString getLink(const wxString& href, const wxString& text, const wxString& target);
    /// The paragraph of links to every dialog editing the symbol; empty for null or a symbol no dialog edits.
    static wxString getHTMLFromSymbol(MTConfigData& description, const Symbol* symbol);
    /// The paragraphs of the description symbols of those names, in the order given.
    static wxString getHtmlFromVariableArray(MTConfigData& description, const wxArrayString& names);
    /// The paragraph of the firmware-header configuration symbol of that name.
    static wxString getHtmlFromVariable(MTConfigData& description, const wxString& name);
    /// The paragraphs of every variable of the formula.
    static wxString getHtmlFromExpression(MTConfigData& description, const wxString& formula);
    /// The paragraphs of getHtmlFromVariable for those names, in the order given.
    static wxString getHtmlTable(const wxArrayString& names, MTConfigData& description);
};

class ChannelValidationHelper
{
public:
    ChannelValidationHelper() = delete;

    /// The message of "name|name|target|target" collision entries; empty for none.
    static wxString createCollisionHtmlMessage(const wxArrayString& entries);
    /// The message of "shown name|symbol" invalid-channel entries; empty for none.
    static wxString createInvalidHtmlMessage(const wxArrayString& entries);
};

/// The link writer of the rule engines, installed while it lives.
class ValidationLinksWriter : public ValidationLinksIF
{
public:
    ValidationLinksWriter();
    ~ValidationLinksWriter() override;
    ValidationLinksWriter(const ValidationLinksWriter&) = delete;
    ValidationLinksWriter& operator=(const ValidationLinksWriter&) = delete;

    wxString getHtmlFromVariableArray(MTConfigData& description, const wxArrayString& names) override;
    wxString getHtmlFromExpression(MTConfigData& description, const wxString& formula) override;
    wxString getLink(const wxString& href, const wxString& text, const wxString& target) override;
    wxString createCollisionHtmlMessage(const wxArrayString& entries) override;

private:
    ValidationLinksIF* m_previous;
};
