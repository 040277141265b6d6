// Small self-drawn buttons for windows without a title bar or toolbar: a stack of PNG layers painted
// through a double buffer; a press shows the pressed picture, a release the normal one and does the
// icon's job.
#pragma once

#include "app/LayerHandler.h"
#include "common/Observable.h"

#include <map>

#include <memory>
#include <wx/control.h>
#include <wx/region.h>

class wxMemoryDC;
class wxMenu;
class wxStaticText;
class WindowReg;

class QuorToolIconBase : public wxControl
{
public:
    /// Every tool icon bears the window name "QuorToolIconBase" (carrier frames find icons by it), so
    /// `name` is not used. The icon is created hidden; the creator calls IconInit, then shows it.
    QuorToolIconBase(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos, wxString defaultFile,
                     wxSize size, long style, wxString name);
    ~QuorToolIconBase() override;

    /// Puts the first picture in place.
    virtual void IconInit() = 0;
    /// The layer's picture, else the default file, else "default.png"; the control takes the size of
    /// the depth-0 picture.
    void IconInitBase(wxBitmapLayer* layer);
    wxRegion GetShape() const;
    /// Writes the layer's text centred into its own bitmap, moved by `offset`.
    void InitBmpTinyChar(wxMemoryDC& dc, wxBitmapLayerHash::iterator it, const wxSize& offset);

    LayerHandler& layers() { return *m_layerHandler; }
    const wxString& iconFolder() const { return m_iconFolder; }

protected:
    /// A layer loaded from the icon folder and owned by this icon.
    wxBitmapLayer* makeLayer(const wxString& file, signed char depth = 0, const wxString& text = wxString());
    void showLayer(wxBitmapLayer* layer);

private:
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<LayerHandler> m_layerHandler;
    wxString m_defaultFile;
    wxSize m_size;
    wxString m_iconFolder;
    std::unique_ptr<wxBitmapLayer> m_defaultLayer;
    std::vector<std::unique_ptr<wxBitmapLayer>> m_owned;
};

/// An icon with one normal and one pressed picture; the release does `released()`.
class PushToolIcon : public QuorToolIconBase
{
public:
    PushToolIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos, const wxString& file);
    void IconInit() override { IconInitBase(m_normal); }

protected:
    virtual void pressed() {}
    virtual void released() = 0;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    wxBitmapLayer* m_normal;
    wxBitmapLayer* m_pressed;
};

/// Closes its parent window as its close box would.
class ExitIcon : public PushToolIcon
{
public:
    ExitIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos);

protected:
    void released() override;

private:
    wxWindow* m_close;
};

/// Hides every window of the registry (which remembers what was visible).
class HideIcon : public PushToolIcon
{
public:
    HideIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos);
    void SetWindowReg(WindowReg* reg) { m_reg = reg; }

protected:
    void pressed() override;
    void released() override;

private:
    WindowReg* m_reg = nullptr;
};

/// Pops up the menu it was given (not owned).
class ScreenIcon : public PushToolIcon
{
public:
    ScreenIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos);
    void SetMenu(wxMenu* menu) { m_menu = menu; }

protected:
    void released() override;

private:
    wxMenu* m_menu = nullptr;
};

/// The program's small file menu: firmware information, about, the default protocol, minimise, exit.
class FileIcon : public PushToolIcon
{
public:
    static const int idFIMenuFwInfo;
    static const int idFIMenuAbout;
    static const int idFIMenuProtocolConfig;
    static const int idFIMenuMinimize;
    static const int idFIMenuClose;

    FileIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos);
    ~FileIcon() override;
    void SetWindowReg(WindowReg* reg) { m_reg = reg; }
    void SetQuorCtrl(class QuorDeskController* ctrl) { m_ctrl = ctrl; }
    wxMenu* menu() const { return m_menu.get(); }

    void OnMenuFwInfo(wxCommandEvent& event);
    void OnMenuAbout(wxCommandEvent& event);
    void OnProtocolConfig(wxCommandEvent& event);
    void OnMenuMinimize(wxCommandEvent& event);
    void OnMenuClose(wxCommandEvent& event);

protected:
    void released() override;

private:
    std::unique_ptr<wxMenu> m_menu;
    wxWindow* m_close;
    WindowReg* m_reg = nullptr;
    class QuorDeskController* m_ctrl = nullptr;
};

/// The input light and chooser: the input kind (none, ECU, file) over the button and the ECU link on
/// top; its menu switches the gauges' input.
class SelectInputIcon : public PushToolIcon
{
public:
    static const int idInputECUFast;
    static const int idInputECU;
    static const int idInputFile;
    static const int idInputNone;

    SelectInputIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos,
                    class RTDataMgrBase* dataMgr);
    ~SelectInputIcon() override;
    void SetDataMgr(class RTDataMgrBase* dataMgr);
    /// The controller must outlive the icon.
    void SetQuorDeskController(class QuorDeskController* ctrl);
    void SetMenuState();
    void showEcuState();
    wxMenu* menu() const { return m_menu.get(); }
    wxBitmapLayer* layer(const wxString& file) { return m_layers[file]; }

    void OnSelectGaugeInput(wxCommandEvent& event);

protected:
    void released() override;

private:
    void OnECUEvent(class ECUEvent& event);
    void OnECUCommState(class ECUCommEvent& event);

    std::unique_ptr<wxMenu> m_menu;
    std::map<wxString, wxBitmapLayer*> m_layers;
    class RTDataMgrBase* m_dataMgr = nullptr;
    class QuorDeskController* m_ctrl = nullptr;
    int m_ecuState = 0;
    int m_ecuLinkState = 0;
};

/// A coloured state light labelled with its type (the part of its name after the last ".").
class StateIcon : public QuorToolIconBase
{
public:
    enum
    {
        Red = 0,
        Green = 1,
        Yellow = 2,
        White = 3
    };

    StateIcon(wxWindow* parent, int id, const wxString& iconFolder, const wxString& name, const wxPoint& pos);
    void IconInit() override;

    const wxString& type() const { return m_type; }
    int currentState() const { return m_currentState; }
    wxBitmapLayer* normalLayer(int state) { return m_normal[state]; }
    wxBitmapLayer* pressedLayer(int state) { return m_pressed[state]; }

    /// New ECU or GPS values from the controller's events; the light follows.
    void setEcuState(int ecuState, int ecuLinkState);
    void setGpsState(int gpsState, int gpsLinkState);
    static int ecuLight(int ecuState, int ecuLinkState);
    static int gpsLight(int gpsState, int gpsLinkState);

private:
    void show(int state);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    wxBitmapLayerHash m_normal;
    wxBitmapLayerHash m_pressed;
    wxString m_type;
    int m_ecuState = 0;
    int m_ecuLinkState = 0;
    int m_gpsState = 0;
    int m_gpsLinkState = 1;
    int m_currentState = 0;
};

/// The device light: red when no device, white when the port or controller is off, green with the
/// device's short name when one is connected. A release starts or stops the given process.
class DevicesIcon : public QuorToolIconBase
{
public:
    enum State
    {
        NotFound = 0,
        Off = 1,
        Arm = 2,
        K7 = 3,
        Zelta = 4,
        Aim = 5
    };

    /// `deviceEvents` (may be null) is the device controller's event source; it must outlive the icon.
    DevicesIcon(wxWindow* parent, int id, const wxString& iconFolder, const wxPoint& pos,
                wxEvtHandler* deviceEvents, class ProcessBase* process);
    ~DevicesIcon() override;
    void IconInit() override;

    void refreshDevice(int deviceKind);
    void refresh(State state);
    State currentState() const { return m_state; }
    wxBitmapLayer* normalLayer(int state) { return m_normal[state]; }
    static State stateOfDevice(int deviceKind);

private:
    void OnDeviceControllerEvent(class QuorDeviceControllerEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    wxBitmapLayerHash m_normal;
    wxBitmapLayerHash m_pressed;
    State m_state = NotFound;
    wxEvtHandler* m_events;
    class ProcessBase* m_process;
};

/// The GPS light: offline, no fix, data or silent receiver, from the GPS link's events. Clicks do
/// nothing.
class GPSIcon : public QuorToolIconBase, public ObserverBase
{
public:
    /// `gpsEvents` (may be null) must outlive the icon once connectEventHandler() is called.
    GPSIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos, wxEvtHandler* gpsEvents,
            class RTDataMgrBase* dataMgr);
    ~GPSIcon() override;
    void IconInit() override;
    void SetDataMgr(class RTDataMgrBase* dataMgr);
    void connectEventHandler();
    void show();

    int gpsState() const { return m_gpsState; }
    int gpsCommState() const { return m_gpsCommState; }
    /// The picture file for the two values; empty when the picture stays.
    static wxString pictureFor(int gpsState, int gpsCommState);
    wxBitmapLayer* layer(const wxString& file) { return m_layers[file]; }

    void notify(int) override {}
    void notify(int, int) override {}
    void notify(const wxString&) override {}
    void Init(const wxString&, const wxString&, int) override {}

private:
    void OnGpsEvent(class GPSEvent& event);
    void OnGpsCommState(class GPSCommEvent& event);

    class RTDataMgrBase* m_dataMgr = nullptr;
    wxEvtHandler* m_events;
    bool m_connected = false;
    std::map<wxString, wxBitmapLayer*> m_layers;
    int m_gpsState = 0;
    int m_gpsCommState = 1;
};

/// A small dark panel with one white text line.
class QuorStateWidget : public wxControl
{
public:
    QuorStateWidget(wxWindow* parent, int id, wxPoint pos, wxSize size, long style, bool show);
    ~QuorStateWidget() override;
    wxStaticText* text() const { return m_text; }

private:
    wxStaticText* m_text;
};
