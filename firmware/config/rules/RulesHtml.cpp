/*
 * Turns "shown name|symbol" entries into one HTML message, escaping names and symbols on the way
 * in.
 */
#include "firmware/config/rules/RulesHtml.h"

wxString rulesInvalidChannelsHtml(const wxArrayString& entries)
{
    if (entries.empty())
        return wxString();
    wxString html = "<font size='+2'><b>Following channels are invalid:</b></font><br><br>";
    wxString targets;
    for (const wxString& entry : entries)
    {
        html += "<b>" + rulesHtmlEscape(entry.BeforeFirst('|')) + "</b><br>";
        const wxString symbol = entry.Find('|') == wxNOT_FOUND ? wxString() : entry.AfterFirst('|');
        // An entry without a symbol is still listed by name but adds no target, which keeps empty
        // items out of the comma-separated list.
        if (symbol.empty())
            continue;
        if (!targets.empty())
            targets += ",";
        targets += symbol;
    }
    return html + "Check <a href='outputChannels' target='" + rulesHtmlEscape(targets) +
           "'>Output channels dialog</a><br>";
}
