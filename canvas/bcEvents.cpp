#include "canvas/bcEvents.h"

#include "common/StringHelper.h"

#include <wx/defs.h>
#include <wx/utils.h>

wxDEFINE_EVENT(wxEVT_BCLINK, bcLinkEvent);
wxDEFINE_EVENT(wxEVT_BCKNOB, bcKnobEvent);

wxIMPLEMENT_DYNAMIC_CLASS(bcLinkEvent, wxEvent);
wxIMPLEMENT_DYNAMIC_CLASS(bcKnobEvent, wxEvent);

namespace {
// A maximum no longer than the filler would show nothing but (part of) the filler.
constexpr unsigned int kShortestCut = 4;
const wxString kFiller = "...";
} // namespace

bcLinkInfo::bcLinkInfo(const wxString& link, const wxString& label, const wxString& toolTip)
    : m_maxLabelLen(0), m_link(link), m_label(label), m_toolTip(toolTip)
{
}

wxString bcLinkInfo::GetLabel() const
{
    const wxString& shown = m_label.empty() ? m_link : m_label;
    if (shown.empty() || m_maxLabelLen < kShortestCut || shown.length() <= m_maxLabelLen)
        return shown;
    return StringHelper::StringShorter(shown, m_maxLabelLen, wxALIGN_CENTRE, kFiller);
}

bool bcLinkInfo::isHyperLink() const
{
    // Only a leading scheme counts: a file path that merely holds "http://" somewhere is no web address.
    for (const char* scheme : {"http://", "ftp://", "https://", "irc://"})
    {
        if (m_link.StartsWith(scheme))
            return true;
    }
    return false;
}

bcLinkEvent::bcLinkEvent(const bcLinkInfo& link, int id) : wxEvent(id, wxEVT_BCLINK), m_link(link) {}

bcKnobEvent::bcKnobEvent(int id) : wxEvent(id, wxEVT_BCKNOB) {}

namespace bcBrowser {

namespace {
Launcher& installed()
{
    static Launcher launcher;
    return launcher;
}
} // namespace

bool Open(const wxString& url)
{
    if (installed())
        return installed()(url);
    return wxLaunchDefaultBrowser(url);
}

Launcher SetLauncher(Launcher launcher)
{
    Launcher previous = std::move(installed());
    installed() = std::move(launcher);
    return previous;
}

} // namespace bcBrowser
