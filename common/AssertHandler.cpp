#include "common/AssertHandler.h"

#include "common/Logger.h"

namespace {
/// The library's own handler, the one that asks the user, as it stands before anyone replaces it.
const wxAssertHandler_t g_libraryHandler = wxTheAssertHandler;
wxAssertHandler_t g_previous = nullptr;
wxAssertHandler_t g_asker = nullptr;
bool g_askUser = false;

void onAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
              const wxString& message)
{
    Logger::log(LOG_ERROR, AssertHandler::Describe(file, line, function, condition, message));
    if (g_previous && (g_askUser || g_previous != g_asker))
        g_previous(file, line, function, condition, message);
}
} // namespace

wxString AssertHandler::Describe(const wxString& file, int line, const wxString& function,
                                 const wxString& condition, const wxString& message)
{
    wxString text = wxString::Format("assertion failed in %s (%s:%d): %s", function, file, line, condition);
    if (!message.empty())
        text += " (" + message + ")";
    return text;
}

void AssertHandler::Install(bool askUser, wxAssertHandler_t asker)
{
    g_askUser = askUser;
    g_asker = asker ? asker : g_libraryHandler;
    const wxAssertHandler_t previous = wxSetAssertHandler(onAssert);
    if (previous != onAssert)
        g_previous = previous;
}
