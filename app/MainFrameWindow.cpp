// The main window as a window: full screen, page changes and the windows it shows on request.

#include "app/MainFrame.h"

#include "app/FrameLayoutHandler.h"
#include "app/KeyText.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "app/ToolBarTools.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/RecentQuorFiles.h"

#include <wx/aui/auibook.h>

void MainFrame::SetFullScreen(bool flag)
{
    m_fullScreen = flag;
    ShowFullScreen(flag, wxFULLSCREEN_ALL);
    if (m_layoutHandler)
        m_layoutHandler->ShowToolBars(!flag);
}

void MainFrame::ToggleFullScreen()
{
    SetFullScreen(!m_fullScreen);
}

bool MainFrame::IsFullScreen()
{
    return m_fullScreen;
}

void MainFrame::ChangePage(int offset)
{
    wxAuiNotebook* book = GetNotebook();
    if (!book || book->GetPageCount() == 0)
        return;
    const int count = static_cast<int>(book->GetPageCount());
    const int current = book->GetSelection() < 0 ? 0 : book->GetSelection();
    book->SetSelection(static_cast<size_t>(((current + offset) % count + count) % count));
}

void MainFrame::ShowPrefDialog(wxVariantHash)
{
    Logger::log(LOG_MESSAGE,
                "MainFrame::ShowPrefDialog: the preferences window is not part of this window yet");
}

void MainFrame::ShowErrorReportDialog(int mode, wxVariantHash info)
{
    Logger::log(LOG_MESSAGE, wxString::Format("MainFrame::ShowErrorReportDialog mode=%d msg=", mode) +
                                 info["msg"].GetString());
}

bool MainFrame::ShowGroupByHotkey(const wxString&)
{
    return false;
}

void MainFrame::SlideFocusToNextTable() {}
