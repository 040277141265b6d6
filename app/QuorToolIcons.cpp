/*
 * Builds picture buttons and state lights that change their look by handing another layer to the
 * layer handler and asking for a repaint. The constructors load the layers, and the base class
 * owns them, so pointers and maps in the derived icons only refer to them. PushToolIcon turns
 * mouse down and up into the pressed() and released() hooks, while the lights are driven by events
 * or setter calls. IconInit has to follow construction, because it puts the first picture in place
 * and sizes the control to it. Icons that bind to an outside event source unbind in their
 * destructors.
 */
#include "app/QuorToolIcons.h"

#include "app/QuorDeskController.h"
#include "app/WindowReg.h"
#include "app/WindowRegistry.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/DirHelper.h"
#include "common/LinkStateEvents.h"
#include "common/Logger.h"
#include "common/ProcessBase.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "data/RTDataMgr.h"
#include "drawing/DrawHelper.h"
#include "firmware/ui/FirmwareInfoDialog.h"
#include "firstwindows/FileDialog.h"
#include "firstwindows/GeneralConfigFrame.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

QuorToolIconBase::QuorToolIconBase(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos,
                                   wxString defaultFile, wxSize size, long style, wxString)
    : m_layerHandler(new LayerHandler), m_defaultFile(defaultFile), m_size(size), m_iconFolder(iconFolder),
      m_defaultLayer(new wxBitmapLayer)
{
    Create(parent, id, pos, size, style, wxDefaultValidator, "QuorToolIconBase");
    Hide();
    // Tells wxWidgets not to erase the background before a paint event. OnPaint fills the whole
    // area itself, so a separate erase would only cause flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &QuorToolIconBase::OnPaint, this);
}

QuorToolIconBase::~QuorToolIconBase() = default;

void QuorToolIconBase::IconInitBase(wxBitmapLayer* layer)
{
    if (layer && layer->GetBitmap().IsOk())
        m_layerHandler->AddBitmap(layer);
    else
    {
        wxString path = m_iconFolder + m_defaultFile;
        if (!wxFileName::FileExists(path))
            path = m_iconFolder + "default.png";
        // With neither file present nothing is added, and the control keeps the size it was
        // created with.
        if (!wxFileName::FileExists(path))
            return;
        m_defaultLayer->LoadFile(path);
        m_layerHandler->AddBitmap(m_defaultLayer.get());
    }
    // The base picture decides the size even when layers of other depths exist. A position of -1
    // with size flags 0 leaves the control where it is, and a base layer without pixels shrinks it
    // to 0 by 0.
    if (wxBitmapLayer* base = m_layerHandler->GetBitmapPtrByDepth(0))
    {
        const wxBitmap& b = base->GetBitmap();
        SetSize(-1, -1, b.IsOk() ? b.GetWidth() : 0, b.IsOk() ? b.GetHeight() : 0, 0);
    }
}

// The shape is the full rectangle of the control; transparent parts of the pictures are not cut
// out.
wxRegion QuorToolIconBase::GetShape() const
{
    const wxSize size = GetSize();
    return wxRegion(0, 0, size.x, size.y);
}

void QuorToolIconBase::InitBmpTinyChar(wxMemoryDC& dc, wxBitmapLayerHash::iterator it, const wxSize& offset)
{
    wxBitmapLayer* layer = it->second;
    wxBitmap& bitmap = layer->GetBitmap();
    // Text is drawn into pixels: a layer without pixels keeps none.
    if (!bitmap.IsOk())
        return;
    // Centres the text, then shifts it: in a bitmap 100 wide, text 40 wide starts at x = 30, or at
    // 31 with an offset of 1. Text wider than the bitmap gets a negative start and is cut off on
    // both sides.
    const wxSize text = DrawHelper::GetTinyTextExtent(layer->GetText());
    const int x = (bitmap.GetWidth() - text.x) / 2 + offset.x;
    const int y = (bitmap.GetHeight() - text.y) / 2 + offset.y;
    dc.SelectObject(bitmap);
    DrawHelper::DrawTinyText(&dc, layer->GetText(), wxPoint(x, y), wxColour(0, 0, 0, 255), false);
    // Releases the bitmap from the DC. A bitmap can be selected into only one DC at a time, and
    // the caller reuses this DC for the next layer.
    dc.SelectObject(wxNullBitmap);
}

wxBitmapLayer* QuorToolIconBase::makeLayer(const wxString& file, signed char depth, const wxString& text)
{
    // The vector holds pointers, so the returned address stays valid when the vector grows. It
    // lasts as long as the icon does.
    m_owned.push_back(std::make_unique<wxBitmapLayer>(m_iconFolder + file, depth, text));
    return m_owned.back().get();
}

void QuorToolIconBase::showLayer(wxBitmapLayer* layer)
{
    m_layerHandler->AddBitmap(layer);
    // Only marks the control for repainting, without erasing; the new picture appears when OnPaint
    // runs.
    Refresh(false);
}

void QuorToolIconBase::OnPaint(wxPaintEvent&)
{
    // Drawing goes to a memory bitmap that is copied to the screen when dc is destroyed, so the
    // black fill and the separate layers are not seen one after another.
    wxBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    m_layerHandler->DrawBitmaps(dc);
}

namespace {
const long s_iconStyle = wxBORDER_NONE | wxSTAY_ON_TOP;
const wxSize s_iconSize(100, 100);

// Name of the pressed picture: "hide.png" gives "hide-down.png". The name needs an extension,
// since BeforeLast returns an empty string when there is no dot.
wxString downFile(const wxString& file)
{
    return file.BeforeLast('.') + "-down.png";
}
} // namespace

PushToolIcon::PushToolIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos,
                           const wxString& file)
    : QuorToolIconBase(parent, id, iconFolder, pos, file, s_iconSize, s_iconStyle, wxPanelNameStr)
{
    // Both layers use depth 0, the depth IconInitBase takes the size from.
    m_normal = makeLayer(file);
    m_pressed = makeLayer(downFile(file));
    Bind(wxEVT_LEFT_DOWN, &PushToolIcon::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &PushToolIcon::OnLeftUp, this);
}

void PushToolIcon::OnLeftDown(wxMouseEvent&)
{
    // The hook runs before the picture changes on a press and after it on a release, so a
    // released() that opens a menu or closes the window starts with the normal layer already set.
    pressed();
    showLayer(m_pressed);
}

void PushToolIcon::OnLeftUp(wxMouseEvent&)
{
    showLayer(m_normal);
    released();
}

ExitIcon::ExitIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos)
    : PushToolIcon(parent, id, iconFolder, pos, "officon.png"), m_close(parent)
{
}

void ExitIcon::released()
{
    if (m_close)
        m_close->Close(false);
}

HideIcon::HideIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos)
    : PushToolIcon(parent, id, iconFolder, pos, "hide.png")
{
}

void HideIcon::pressed()
{
    Logger::log(0, "HideIcon::OnLeftDown");
}

void HideIcon::released()
{
    Logger::log(0, "HideIcon::OnLeftUp");
    // Without a registry the click changes only the picture and the log. FileIcon::OnMenuMinimize
    // makes the same two calls in the same order.
    if (m_reg)
    {
        m_reg->UpdateList();
        m_reg->Minimize();
    }
}

ScreenIcon::ScreenIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos)
    : PushToolIcon(parent, id, iconFolder, pos, "screen.png")
{
}

void ScreenIcon::released()
{
    if (m_menu)
        PopupMenu(m_menu);
}

// These ids are allocated during static initialisation, so they are not compile-time constants and
// cannot be case labels. Static initialisers in other source files must not rely on them being set
// yet.
const int FileIcon::idFIMenuFwInfo = wxNewId();
const int FileIcon::idFIMenuAbout = wxNewId();
const int FileIcon::idFIMenuProtocolConfig = wxNewId();
const int FileIcon::idFIMenuMinimize = wxNewId();
const int FileIcon::idFIMenuClose = wxNewId();

FileIcon::FileIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos)
    : PushToolIcon(parent, id, iconFolder, pos, "file.png"), m_menu(std::make_unique<wxMenu>()),
      m_close(parent)
{
    m_menu->Append(idFIMenuFwInfo, "Firmware Info");
    m_menu->Append(idFIMenuAbout, "About");
    m_menu->Append(idFIMenuProtocolConfig, "Default protocol");
    m_menu->AppendSeparator();
    m_menu->Append(idFIMenuMinimize, "Minimize");
    m_menu->AppendSeparator();
    m_menu->Append(idFIMenuClose, "Exit");
    // The parent menu takes ownership of the submenu and deletes it.
    m_menu->AppendSubMenu(new wxMenu, "Userdialog test");
    Bind(wxEVT_MENU, &FileIcon::OnMenuFwInfo, this, idFIMenuFwInfo);
    Bind(wxEVT_MENU, &FileIcon::OnMenuAbout, this, idFIMenuAbout);
    Bind(wxEVT_MENU, &FileIcon::OnProtocolConfig, this, idFIMenuProtocolConfig);
    Bind(wxEVT_MENU, &FileIcon::OnMenuMinimize, this, idFIMenuMinimize);
    Bind(wxEVT_MENU, &FileIcon::OnMenuClose, this, idFIMenuClose);
}

FileIcon::~FileIcon() = default;

void FileIcon::released()
{
    // The chosen command is sent to this control, where the constructor's bindings pick it up.
    PopupMenu(m_menu.get());
}

void FileIcon::OnMenuFwInfo(wxCommandEvent&)
{
    if (!m_ctrl)
        return;
    // The dialog lives on the stack, and ShowModal keeps this handler waiting until it is closed.
    FirmwareInfoDialog dialog(this, m_ctrl->getFirmwareInfo(), wxString(), "Firmware Info", 4,
                              wxDefaultPosition);
    dialog.ShowModal();
}

void FileIcon::OnMenuAbout(wxCommandEvent&)
{
    WindowRegistry::Open("About", this, wxID_ANY);
}

void FileIcon::OnProtocolConfig(wxCommandEvent&)
{
    // Created on the heap and shown without blocking, because the frame has to outlive this
    // handler.
    auto* frame = new GeneralConfigFrame(this, -1, "Default Protocol", ConfigHelper2::getConfig(0));
    frame->addGroup("Default protocol");
    wxArrayString protocols;
    protocols.Add("MEGATUNE");
    protocols.Add("VEZA");
    frame->addEntrySelectComboBox("protocol", protocols, "", "/devices", "");
    frame->addGroup("Default read realtime command");
    wxArrayString commands;
    commands.Add("VEZA_RT_MT_NORMAL");
    commands.Add("VEZA_RT_MT_EXT");
    frame->addEntrySelectComboBox("read_realtime", commands, "", "/devices", "");
    frame->selectMainGroup();
    frame->addSaveButton(wxALIGN_RIGHT);
    frame->Centre(wxBOTH);
    frame->Show();
    frame->Raise();
}

void FileIcon::OnMenuMinimize(wxCommandEvent&)
{
    if (!m_reg)
        return;
    m_reg->UpdateList();
    m_reg->Minimize();
}

void FileIcon::OnMenuClose(wxCommandEvent&)
{
    if (m_close)
        m_close->Close(false);
}

const int SelectInputIcon::idInputECUFast = wxNewId();
const int SelectInputIcon::idInputECU = wxNewId();
const int SelectInputIcon::idInputFile = wxNewId();
const int SelectInputIcon::idInputNone = wxNewId();

SelectInputIcon::SelectInputIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos,
                                 RTDataMgrBase* dataMgr)
    : PushToolIcon(parent, id, iconFolder, pos, "input.png"), m_menu(std::make_unique<wxMenu>())
{
    Logger::log(0, "SelectInputIcon::SelectInputIcon CTOR start");
    m_menu->AppendRadioItem(idInputNone, wxGetTranslation("None"));
    m_menu->AppendRadioItem(idInputECUFast, wxGetTranslation("ECU"));
    m_menu->AppendRadioItem(idInputFile, wxGetTranslation("File"));
    // Input pictures go to depth 10 and link pictures to depth 20, apart from the button's own
    // depth 0, so a press or a change of one kind does not replace the others.
    for (const char* file : {"inputFile.png", "inputECU.png", "inputNone.png"})
        m_layers[file] = makeLayer(file, 10);
    for (const char* file : {"ECUconn.png", "ECUnotconn.png"})
        m_layers[file] = makeLayer(file, 20);
    for (int item : {idInputECUFast, idInputECU, idInputFile, idInputNone})
        Bind(wxEVT_MENU, &SelectInputIcon::OnSelectGaugeInput, this, item);
    Bind(wxEVT_ACTIVATE, [](wxActivateEvent& event) {
        Logger::log(0, "SelectInputIcon::OnActivate()");
        event.Skip();
    });
    Logger::log(0, "SelectInputIcon::SelectInputIcon CTOR bef set");
    // Comes after the menu and the layers are built, because it leads to SetMenuState, which
    // checks menu items and looks up layers. A lookup of a missing name would insert a null
    // pointer into the map.
    SetDataMgr(dataMgr);
    Logger::log(0, "SelectInputIcon::SelectInputIcon CTOR END");
}

SelectInputIcon::~SelectInputIcon()
{
    if (m_ctrl)
    {
        m_ctrl->Unbind(wxEVT_ECU, &SelectInputIcon::OnECUEvent, this);
        m_ctrl->Unbind(wxEVT_ECU_COMM, &SelectInputIcon::OnECUCommState, this);
    }
}

void SelectInputIcon::SetDataMgr(RTDataMgrBase* dataMgr)
{
    // Null is ignored, so a manager set earlier stays in use.
    if (!dataMgr)
        return;
    m_dataMgr = dataMgr;
    SetMenuState();
}

void SelectInputIcon::SetQuorDeskController(QuorDeskController* ctrl)
{
    // The first controller is kept and later calls do nothing. This way the handlers are bound
    // once, and the destructor unbinds them from the same object.
    if (m_ctrl || !ctrl)
        return;
    m_ctrl = ctrl;
    m_ctrl->Bind(wxEVT_ECU, &SelectInputIcon::OnECUEvent, this);
    m_ctrl->Bind(wxEVT_ECU_COMM, &SelectInputIcon::OnECUCommState, this);
}

void SelectInputIcon::SetMenuState()
{
    // The input type can be read only from a facade. With another kind of manager, or none, menu
    // and picture stay as they are.
    auto* facade = dynamic_cast<RTDataMgrFacade*>(m_dataMgr);
    if (!facade)
        return;
    wxString file;
    switch (facade->getInputType())
    {
    case 0:
        m_menu->Check(idInputNone, true);
        file = "inputNone.png";
        break;
    case 1:
        // Type 1 changes only the picture; the radio mark stays where it was.
        file = "inputECU.png";
        break;
    case 2:
        m_menu->Check(idInputFile, true);
        file = "inputFile.png";
        break;
    case 4:
        m_menu->Check(idInputECUFast, true);
        file = "inputECU.png";
        break;
    default:
        break;
    }
    // An unlisted type leaves the file name empty, and the previous picture remains.
    if (!file.empty())
        layers().AddBitmap(m_layers[file]);
    Refresh(false);
}

void SelectInputIcon::showEcuState()
{
    // Link and state arrive in separate events, so both last values are kept and combined here.
    // Link 1 with state 1 shows "ECUconn.png"; link 0 shows "ECUnotconn.png" even if the last
    // state was 1.
    layers().AddBitmap(m_layers[m_ecuLinkState != 0 && m_ecuState == 1 ? "ECUconn.png" : "ECUnotconn.png"]);
    Refresh(false);
}

void SelectInputIcon::OnECUEvent(ECUEvent& event)
{
    m_ecuState = event.GetState();
    showEcuState();
    // Lets other handlers bound to the same controller receive the event too.
    event.Skip();
}

void SelectInputIcon::OnECUCommState(ECUCommEvent& event)
{
    m_ecuLinkState = static_cast<int>(event.GetState());
    showEcuState();
    event.Skip();
}

void SelectInputIcon::released()
{
    // The input may have changed by other means since the last click, so the mark is read afresh
    // before the menu opens.
    SetMenuState();
    PopupMenu(m_menu.get());
}

void SelectInputIcon::OnSelectGaugeInput(wxCommandEvent& event)
{
    if (!m_dataMgr)
        return;
    if (event.GetId() == idInputFile && m_ctrl)
    {
        FileDialog dialog(this, FileDialog::COL_NAME | FileDialog::COL_SIZE | FileDialog::COL_DATE, -1,
                          "Open file", wxDefaultPosition, wxSize(240, 320), wxDEFAULT_DIALOG_STYLE);
        dialog.SetCurrentFolder(DirHelper::GetPath(DH_WORKDIR, true));
        // An empty path counts as a cancel, and the current input stays.
        if (dialog.ShowModal() == wxID_OK && !dialog.GetSelectedFilePath().empty())
            m_ctrl->selectInputFile(dialog.GetSelectedFilePath());
    }
    else if (event.GetId() == idInputECUFast && m_ctrl)
    {
        m_ctrl->setECUOnline(true);
        m_ctrl->selectInputECU();
    }
    // wxWidgets has already moved the radio mark to the clicked item. Reading the manager again
    // makes the mark follow the real input, for example after a cancelled file dialog.
    SetMenuState();
}

StateIcon::StateIcon(wxWindow* parent, int id, const wxString& iconFolder, const wxString& name,
                     const wxPoint& pos)
    : QuorToolIconBase(parent, id, iconFolder, pos, "state-white.png", s_iconSize, s_iconStyle,
                       wxPanelNameStr),
      m_type(name.Contains(".") ? name.AfterLast('.') : name)
{
    Logger::log(0, "StateIcon ctor name = " + m_type);
    // Indexed by the state values, so the order must match the enum from Red = 0 to White = 3.
    static const char* const colours[] = {"red", "green", "yellow", "white"};
    for (int s = Red; s <= White; ++s)
    {
        m_normal[s] = makeLayer(wxString("state-") + colours[s] + ".png", 0, m_type);
        m_pressed[s] = makeLayer(wxString("state-") + colours[s] + "-down.png", 0, m_type);
    }
    wxMemoryDC dc;
    for (auto it = m_normal.begin(); it != m_normal.end(); ++it)
        InitBmpTinyChar(dc, it, wxSize(0, 0));
    // The pressed pictures carry their label one pixel further right and down, so the text seems
    // to move with the button. The text is drawn into the bitmaps once, here, and not at paint
    // time.
    for (auto it = m_pressed.begin(); it != m_pressed.end(); ++it)
        InitBmpTinyChar(dc, it, wxSize(1, 1));
    Bind(wxEVT_LEFT_DOWN, &StateIcon::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &StateIcon::OnLeftUp, this);
}

void StateIcon::IconInit()
{
    IconInitBase(m_normal[Red]);
    // Kept in step with the layer just shown, so a click before the first state report uses the
    // red pressed picture.
    m_currentState = Red;
}

int StateIcon::ecuLight(int ecuState, int ecuLinkState)
{
    // A link value of 0 overrides the state: state 1 with link 0 is White, state 3 with link 1 is
    // Green, and state 2 with link 1 is Red.
    if (ecuLinkState == 0)
        return White;
    return (ecuState == 1 || ecuState == 3) ? Green : Red;
}

int StateIcon::gpsLight(int gpsState, int gpsLinkState)
{
    // The link is tested first here as well: state 2 with link 0 is White, but with link 1 it is
    // Yellow. State 0 with a link is Red.
    if (gpsLinkState == 0)
        return White;
    if (gpsState == 1)
        return Green;
    return (gpsState == 2 || gpsState == 3) ? Yellow : Red;
}

void StateIcon::setEcuState(int ecuState, int ecuLinkState)
{
    m_ecuState = ecuState;
    m_ecuLinkState = ecuLinkState;
    // ECU and GPS setters drive the same light, so the most recent call decides the colour.
    show(ecuLight(ecuState, ecuLinkState));
}

void StateIcon::setGpsState(int gpsState, int gpsLinkState)
{
    m_gpsState = gpsState;
    m_gpsLinkState = gpsLinkState;
    show(gpsLight(gpsState, gpsLinkState));
}

void StateIcon::show(int state)
{
    // Remembered so that the mouse handlers can pick the pressed and normal pictures of the same
    // colour. A click does nothing beyond that.
    m_currentState = state;
    showLayer(m_normal[state]);
}

void StateIcon::OnLeftDown(wxMouseEvent&)
{
    showLayer(m_pressed[m_currentState]);
}

void StateIcon::OnLeftUp(wxMouseEvent&)
{
    showLayer(m_normal[m_currentState]);
}

DevicesIcon::DevicesIcon(wxWindow* parent, int id, const wxString& iconFolder, const wxPoint& pos,
                         wxEvtHandler* deviceEvents, ProcessBase* process)
    : QuorToolIconBase(parent, id, iconFolder, pos, "state-white.png", s_iconSize, s_iconStyle,
                       wxPanelNameStr),
      m_events(deviceEvents), m_process(process)
{
    // One row for each State value, in enum order. A new state needs its row at the matching
    // position and a loop bound that covers it.
    static const struct
    {
        const char* colour;
        const char* text;
    } looks[] = {{"red", "N/A"},  {"white", "N/A"}, {"green", "ARM"},
                 {"green", "K7"}, {"green", "ZLT"}, {"green", "AIM"}};
    for (int s = NotFound; s <= Aim; ++s)
    {
        m_normal[s] = makeLayer(wxString("state-") + looks[s].colour + ".png", 0, looks[s].text);
        m_pressed[s] = makeLayer(wxString("state-") + looks[s].colour + "-down.png", 0, looks[s].text);
    }
    wxMemoryDC dc;
    for (auto it = m_normal.begin(); it != m_normal.end(); ++it)
        InitBmpTinyChar(dc, it, wxSize(0, 0));
    for (auto it = m_pressed.begin(); it != m_pressed.end(); ++it)
        InitBmpTinyChar(dc, it, wxSize(1, 1));
    if (m_events)
        m_events->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &DevicesIcon::OnDeviceControllerEvent, this);
    Bind(wxEVT_LEFT_DOWN, &DevicesIcon::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &DevicesIcon::OnLeftUp, this);
}

DevicesIcon::~DevicesIcon()
{
    // The source goes on sending after the icon is gone.
    if (m_events)
        m_events->Unbind(wxEVT_QUOR_DEVICE_CONTROLLER, &DevicesIcon::OnDeviceControllerEvent, this);
}

void DevicesIcon::IconInit()
{
    IconInitBase(m_normal[NotFound]);
    m_state = NotFound;
}

// Device kinds and State values are numbered differently, so a cast will not do: kind 1 is K7,
// whose State value is 3. Unknown kinds show as NotFound.
DevicesIcon::State DevicesIcon::stateOfDevice(int deviceKind)
{
    switch (deviceKind)
    {
    case 1:
        return K7;
    case 2:
        return Zelta;
    case 3:
        return Arm;
    case 4:
        return Aim;
    default:
        return NotFound;
    }
}

void DevicesIcon::refreshDevice(int deviceKind)
{
    refresh(stateOfDevice(deviceKind));
}

void DevicesIcon::refresh(State state)
{
    m_state = state;
    showLayer(m_normal[state]);
}

void DevicesIcon::OnDeviceControllerEvent(QuorDeviceControllerEvent& event)
{
    // Events that change the light end here, while the others are skipped on to further handlers.
    // The device info is read only for the connected and resumed events.
    switch (event.GetId())
    {
    case QDC_EVENT_CANNOT_OPEN_PORT:
    case QDC_EVENT_STOPPED:
        refresh(Off);
        break;
    case QDC_EVENT_DEVICE_NOT_FOUND:
    case QDC_EVENT_DEVICE_DISCONNECTED:
        refresh(NotFound);
        break;
    case QDC_EVENT_DEVICE_CONNECTED:
    case QDC_EVENT_RESUMED:
        refreshDevice(event.getDeviceInfo().getDevice());
        break;
    default:
        event.Skip();
    }
}

void DevicesIcon::OnLeftDown(wxMouseEvent&)
{
    showLayer(m_pressed[m_state]);
}

void DevicesIcon::OnLeftUp(wxMouseEvent&)
{
    showLayer(m_normal[m_state]);
    if (!m_process)
        return;
    // Toggles the process without touching m_state. The light changes colour only when refresh()
    // is called, as the controller's events do.
    if (m_process->isRunning())
        m_process->stop();
    else
        m_process->start(50);
}

GPSIcon::GPSIcon(wxWindow* parent, int id, const wxString& iconFolder, wxPoint pos, wxEvtHandler* gpsEvents,
                 RTDataMgrBase* dataMgr)
    : QuorToolIconBase(parent, id, iconFolder, pos, "tbGPS-offline.png", s_iconSize, s_iconStyle,
                       wxPanelNameStr),
      m_events(gpsEvents)
{
    for (const char* file : {"tbGPS-true.png", "tbGPS-false.png", "tbGPS-warning.png", "tbGPS-offline.png"})
        m_layers[file] = makeLayer(file);
    SetDataMgr(dataMgr);
}

GPSIcon::~GPSIcon()
{
    // m_connected becomes true only after a non-null source was bound, so no separate null test is
    // needed.
    if (m_connected)
    {
        m_events->Unbind(wxEVT_GPS, &GPSIcon::OnGpsEvent, this);
        m_events->Unbind(wxEVT_GPS_COMM, &GPSIcon::OnGpsCommState, this);
    }
}

void GPSIcon::IconInit()
{
    // Agrees with the initial values, state 0 and link 1, for which pictureFor also returns
    // "tbGPS-false.png".
    IconInitBase(m_layers["tbGPS-false.png"]);
}

void GPSIcon::SetDataMgr(RTDataMgrBase* dataMgr)
{
    if (!dataMgr)
        return;
    m_dataMgr = dataMgr;
    Refresh(false);
}

void GPSIcon::connectEventHandler()
{
    // A repeated call does nothing; binding twice would run each handler twice per event.
    if (!m_events || m_connected)
        return;
    m_events->Bind(wxEVT_GPS, &GPSIcon::OnGpsEvent, this);
    m_events->Bind(wxEVT_GPS_COMM, &GPSIcon::OnGpsCommState, this);
    m_connected = true;
}

wxString GPSIcon::pictureFor(int gpsState, int gpsCommState)
{
    // A link value of 0 overrides the fix state: state 2 with link 0 gives the offline picture,
    // with link 1 the warning. State 3 with link 1 gives an empty name.
    if (gpsCommState == 0)
        return "tbGPS-offline.png";
    switch (gpsState)
    {
    case 0:
        return "tbGPS-false.png";
    case 1:
        return "tbGPS-true.png";
    case 2:
        return "tbGPS-warning.png";
    default:
        return wxString();
    }
}

void GPSIcon::show()
{
    Logger::logf(0, "GPSIcon::show() m_gpsState=%i,m_gpsCommState=%i", m_gpsState, m_gpsCommState);
    const wxString file = pictureFor(m_gpsState, m_gpsCommState);
    // An empty name keeps the current layer and must not reach the map, where the lookup would add
    // a null entry.
    if (!file.empty())
        layers().AddBitmap(m_layers[file]);
    Refresh(false);
}

void GPSIcon::OnGpsEvent(GPSEvent& event)
{
    m_gpsState = event.GetState();
    show();
    // Passes the event on, so that other listeners on the same source still get it.
    event.Skip();
}

void GPSIcon::OnGpsCommState(GPSCommEvent& event)
{
    m_gpsCommState = event.GetState();
    show();
    event.Skip();
}

QuorStateWidget::QuorStateWidget(wxWindow* parent, int id, wxPoint pos, wxSize size, long style, bool show)
{
    Logger::log(0, "QuorStateWidget::QuorStateWidget START");
    Create(parent, id, pos, size, style, wxDefaultValidator, "QuorStateWidget");
    Show(show);
    // The text control is a child window, so wxWidgets deletes it together with this widget and
    // m_text needs no delete.
    m_text = new wxStaticText(this, -1, "", wxPoint(10, 10), wxSize(100, 20), 0, "staticText");
    m_text->SetForegroundColour(wxColour(255, 255, 255, 255));
    Logger::log(0, "QuorStateWidget::QuorStateWidget END");
}

QuorStateWidget::~QuorStateWidget()
{
    Logger::log(0, "QuorStateWidget::~QuorStateWidget()");
}
