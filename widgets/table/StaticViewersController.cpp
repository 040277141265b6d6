#include "widgets/table/StaticViewersController.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/HelpUtil.h"
#include "config/QDPreferences.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

StaticViewersController::~StaticViewersController()
{
    unregisterViewers();
}

void StaticViewersController::addViewer(STDataViewerBase* viewer)
{
    if (!viewer)
        return;
    m_viewers.push_back(viewer);
    if (m_dataMgr)
    {
        viewer->SetDataMgr(m_dataMgr);
        m_dataMgr->RegisterViewer(viewer);
    }
}

void StaticViewersController::removeViewer(STDataViewerBase* viewer)
{
    m_viewers.erase(std::remove(m_viewers.begin(), m_viewers.end(), viewer), m_viewers.end());
}

void StaticViewersController::clearViewers()
{
    std::vector<STDataViewerBase*> viewers;
    viewers.swap(m_viewers);
    for (STDataViewerBase* v : viewers)
        delete v;
}

void StaticViewersController::unregisterViewers()
{
    for (STDataViewerBase* v : m_viewers)
        if (v->m_dataMgr)
            v->m_dataMgr->UnRegisterViewer(v);
}

void StaticViewersController::updateData(bool)
{
    for (STDataViewerBase* v : m_viewers)
        v->update();
}

void StaticViewersController::showHelp()
{
    // A window whose description names no page gets the settings windows' page.
    if (m_ownerWindow)
        HelpUtil::showDialogHelp(m_ownerWindow, m_helpTopic);
}

void StaticViewersController::refreshData()
{
    if (m_dataMgr)
        m_dataMgr->requestReadPage();
}

void StaticViewersController::readData()
{
    if (m_dataMgr && !m_dataMgr->m_online)
    {
        if (m_dataMgr->writesWaitForTheRead() && heldWhileTheEcuIsRead("Refresh", [this] { refreshData(); }))
            return;
        // With nothing to wait for (the link switched off or stopped) the read is told not run: the pages
        // last read are not put over what was typed. The button pressed is pressable again.
        if (toldNotRun("Refresh"))
            return;
    }
    refreshData();
}

bool StaticViewersController::heldWhileTheEcuIsRead(const wxString& button, std::function<void()> run)
{
    std::weak_ptr<bool> alive = m_alive;
    std::function<void()> held = [alive, run = std::move(run)] {
        if (alive.lock())
            run();
    };
    // A window the program gave no hold of its own waits by its dialog's name in the data manager's.
    const bool waits =
        m_hold ? m_hold(button, std::move(held))
               : m_dataMgr && m_dataMgr->holdForTheRead(windowName() + " > " + button, std::move(held));
    if (!waits)
        return false;
    for (STDataViewerBase* v : m_viewers)
        v->updateModel();
    return true;
}

bool StaticViewersController::toldNotRun(const wxString& button)
{
    if (!m_dataMgr || m_dataMgr->m_online || !m_dataMgr->tellNotRun(windowName() + " > " + button))
        return false;
    // What the fields hold is kept in the edited copy, unwritten, for the question of the next connection.
    for (STDataViewerBase* v : m_viewers)
    {
        v->updateModel();
        if (button != "Refresh")
            v->requestWrite();
    }
    m_dataMgr->updateRegisteredViewers();
    return true;
}

void StaticViewersController::writeData()
{
    // Off line with nothing to wait for (the link switched off or stopped) it is told, not dropped.
    if (!heldWhileTheEcuIsRead("Send", [this] { writeDataNow(); }) && !toldNotRun("Send"))
        writeDataNow();
}

void StaticViewersController::writeDataNow()
{
    if (!m_dataMgr || !m_dataMgr->m_online)
        return;
    if (QDPreferences::GetValueLong("/general/enableWriteBurnAll", wxVariant(0L)) != 0)
    {
        // Wanted by those who set it, but it sends the pending edits of every open window, not only
        // this one's: the log says so.
        Logger::log(LOG_MESSAGE,
                    "Send of \"" + m_dialogName +
                        "\" writes the values of every open window (/general/enableWriteBurnAll).");
        m_dataMgr->requestWriteAll();
        m_dataMgr->updateRegisteredViewers();
        return;
    }
    m_dataMgr->requestWriteCamshaftLocker();
    for (STDataViewerBase* v : m_viewers)
    {
        v->updateModel();
        v->requestWrite();
    }
    refreshData();
}

void StaticViewersController::changeToPreviousDialog()
{
    sendBeforeStep();
    if (m_dialogMgr)
        m_dialogMgr->changeToPreviousDialog(m_dialogName);
}

void StaticViewersController::changeToNextDialog()
{
    sendBeforeStep();
    if (m_dialogMgr)
        m_dialogMgr->changeToNextDialog(m_dialogName);
}

void StaticViewersController::sendBeforeStep()
{
    // Offline the manager keeps them queued, so a step never loses what was typed.
    for (STDataViewerBase* v : m_viewers)
    {
        v->updateModel();
        v->requestWrite();
    }
    if (m_dataMgr && m_dataMgr->m_online)
        refreshData();
}

bool StaticViewersController::hasNextDialog()
{
    return m_dialogMgr && m_dialogMgr->hasNextDialog(m_dialogName);
}

bool StaticViewersController::hasPrevDialog()
{
    return m_dialogMgr && m_dialogMgr->hasPrevDialog(m_dialogName);
}

void StaticViewersController::burnData()
{
    if (!heldWhileTheEcuIsRead("Burn", [this] { burnDataNow(); }) && !toldNotRun("Burn"))
        burnDataNow();
}

void StaticViewersController::burnDataNow()
{
    if (!m_dataMgr || !m_dataMgr->m_online)
        return;
    writeDataNow();
    m_dataMgr->requestBurn();
}

// ---- button panel

StaticControlPanel::StaticControlPanel(wxWindow* parent, StaticControlPanelClientIF* client,
                                       STDataMgrBase* manager, int buttons, int id, const wxPoint& pos,
                                       const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style), m_client(client)
{
    if (manager)
    {
        SetDataMgr(manager);
        manager->RegisterViewer(this);
    }
    struct ButtonText
    {
        int bit;
        const char* label;
        const char* tip;
        bool exactFit;
    };
    static const ButtonText buttonTexts[] = {{REFRESH, "Refresh", "Read data from ECU\nHotkey: Alt-R", true},
                                             {SEND, "Send", "Send data to ECU\nHotkey: Alt-W", true},
                                             {BURN, "Burn", "Burn data to ECU\nHotkey: Alt-B", true},
                                             {REMAP, "Remap", nullptr, false},
                                             {REMAP_DIALOG, "Remap", nullptr, false},
                                             {IMPORT, "Import", nullptr, true},
                                             {EXPORT, "Export", nullptr, false},
                                             {START_CAL, "Start Cal.", nullptr, false},
                                             {STOP_CAL, "Stop Cal.", nullptr, false},
                                             {PREV, "<", nullptr, true},
                                             {NEXT, ">", nullptr, true},
                                             {CLOSE, "Close", nullptr, true}};
    // Data buttons on the left, "<" and ">" together after a stretch, "Close" at the right edge.
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    for (const ButtonText& s : buttonTexts)
    {
        if (!(buttons & s.bit))
            continue;
        if (s.bit == PREV || s.bit == CLOSE)
            sizer->AddStretchSpacer(1);
        // A button's window id is its bit: the row finds its buttons by the bits that ask for them.
        auto* b = new wxButton(this, s.bit, s.label, wxDefaultPosition, wxDefaultSize,
                               s.exactFit ? wxBU_EXACTFIT : 0);
        // A fitted button is as narrow as its label, but the theme draws its frame inside that width:
        // half a character on each side keeps the label off the frame.
        if (s.exactFit)
            b->SetMinSize(wxSize(b->GetBestSize().x + b->GetCharWidth(), -1));
        if (s.tip)
            b->SetToolTip(s.tip);
        const int bit = s.bit;
        b->Bind(wxEVT_BUTTON, [this, bit](wxCommandEvent&) { onButton(bit); });
        sizer->Add(b, 0, 0, 0);
        m_buttons.emplace_back(s.bit, b);
        // The neighbours are looked up once, when the row is made.
        if (s.bit == PREV)
            b->Enable(client && client->hasPrevDialog());
        else if (s.bit == NEXT)
            b->Enable(client && client->hasNextDialog());
    }
    sizer->Add(10, 10);
    sizer->SetSizeHints(this);
    SetInitialSize(wxDefaultSize);
    update();
}

std::function<bool(wxWindow* parent, wxString& path)> StaticControlPanel::s_chooseImportFile;

void StaticControlPanel::onButton(int bit)
{
    if (bit == CLOSE)
    {
        Logger::log(LOG_MESSAGE, "StaticControlPanel::OnButton() Close");
        if (GetParent())
            GetParent()->Close(false);
        return;
    }
    if (!m_client)
        return;
    switch (bit)
    {
    case REFRESH:
        // Pressed once until the manager has something new to show.
        enableButton(REFRESH, false);
        m_client->readData();
        break;
    case SEND:
        m_client->writeData();
        break;
    case BURN:
        m_client->burnData();
        break;
    case REMAP:
        m_client->remap();
        break;
    case REMAP_DIALOG:
        m_client->showRemapDialog();
        break;
    case IMPORT: {
        wxString path;
        bool chosen = false;
        if (s_chooseImportFile)
            chosen = s_chooseImportFile(this, path);
        else
        {
            wxFileDialog dialog(
                this, "Choose a file", DirHelper::GetPath(DH_WORKDIR, true), wxString(),
                "QuorCfg files (*.quorcfg)|*.quorcfg|MSQ files (*.msq)|*.msq|Any files (*.*)|*.*",
                wxFD_OPEN | wxFD_FILE_MUST_EXIST);
            chosen = dialog.ShowModal() == wxID_OK;
            if (chosen)
                path = dialog.GetPath();
        }
        if (chosen && !path.empty())
            m_client->importFromFile(path);
        break;
    }
    case PREV:
        m_client->changeToPreviousDialog();
        break;
    case NEXT:
        m_client->changeToNextDialog();
        break;
    case START_CAL:
        Logger::log(LOG_MESSAGE, "StaticControlPanel::OnButton() Start Clalibration()");
        m_client->startCalibration();
        break;
    case STOP_CAL:
        m_client->stopCalibration();
        break;
    default:
        break;
    }
}

StaticControlPanel::~StaticControlPanel()
{
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
}

void StaticControlPanel::update()
{
    enableButton(REFRESH, true);
    // Offline nothing can be sent or burnt, whatever waits: the marks would promise what no press does.
    // While the link reads the ECU again (after a replug as after a lend) a press waits for the read.
    if (m_dataMgr && ((m_dataMgr->m_connected && m_dataMgr->m_online) || m_dataMgr->writesWaitForTheRead()))
    {
        enableButtons(true);
        const bool unsent = !m_dataMgr->m_writingQueue.empty();
        setButtonHighlighted(SEND, unsent);
        setButtonHighlighted(BURN, unsent || !m_dataMgr->m_burningQueue.empty());
    }
    else
    {
        enableButtons(false);
        setButtonHighlighted(SEND, false);
        setButtonHighlighted(BURN, false);
    }
}

void StaticControlPanel::disableCalibration(const wxString& tip)
{
    for (int bit : {START_CAL, STOP_CAL})
        if (wxButton* button = findButton(bit))
        {
            button->Disable();
            button->SetToolTip(tip);
        }
}

void StaticControlPanel::enableButton(int bit, bool enable)
{
    if (wxButton* button = findButton(bit))
        button->Enable(enable);
}

void StaticControlPanel::enableButtons(bool enable)
{
    enableButton(SEND, enable);
    enableButton(BURN, enable);
}

bool StaticControlPanel::isButtonHighlighted(int bit) const
{
    wxButton* button = findButton(bit);
    return button && button->GetBackgroundColour() != wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

void StaticControlPanel::setButtonHighlighted(int bit, bool highlighted)
{
    if (!IsEnabled())
        enableButtons(false);
    wxButton* button = findButton(bit);
    if (!button || isButtonHighlighted(bit) == highlighted)
        return;
    wxFont font = button->GetFont();
    if (highlighted)
    {
        button->SetBackgroundColour(*wxRED);
        font.SetWeight(wxFONTWEIGHT_BOLD);
    }
    else
    {
        button->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
        font.SetWeight(wxFONTWEIGHT_NORMAL);
    }
    button->SetFont(font);
    Refresh();
}

wxButton* StaticControlPanel::findButton(int bit) const
{
    for (const auto& [b, button] : m_buttons)
        if (b == bit)
            return button;
    return nullptr;
}
