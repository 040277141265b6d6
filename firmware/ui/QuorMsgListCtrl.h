// The message list window of a validation run: one row per message with its type's icon, name and text,
// and a details pane with the selected message's HTML, whose links open the dialogs that fix a finding.
#pragma once

#include "common/QuorMessage.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>

#include <map>
#include <vector>

class UserDialogBase;
class wxListCtrl;
class wxIconizeEvent;
class wxListEvent;

/// An HTML view that follows a link by opening the data-defined dialog its href names (marking the
/// target's names), or, for the target "web", the web page of its href.
class QuorGuideHtmlWindow : public wxHtmlWindow
{
public:
    QuorGuideHtmlWindow(UserDialogBase* dialogs, wxWindow* parent, int id);

    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

private:
    UserDialogBase* m_dialogs;
};

class QuorMsgListCtrl : public wxFrame, public QuorMessageViewerBase
{
public:
    /// A null parent means the window the dialog manager serves. The window is not shown.
    QuorMsgListCtrl(UserDialogBase* dialogs, wxWindow* parent, int id, const wxString& title);
    ~QuorMsgListCtrl() override;

    /// The least size the list and its details are read at.
    static constexpr int MinWidth = 640;
    static constexpr int MinHeight = 360;

    /// Destroys the window of that title, if any, and returns a new hidden one.
    static QuorMsgListCtrl* deleteAndCreate(UserDialogBase* dialogs, const wxString& title);

    void show(const QuorMessage& message) override;
    void AddLine(const QuorMessage& message);
    void Init();
    void OnItemSelected(wxListEvent& event);
    /// Follows the window manager's notices of minimizing and restoring.
    void OnIconize(wxIconizeEvent& event);

    wxListCtrl* getList() const { return m_list; }
    QuorGuideHtmlWindow* getDetails() const { return m_details; }
    const std::vector<QuorMessage>& getMessages() const { return m_messages; }
    /// The icon index the row's message type shows.
    int iconOf(QuorMessageType type);

private:
    wxAuiManager m_aui;
    wxListCtrl* m_list = nullptr;
    QuorGuideHtmlWindow* m_details = nullptr;
    std::vector<QuorMessage> m_messages;
    std::map<int, int> m_imageMap;
    bool m_minimized = false;
};
