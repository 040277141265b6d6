// Plain text placed inside the HTML of rule reports: keys, names and expressions from files.
#pragma once

#include "common/StringHelper.h"

#include <wx/arrstr.h>
#include <wx/string.h>

/// The text with "&", "<", ">", '"' and "'" written as character references, so it shows as written.
inline wxString rulesHtmlEscape(const wxString& text)
{
    return StringHelper::HtmlEscaped(text);
}

/// The message of the "shown name|symbol" entries of ChannelCollision::detectInvalidChannels: the names in
/// bold, then one link to the output channels dialog marking every symbol. Empty for no entries.
wxString rulesInvalidChannelsHtml(const wxArrayString& entries);
