// The window that turns a log recorded by the display app (the ECU's trigger-frame stream) into the
// program's own block log (".quorlog"): choose the file, "Convert", watch the bar, read where the new log
// went or why nothing was written.
//
// Threads: the conversion runs on a worker of its own. It reaches the window only through a link that the
// window cuts when it goes; progress and the end (the result and its reason) cross as posted events.
#pragma once

#include "comm/device/tframe/TriggerFrameToVezaLogConverter.h"
#include "common/ProcessBase.h"
#include "tools/ui/WindowLink.h"

#include <wx/frame.h>

#include <functional>
#include <memory>

class ProgressBarObserverWidget;
class wxButton;
class wxTextCtrl;
class wxThreadEvent;

/// What one conversion gave: the written log, or empty and the reason.
struct TriggerFrameConversion
{
    wxString result;
    wxString reason;
};

/// One conversion on its worker, then the end report through the link.
class TriggerFrameLogConverterProcess : public ProcessBase
{
public:
    TriggerFrameLogConverterProcess(std::shared_ptr<WindowLink> link, const wxString& inputFile,
                                    TriggerFrameToVezaLogConverter::DescriptionLoader loader = {});
    ~TriggerFrameLogConverterProcess() override;

    /// The whole conversion; false, so it runs once.
    bool process() override;
    void reset() override {}
    /// The conversion itself, on the calling thread; progress goes to `progress` in tenths of a percent.
    static TriggerFrameConversion Convert(const wxString& inputFile,
                                          const TriggerFrameToVezaLogConverter::DescriptionLoader& loader,
                                          const std::function<void(int)>& progress);

private:
    std::shared_ptr<WindowLink> m_link;
    wxString m_inputFile;
    TriggerFrameToVezaLogConverter::DescriptionLoader m_loader;
};

class TriggerFrameLogConverterDialog : public wxFrame
{
public:
    static const char* const Caption;
    /// Shows the end message (text, caption, style, parent); tests read it instead of the user.
    /// Empty: the standard message box.
    using MessageShower = std::function<void(const wxString&, const wxString&, long, wxWindow*)>;
    static MessageShower SetMessageShower(MessageShower shower);

    /// Without a loader the converter finds the ECU description of the recorded firmware itself.
    explicit TriggerFrameLogConverterDialog(wxWindow* parent,
                                            TriggerFrameToVezaLogConverter::DescriptionLoader loader = {});
    /// Waits for a running conversion to end: its log is finished, never left half written.
    ~TriggerFrameLogConverterDialog() override;

    /// Puts the input log in the field and allows "Convert", as a confirmed open dialog does.
    void chooseInput(const wxString& path);
    bool isConverting() const { return m_process != nullptr; }
    const wxString& result() const { return m_result; }
    wxTextCtrl* inputField() const { return m_inputLogCtrl; }
    wxButton* openButton() const { return m_openButton; }
    wxButton* convertButton() const { return m_convertButton; }
    ProgressBarObserverWidget* progressBar() const { return m_progressBar; }

private:
    void buildGUI();
    void OnOpenButton(wxCommandEvent& event);
    void OnConvertButton(wxCommandEvent& event);
    void OnProgress(wxThreadEvent& event);
    void OnConvertFinished(wxThreadEvent& event);
    void OnClose(wxCloseEvent& event);

    wxTextCtrl* m_inputLogCtrl = nullptr;
    wxButton* m_openButton = nullptr;
    ProgressBarObserverWidget* m_progressBar = nullptr;
    wxButton* m_convertButton = nullptr;
    std::unique_ptr<TriggerFrameLogConverterProcess> m_process;
    std::shared_ptr<WindowLink> m_link;
    wxString m_result;
    TriggerFrameToVezaLogConverter::DescriptionLoader m_loader;
};
