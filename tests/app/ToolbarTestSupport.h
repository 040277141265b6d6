// What the toolbar tool tests share: an icons folder with one solid-colour PNG per picture the tools
// name (48 or 16 pixels as the name says), so that a pixel tells which picture a button shows; the real
// layout handler on a real AUI frame loading a fixture layout with the program's own tool makers.
#pragma once

#include "app/FrameLayoutHandler.h"
#include "app/toolbar/ToolBarToolCreators.h"
#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcToolBar.h"
#include "common/DirHelper.h"
#include "common/QuorContext.h"
#include "config/wxSqliteHelper.h"
#include "data/RTDataMgr.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/aui/tabmdi.h>
#include <wx/filename.h>
#include <wx/imagpng.h>
#include <wx/wxsqlite3.h>

#include <map>
#include <memory>

namespace toolbartest {

/// A colour per picture file, the same in every run.
inline wxColour ColourOf(const wxString& file)
{
    unsigned long hash = 5381;
    for (wxUniChar c : file)
        hash = hash * 33 + c.GetValue();
    return wxColour((hash & 0x7f) * 2, ((hash >> 7) & 0x7f) * 2, ((hash >> 14) & 0x7f) * 2);
}

/// Writes the pictures of every tool type into `folder`: each tool made once to learn its file names.
inline std::map<wxString, wxString> WriteToolIcons(const wxString& folder)
{
    std::map<wxString, wxString> byColour;
    RegisterToolBarTools();
    for (const wxString& type : ToolBarToolFactory::TypeNames())
        for (const char* param : {"Read", "Write", "Burn"})
        {
            ToolBarToolArgs args;
            args.param = param;
            std::unique_ptr<QuorToolBarToolBase> tool(ToolBarToolFactory::Create(type, 1, args));
            if (!tool)
                continue;
            for (const auto& entry : tool->m_iconFiles)
                for (size_t i = 0; i < entry.second.size(); ++i)
                {
                    const int side = i == 0 ? 48 : 16;
                    wxImage image(side, side);
                    const wxColour colour = ColourOf(wxFileName(entry.second[i]).GetFullName());
                    image.SetRGB(wxRect(0, 0, side, side), colour.Red(), colour.Green(), colour.Blue());
                    image.SaveFile(entry.second[i], wxBITMAP_TYPE_PNG);
                    byColour[colour.GetAsString(wxC2S_HTML_SYNTAX)] =
                        wxFileName(entry.second[i]).GetFullName();
                }
        }
    return byColour;
}

/// The real layout handler with the program's tool makers over a fixture layout (SQL files of
/// tests/app/data/layout), with the tools' pictures in a temporary icons folder.
class ToolbarFixture : public ::testing::Test
{
protected:
    explicit ToolbarFixture(std::vector<wxString> scripts = {"schema.sql", "tools.sql"})
    {
        // The look the program installs at its start; the slider draws with it.
        BitmapCanvasSystemSettings::Init(-1);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        DirHelper::SetPath(DH_ICONS, icons.path());
        pictures = WriteToolIcons(icons.path() + "/");
        frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1000, 600));
        handler = new FrameLayoutHandler(frame, &context, &realtime);
        frame->Show();
        wxSQLite3Database db;
        db.Open(layout);
        for (const wxString& script : scripts)
            EXPECT_TRUE(wxSqliteHelper::ExecuteFromFile(&db, QUOR_TEST_DATA_DIR "/layout/" + script))
                << script;
        db.Close();
        EXPECT_TRUE(handler->Init("", layout));
    }
    ~ToolbarFixture() override
    {
        delete handler;
        if (frame)
            frame->Close(true);
        runEventLoopFor(0);
    }

    template <class T> T* find(int skip = 0)
    {
        for (const auto& entry : handler->GetTools())
            if (auto* tool = dynamic_cast<T*>(entry.second))
                if (skip-- == 0)
                    return tool;
        return nullptr;
    }
    bcToolBar* bar(const wxString& name)
    {
        const auto found = handler->GetToolBars().find(name);
        return found == handler->GetToolBars().end() ? nullptr : found->second->m_toolBar;
    }
    /// What a click on the button makes its toolbar send.
    static void click(QuorToolBarToolBase* tool, wxEventType type = wxEVT_MENU)
    {
        wxCommandEvent event(type, tool->m_winId);
        tool->m_toolBar->ProcessWindowEvent(event);
    }
    static wxString shortHelp(QuorToolBarToolBase* tool)
    {
        return tool->m_toolBar->GetToolShortHelp(tool->m_winId);
    }
    static bool enabled(QuorToolBarToolBase* tool) { return tool->m_toolBar->GetToolEnabled(tool->m_winId); }
    /// The picture file a bitmap shows, by its centre pixel.
    wxString pictureOf(const wxImage& image) const
    {
        if (!image.IsOk())
            return "(none)";
        const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
        const wxColour colour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        const auto found = pictures.find(colour.GetAsString(wxC2S_HTML_SYNTAX));
        return found == pictures.end() ? colour.GetAsString(wxC2S_HTML_SYNTAX) : found->second;
    }
    wxString shownPicture(QuorToolBarToolBase* tool) const
    {
        const wxBitmap* icon = tool->GetIcon(tool->GetCurrentIcon());
        return icon ? pictureOf(icon->ConvertToImage()) : wxString("(none)");
    }

    DirHelper::Scope dirs;
    TempDir temp;
    TempDir icons;
    std::map<wxString, wxString> pictures;
    wxString layout = temp.file("layout.db");
    QuorContext context;
    RTDataMgrFacade realtime;
    wxAuiMDIParentFrame* frame = nullptr;
    FrameLayoutHandler* handler = nullptr;
};

} // namespace toolbartest
