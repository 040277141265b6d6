// Where the rule engine gets the HTML that links its findings to the dialogs editing a value. The writer
// of those links sits above the engine and installs itself; until one is installed the links are empty.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class MTConfigData;

class ValidationLinksIF
{
public:
    virtual ~ValidationLinksIF() = default;

    /// "Please check" paragraphs for the description symbols of those names, in the order given.
    virtual wxString getHtmlFromVariableArray(MTConfigData& description, const wxArrayString& names) = 0;
    /// "Please check" paragraphs for every variable of the formula.
    virtual wxString getHtmlFromExpression(MTConfigData& description, const wxString& formula) = 0;
    /// One link to the dialog `href`, shown as `text`, marking `target`.
    virtual wxString getLink(const wxString& href, const wxString& text, const wxString& target) = 0;
    /// The message of the collision entries of ChannelCollision::detectCollisions.
    virtual wxString createCollisionHtmlMessage(const wxArrayString& entries) = 0;

    /// Makes `links` (not owned; may be null) the writer of every engine and returns the one it replaces.
    static ValidationLinksIF* install(ValidationLinksIF* links);
    /// The installed writer, or null.
    static ValidationLinksIF* get();
};
