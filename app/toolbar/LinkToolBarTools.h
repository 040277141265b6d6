// The toolbar tools of the program's links and input: the device link's state (offline, not found,
// realtime, boot loader, locked), the connected device's kind with the link switch, the online/offline
// switch of the communication worker, the input source (ECU, log file, none) with its menu, and the GPS
// receiver link. GUI thread only.
#pragma once

#include "app/ToolBarTools.h"

class ECUCommEvent;
class GPSCommEvent;
class GPSEvent;
class ProcessBase;
class QuorDeskController;
class QuorDeviceControllerEvent;
class wxMenu;

class TbTbECUState : public QuorToolBarToolBase
{
public:
    /// Icon keys.
    enum
    {
        ICON_FALSE = 1,
        ICON_OFFLINE = 2,
        ICON_BOOT = 4,
        ICON_RT = 5,
        ICON_LOCKED = 6
    };
    /// The command of "Go to MegaTune mode", the same for every tool of the program.
    static int GoMegatuneMenuId();

    explicit TbTbECUState(int winId);
    ~TbTbECUState() override;
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Offers "Go to MegaTune mode" while an AIM dash is connected.
    void OnToolR(wxCommandEvent& event) override;
    void OnGoMegatune(wxCommandEvent& event);

    bool IsAim() const { return m_aim; }
    wxMenu* GetPopupMenu() const { return m_popupMenu.get(); }

private:
    void OnDeviceEvent(QuorDeviceControllerEvent& event);

    std::unique_ptr<wxMenu> m_popupMenu;
    bool m_aim = false;
    QuorDeskController* m_controller = nullptr;

    wxDECLARE_ABSTRACT_CLASS(TbTbECUState);
};

class TbTbDevices : public QuorToolBarToolBase
{
public:
    enum
    {
        ICON_K7 = 0,
        ICON_ARM = 1,
        ICON_NONE = 2,
        ICON_ZELTA = 3,
        ICON_NONE_RED = 4,
        ICON_AIM = 5
    };

    explicit TbTbDevices(int winId);
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Stops a working link, else starts it again with its current settings.
    void OnTool(wxCommandEvent& event) override;
    /// Opens the ECU link settings.
    void OnToolR(wxCommandEvent& event) override;

private:
    void OnDeviceEvent(QuorDeviceControllerEvent& event);
    void Show(int key, const wxString& help);

    QuorDeskController* m_controller = nullptr;

    wxDECLARE_ABSTRACT_CLASS(TbTbDevices);
};

class TbTbSerialMode : public QuorToolBarToolBase
{
public:
    enum
    {
        ICON_ON = 0,
        ICON_OFF = 1
    };

    explicit TbTbSerialMode(int winId);
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Starts a stopped worker, stops a running one.
    void OnTool(wxCommandEvent& event) override;
    void OnECUCommState(ECUCommEvent& event);

private:
    wxEvtHandler* m_source = nullptr;
    ProcessBase* m_worker = nullptr;
    wxMenu* m_menu = nullptr;

    wxDECLARE_ABSTRACT_CLASS(TbTbSerialMode);
};

class TbTbInputSource : public QuorToolBarToolBase
{
public:
    enum
    {
        ICON_NONE = 0,
        ICON_ECU = 1,
        ICON_HIGH_FILE = 2,
        ICON_RAW_FILE = 3
    };

    explicit TbTbInputSource(int winId);
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Pops up the main window's input menu; its choices reach the main window through the toolbar.
    void OnTool(wxCommandEvent& event) override;
    void OnToolR(wxCommandEvent& event) override;
    /// Checks the menu item of that label.
    void checkMenuItem(const wxString& label);
    wxMenu* GetInputMenu() const { return m_inputMenu; }

private:
    wxMenu* m_inputMenu = nullptr;

    wxDECLARE_ABSTRACT_CLASS(TbTbInputSource);
};

class TbTbGPS : public QuorToolBarToolBase
{
public:
    enum
    {
        ICON_CONNECTED = 0,
        ICON_NO_DATA = 1,
        ICON_NOT_FOUND = 2,
        ICON_OFFLINE = 3
    };

    explicit TbTbGPS(int winId);
    void Init() override;
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    void SendEvent(ToolBarToolsNeedId need, int value) override;
    /// While the ECU is the input: switches the GPS link.
    void OnTool(wxCommandEvent& event) override;
    /// Opens the preferences at the GPS link settings.
    void OnToolR(wxCommandEvent& event) override;
    void OnGPSEvent(GPSEvent& event);
    void OnGPSCommEvent(GPSCommEvent& event);
    /// Icon and help from the link and receiver states.
    void show();

    bool IsOffRequested() const { return m_offRequested; }

private:
    /// The icon and short help of an offline link: why it is not running, when the receiver is on in the
    /// settings.
    void showOffline();

    QuorDeskController* m_controller = nullptr;
    int m_gpsState = 0;
    int m_commState = 0;
    bool m_offRequested = false;

    wxDECLARE_ABSTRACT_CLASS(TbTbGPS);
};
