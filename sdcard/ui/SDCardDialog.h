// "SD Card overview": lists the logs on the ECU's SD card (live through a card controller, or from a
// card image), shows a log's summary and saves the ticked logs one after the other as block and trigger
// logs in the device folder, remembering per card which were saved.
#pragma once

#include "common/Descriptors.h"
#include "common/DeviceEvents.h"

#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/stopwatch.h>

#include <functional>
#include <memory>

class FirmwareInfo;
class MTConfigData;
class QuorDeviceControllerBase;
class SDCardControllerBase;
class SDCardDownloadPanel;
class SDCardLogConverter;
class SDCardSearchPanel;
class SDImageHandler;
class STDataModelBase;

class SDCardDialog : public wxDialog
{
public:
    /// On the connected ECU: stops its link quietly and searches the card at once.
    SDCardDialog(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config,
                 QuorDeviceControllerBase* controller);
    /// On a card image: takes the reader over and searches the image at once.
    SDCardDialog(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config,
                 SDImageHandler* handler);
    ~SDCardDialog() override;

    void OnSDCardEvent(SDCardEvent& event);
    void OnRescanButton(wxCommandEvent& event);
    void OnCreateSummary(wxCommandEvent& event);
    void OnSaveSelected(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    SDCardSearchPanel* getSearchPanel() const { return m_searchPanel; }
    SDCardDownloadPanel* getDownloadPanel() const { return m_downloadPanel; }
    const MMCFilesDescA& getFiles() const { return m_files; }
    unsigned int getActivity() const { return m_activity; }
    SDCardLogConverter& getConverter() { return *m_converter; }

    /// How the dialog shows a message box (text, caption, style); tests record them.
    static std::function<void(const wxString&, const wxString&, long)>& messageBox();
    /// How it shows the result of a save run (message and folder); tests record it.
    static std::function<void(wxWindow*, const wxString&, const wxString&)>& resultShower();

private:
    void init(wxWindow* parent, FirmwareInfo* info, STDataModelBase* model, MTConfigData* config);
    void buildGUI(wxWindow* parent);
    void createLiveController();
    void SaveSelectedFiles();
    void ResetOriginalState();
    void resetProgress();
    void downloadNext();
    void downloadProgress(double percent);
    void downloadFinished(SDCardEvent& event);
    void startSummary(int position);
    void postToSelf(unsigned int type, int value = -1);
    void giveBackLink();
    void fitToContents();
    /// Detaches the card controller and destroys it (it ends what it runs on the link first).
    void retireController();

    SDCardSearchPanel* m_searchPanel = nullptr;
    SDCardDownloadPanel* m_downloadPanel = nullptr;
    MMCFilesDescA m_files;
    QuorDeviceControllerBase* m_deviceController = nullptr;
    std::unique_ptr<SDCardControllerBase> m_sdController;
    /// The ECU was connected in trigger-frame mode when the dialog opened: the link stays up and the
    /// card is read over trigger frames.
    bool m_triggerFrameMode = false;
    bool m_realtimeWasEnabled = false;
    std::unique_ptr<SDImageHandler> m_imageHandler;
    bool m_onImage = false;
    FirmwareInfo* m_firmwareInfo = nullptr;
    STDataModelBase* m_dataModel = nullptr;
    MTConfigData* m_configData = nullptr;
    std::unique_ptr<SDCardLogConverter> m_converter;
    unsigned int m_activity = 3;
    wxArrayInt m_selected;
    unsigned int m_selectedCount = 0;
    unsigned int m_totalDuration = 0;
    unsigned int m_doneDuration = 0;
    unsigned int m_doneCount = 0;
    int m_position = 0;
    wxDateTime m_logStartTime;
    wxDateTime m_saveStartTime;
    wxStopWatch m_progressWatch;
    unsigned int m_restoreBaudRate = 0;
    bool m_linkGivenBack = false;
};
