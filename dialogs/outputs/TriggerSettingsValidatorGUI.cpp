/*
 * Shows the outcome of a validation in a list inside an AUI-managed frame. The constructor loads
 * the rules and builds the window; each validate call then hands fresh values to the evaluator and
 * refills the list from the rules it returns. The mouse handlers form a small state machine around
 * m_moving: a press records the start points and captures the mouse, motion moves the frame, and
 * release, lost capture or closing ends the move.
 */
#include "dialogs/outputs/TriggerSettingsValidatorGUI.h"

#include "common/DirHelper.h"
#include "common/ui/ProgramIcon.h"

#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

wxBEGIN_EVENT_TABLE(TriggerSettingsValidatorGUI, wxFrame)
    EVT_LEFT_DOWN(TriggerSettingsValidatorGUI::OnLeftDown)
wxEND_EVENT_TABLE()

namespace {

/// Presses this close to the right edge belong to the pane caption's own buttons.
const int kButtonStrip = 22;

/// A row icon from the icons folder at 16 x 16; a plain mark of `colour` when the file is not installed.
wxBitmap rowIcon(const wxString& file, const wxColour& colour)
{
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + file;
    if (wxFileName::FileExists(path))
    {
        wxImage image(path, wxBITMAP_TYPE_PNG);
        if (image.IsOk())
        {
            if (image.GetWidth() != 16 || image.GetHeight() != 16)
                image.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
            return wxBitmap(image);
        }
    }
    wxBitmap bitmap(16, 16, 24);
    {
        // The inner scope destroys the device context first, since a bitmap must not be selected
        // into one while the mask is made from it.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetBrush(wxBrush(colour));
        dc.SetPen(wxPen(colour));
        dc.DrawCircle(8, 8, 6);
    }
    // White becomes transparent, leaving just the disc; the bitmap takes ownership of the mask.
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

} // namespace

TriggerSettingsValidatorGUI::TriggerSettingsValidatorGUI(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Trigger Settings Validation Result", wxDefaultPosition, wxDefaultSize,
              wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT)
{
    // m_values is still empty here: the evaluator starts without inputs and gets them with each
    // validate call.
    auto* evaluator = new TriggerSettingsValidator_NT(m_values);
    m_evaluator.reset(evaluator);
    evaluator->parseXML(DirHelper::GetPath(DH_CONFIG, true) + TriggerSettingsValidator_NT::FileName);
    setProgramIcon(this);
    buildGUI();
    const wxSize display = wxGetDisplaySize();
    const wxSize size = GetSize();
    // Centres the frame: one of 400 x 300 on a 1920 x 1080 display goes to (760, 390).
    Move((display.x - size.x) / 2, (display.y - size.y) / 2);
}

TriggerSettingsValidatorGUI::~TriggerSettingsValidatorGUI()
{
    if (HasCapture())
        ReleaseMouse();
    // The manager has hooked itself into the frame's event handling and must be detached before
    // the frame is gone.
    m_manager->UnInit();
}

void TriggerSettingsValidatorGUI::buildGUI()
{
    m_manager = std::make_unique<wxAuiManager>(
        this, wxAUI_MGR_ALLOW_ACTIVE_PANE | wxAUI_MGR_TRANSPARENT_DRAG | wxAUI_MGR_TRANSPARENT_HINT |
                  wxAUI_MGR_HINT_FADE | wxAUI_MGR_NO_VENETIAN_BLINDS_FADE);
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    m_manager->AddPane(m_list, wxAuiPaneInfo()
                                   .Name("name")
                                   .Caption("Validation result")
                                   .CenterPane()
                                   .DefaultPane()
                                   .DestroyOnClose(true)
                                   .CaptionVisible(true)
                                   .CloseButton(true)
                                   .PaneBorder(true));
    // The manager sees the frame's presses before it handles them itself: a press on the pane caption
    // moves the window instead of starting a drag of the pane.
    m_manager->Bind(wxEVT_LEFT_DOWN, &TriggerSettingsValidatorGUI::OnLeftDown, this);
    m_manager->Bind(wxEVT_MOTION, &TriggerSettingsValidatorGUI::OnMotion, this);
    m_manager->Bind(wxEVT_LEFT_UP, &TriggerSettingsValidatorGUI::OnLeftUp, this);
    m_manager->Bind(wxEVT_AUI_PANE_CLOSE, &TriggerSettingsValidatorGUI::OnClose, this);
    // wxWidgets requires a window that captures the mouse to handle the loss of that capture.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &TriggerSettingsValidatorGUI::OnCaptureLost, this);
    // Added panes are laid out only once Update is called.
    m_manager->Update();
    addHeader();

    // The order is fixed: indices 0 to 2 are the values of Rule::type, and 3 is the mark of the
    // row shown when nothing failed.
    auto* images = new wxImageList(16, 16, true, 1);
    images->Add(rowIcon("qmark.png", wxColour(0, 0, 200)));
    images->Add(rowIcon("ul-warning-m.png", wxColour(230, 160, 0)));
    images->Add(rowIcon("red_x.png", wxColour(200, 0, 0)));
    images->Add(rowIcon("green_cm.png", wxColour(0, 160, 0)));
    // AssignImageList passes ownership to the control, so the list is not deleted here;
    // SetImageList would leave that to the caller.
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
}

void TriggerSettingsValidatorGUI::addHeader()
{
    m_list->InsertColumn(0, " ", wxLIST_FORMAT_LEFT, 22);
    m_list->InsertColumn(1, "Message", wxLIST_FORMAT_LEFT, 350);
}

void TriggerSettingsValidatorGUI::validate(const DoubleHash& values)
{
    m_evaluator->setVariables(values);
    std::vector<Rule> rules;
    m_evaluator->validate(rules);
    updateResult(rules);
}

void TriggerSettingsValidatorGUI::updateResult(const std::vector<Rule>& rules)
{
    // ClearAll removes the columns along with the rows, so the header has to be added again before
    // any item.
    m_list->ClearAll();
    addHeader();
    if (rules.empty())
    {
        m_list->InsertItem(0, "", 3);
        m_list->SetItem(0, 1, "All settings are OK");
        return;
    }
    for (size_t i = 0; i < rules.size(); ++i)
    {
        const long row = m_list->InsertItem(static_cast<long>(i), "", rules[i].type);
        m_list->SetItem(row, 1, rules[i].message);
    }
}

void TriggerSettingsValidatorGUI::OnLeftDown(wxMouseEvent& event)
{
    // Skipping passes the press on to the manager, which keeps its caption button working. With a
    // frame 400 wide, presses from x = 378 on are left to it.
    if (m_moving || event.GetX() >= GetSize().x - kButtonStrip)
    {
        event.Skip();
        return;
    }
    // The frame has no caption of its own: the move follows the pointer while the mouse is captured.
    m_pressAt = wxGetMousePosition();
    m_frameAt = GetPosition();
    m_moving = true;
    if (!HasCapture())
        CaptureMouse();
}

void TriggerSettingsValidatorGUI::OnMotion(wxMouseEvent& event)
{
    if (!m_moving)
    {
        event.Skip();
        return;
    }
    // Screen coordinates, because client coordinates would shift with the moving frame. Measuring
    // from the press avoids adding up rounding or missed events: pressed at (500, 300) with the
    // frame at (400, 280), a pointer at (520, 310) puts the frame at (420, 290).
    const wxPoint now = wxGetMousePosition();
    Move(m_frameAt + (now - m_pressAt));
}

void TriggerSettingsValidatorGUI::OnLeftUp(wxMouseEvent& event)
{
    if (!m_moving)
    {
        event.Skip();
        return;
    }
    endMove();
}

void TriggerSettingsValidatorGUI::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone, so only the flag is reset; calling ReleaseMouse without holding
    // it is an error in wxWidgets.
    m_moving = false;
}

void TriggerSettingsValidatorGUI::endMove()
{
    m_moving = false;
    // The test allows a call when no move is under way, as OnClose makes.
    if (HasCapture())
        ReleaseMouse();
}

void TriggerSettingsValidatorGUI::OnClose(wxAuiManagerEvent& event)
{
    event.Skip();
    endMove();
    // Destroy defers the deletion of a top-level window to idle time, so the manager can finish
    // dispatching this event. The capture is given up before that.
    Destroy();
}
