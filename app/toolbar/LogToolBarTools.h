// The toolbar tools of ECU logging: the log file switch with its menu (trigger log, where the logs go,
// the comment in new log names) and the buffer logging switch, which writes the kept packets by the save
// policy. Both follow the controller's logging events, and each is disabled while the other kind runs.
#pragma once

#include "app/ToolBarTools.h"

class ECULogEvent;
class QuorDeskController;
class wxMenu;

class TbTbIsLogging : public QuorToolBarToolBase
{
public:
    enum
    {
        ICON_OFF = 0,
        ICON_ON = 1,
        ICON_DISABLED = 2
    };
    enum
    {
        ID_TRIGGER_LOG = 1000,
        ID_INFORMATION = 1001,
        ID_LOG_COMMENT = 1002
    };
    /// The characters a log comment may not hold: it becomes part of file names.
    static const wxString& ExcludedCommentChars();

    explicit TbTbIsLogging(int winId);
    ~TbTbIsLogging() override;
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Asks the controller for the opposite of its logging state.
    void OnTool(wxCommandEvent& event) override;
    void OnToolR(wxCommandEvent& event) override;
    void OnECULogEvent(ECULogEvent& event);

    void OnShowTriggerFrameDialog(wxCommandEvent& event);
    void OnShowInfoDialog(wxCommandEvent& event);
    void OnShowLogComment(wxCommandEvent& event);
    static void ShowInfoDialog();
    /// Edits the stored log comment; true when the user confirmed.
    static bool ShowLogComment();

    wxMenu* GetPopupMenu() const { return m_popupMenu.get(); }

private:
    QuorDeskController* m_controller = nullptr;
    wxEvtHandler* m_mainFrame = nullptr;
    std::unique_ptr<wxMenu> m_popupMenu;

    wxDECLARE_ABSTRACT_CLASS(TbTbIsLogging);
};

class TbTbIsAdvLogging : public QuorToolBarToolBase
{
public:
    enum
    {
        ICON_ON = 0,
        ICON_OFF = 1,
        ICON_DISABLED = 2
    };

    explicit TbTbIsAdvLogging(int winId);
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    void OnTool(wxCommandEvent& event) override;
    /// Explains the save policy.
    void OnToolR(wxCommandEvent& event) override;
    void OnECULogEvent(ECULogEvent& event);

    /// The information box's text for a save policy.
    static wxString PolicyText(long policy);

private:
    QuorDeskController* m_controller = nullptr;

    wxDECLARE_ABSTRACT_CLASS(TbTbIsAdvLogging);
};
