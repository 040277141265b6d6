// The toolkit's own events (a clicked link, a turned knob), the link record that link labels and message
// boxes show, and the one door to the system's web browser, which tests replace by a recorder.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <functional>

class bcLinkInfo
{
public:
    explicit bcLinkInfo(const wxString& link = wxString(), const wxString& label = wxString(),
                        const wxString& toolTip = wxString());
    virtual ~bcLinkInfo() = default;

    bcLinkInfo(const bcLinkInfo&) = default;
    bcLinkInfo& operator=(const bcLinkInfo&) = default;

    /// The label (or the link when the label is empty), cut in its middle to the maximum length.
    wxString GetLabel() const;
    /// Whether the link starts with a web or chat scheme (http, https, ftp, irc), so a browser may open it.
    bool isHyperLink() const;

    /// 0 never shortens; 1 to 3 leave no room for the "..." filler and do not shorten either.
    unsigned int m_maxLabelLen;
    wxString m_link;
    wxString m_label;
    wxString m_toolTip;
};

class bcLinkEvent;
class bcKnobEvent;
wxDECLARE_EVENT(wxEVT_BCLINK, bcLinkEvent);
wxDECLARE_EVENT(wxEVT_BCKNOB, bcKnobEvent);

class bcLinkEvent : public wxEvent
{
public:
    explicit bcLinkEvent(const bcLinkInfo& link = bcLinkInfo(), int id = 0);

    bcLinkInfo GetLinkInfo() const { return m_link; }
    wxEvent* Clone() const override { return new bcLinkEvent(*this); }

private:
    bcLinkInfo m_link;

    wxDECLARE_DYNAMIC_CLASS(bcLinkEvent);
};

class bcKnobEvent : public wxEvent
{
public:
    explicit bcKnobEvent(int id = 0);

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    wxEvent* Clone() const override { return new bcKnobEvent(*this); }

private:
    double m_value = 0.0;

    wxDECLARE_DYNAMIC_CLASS(bcKnobEvent);
};

namespace bcBrowser {
/// Opens a URL; returns whether it was handed on.
using Launcher = std::function<bool(const wxString& url)>;

/// Opens the URL with the installed launcher, by default the system's browser (wxLaunchDefaultBrowser).
bool Open(const wxString& url);
/// Installs a launcher (an empty one restores the system's browser) and returns the previous one.
Launcher SetLauncher(Launcher launcher);
} // namespace bcBrowser
