// Plain text placed inside the HTML of rule reports: keys, names and expressions from files.
#pragma once

#include <wx/string.h>

/// The text with "&", "<", ">", '"' and "'" written as character references, so it shows as written.
wxString rulesHtmlEscape(const wxString& text);
