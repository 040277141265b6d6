// A new user's first start on a root that `make run` filled, with one of its files spoiled: a description
// with a syntax error, settings files of garbage, a log cut in half. The real start-up tells the user what
// is wrong in a box, goes on soundly, and leaves what was saved as it was.
#include "app/FrameLayoutHandler.h"
#include "app/UserLogWindow.h"
#include "app/toolbar/FilePosSlider.h"
#include "app/toolbar/GroupToolBarTools.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "app/toolbar/ReplayToolBarTools.h"
#include "canvas/bcMessageDialog.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/QuorLogReader.h"
#include "common/AtomicFile.h"
#include "config/CommunicationConfig.h"
#include "data/symbols/Symbol.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/gauges/QuorTextWidget.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/mstream.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

using mainframetest::MainFrameStart;

class BadFileStart : public MainFrameStart
{
protected:
    /// The boxes shown so far whose text holds `part`.
    std::vector<size_t> boxesWith(const wxString& part) const
    {
        std::vector<size_t> found;
        for (size_t i = 0; i < boxes.texts.size(); ++i)
            if (boxes.texts[i].Contains(part))
                found.push_back(i);
        return found;
    }

    /// Waits until a box holding `part` was shown; its index, or -1 (with a failure).
    int waitForBox(const wxString& part)
    {
        const bool shown = runEventLoopUntil([&] { return !boxesWith(part).empty(); }, 30000);
        wxString all;
        for (const wxString& text : boxes.texts)
            all += "[" + text + "] ";
        EXPECT_TRUE(shown) << "no box with \"" << part << "\"; the boxes: " << all;
        return shown ? static_cast<int>(boxesWith(part).front()) : -1;
    }

    /// The first tool of the kind on the toolbars, or null.
    template <class Tool> static Tool* toolOf(FrameLayoutHandler* handler)
    {
        for (const auto& entry : handler->GetTools())
            if (auto* tool = dynamic_cast<Tool*>(entry.second))
                return tool;
        return nullptr;
    }

    /// A start with the sample log cut in half, as a copy broken off leaves it.
    struct CutLogStart
    {
        wxString sample;
        wxString path;
        std::string cut;
        MainFrame* frame = nullptr;
        /// The box that tells the log ends early, or -1 (with a failure).
        int box = -1;
    };
    CutLogStart startWithACutLog()
    {
        CutLogStart start;
        start.sample = fillFirstRunRoot();
        if (start.sample.empty())
        {
            ADD_FAILURE() << "no sample log";
            return start;
        }
        const std::string whole = TempDir::read(start.sample);
        start.path = temp.file("QUOR_Files/cut.quorlog");
        start.cut = whole.substr(0, whole.size() / 2 + 7);
        if (!AtomicFile::write(start.path, start.cut))
        {
            ADD_FAILURE() << "cannot write " << start.path;
            return start;
        }
        start.frame = startAsItIs({"-play", start.path});
        if (!start.frame)
        {
            ADD_FAILURE() << "the program did not start";
            return start;
        }
        start.box = waitForBox("ends early");
        return start;
    }

    /// The labels of every item of the main menus, submenus included.
    static wxArrayString menuLabels(wxMenuBar* bar)
    {
        wxArrayString labels;
        std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
            for (wxMenuItem* item : menu->GetMenuItems())
            {
                labels.Add(item->GetItemLabelText());
                if (item->GetSubMenu())
                    walk(item->GetSubMenu());
            }
        };
        for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            walk(bar->GetMenu(i));
        return labels;
    }

    /// The item of the main menus whose label names `path`, or null.
    static wxMenuItem* recentItem(wxMenuBar* bar, const wxString& path)
    {
        std::function<wxMenuItem*(wxMenu*)> walk = [&](wxMenu* menu) -> wxMenuItem* {
            for (wxMenuItem* item : menu->GetMenuItems())
            {
                if (item->GetItemLabelText().Contains(path))
                    return item;
                if (item->GetSubMenu())
                    if (wxMenuItem* found = walk(item->GetSubMenu()))
                        return found;
            }
            return nullptr;
        };
        for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
            if (wxMenuItem* found = walk(bar->GetMenu(i)))
                return found;
        return nullptr;
    }

    /// Every line the box of `text` shows fits the screen: the real message box built around it is
    /// narrower than the screen's work area.
    static void expectBoxFitsTheScreen(const wxString& text, long style)
    {
        bcMessageDialog dialog(nullptr, text, "QuorDesk message", bcLinkInfo(), wxDefaultPosition,
                               wxDEFAULT_DIALOG_STYLE);
        dialog.BuildDialog(style, MsgDlgExtraButtonsObjArray(), wxString());
        const wxRect screen = wxDisplay(0u).GetClientArea();
        EXPECT_LE(dialog.GetSize().x, screen.width * 3 / 4) << text;
        EXPECT_LE(dialog.GetSize().y, screen.height) << text;
    }
};

} // namespace

TEST_F(BadFileStart, ADescriptionWithASyntaxErrorIsToldAndNeverBecomesATune)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    // Every description of the root loses the closing bracket of its table editors' section, as a
    // hand edit gone wrong does.
    wxArrayString descriptions;
    wxDir::GetAllFiles(temp.file("config"), &descriptions, "quorDesk-k7-*.ini", wxDIR_FILES);
    ASSERT_FALSE(descriptions.empty());
    std::map<wxString, std::string> broken;
    std::map<wxString, int> brokenLine;
    for (const wxString& path : descriptions)
    {
        std::string text = TempDir::read(path);
        const size_t at = text.find("\n[TableEditor]");
        ASSERT_NE(at, std::string::npos) << path;
        text.erase(at + std::string("\n[TableEditor").size(), 1);
        ASSERT_TRUE(AtomicFile::write(path, text));
        broken[path] = text;
        brokenLine[path] = 2 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
    }
    const std::string log = TempDir::read(sample);

    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    const int shown = waitForBox("Syntax error: [ without its closing ]");
    ASSERT_GE(shown, 0);
    const wxString text = boxes.texts[shown];
    EXPECT_TRUE(boxes.styles[shown] & wxICON_ERROR) << text;
    // Kind, file and line, as the parser found them.
    bool named = false;
    for (const auto& entry : brokenLine)
        named = named || text.Contains(wxString::Format("in %s, line %d",
                                                        wxFileName(entry.first).GetFullName(), entry.second));
    EXPECT_TRUE(named) << text;
    EXPECT_TRUE(text.Contains("nothing is written or burnt")) << text;
    expectBoxFitsTheScreen(text, wxOK | wxICON_ERROR);
    runEventLoopFor(300);
    EXPECT_EQ(boxesWith("Syntax error").size(), 1u) << "one box for the one fault";
    EXPECT_FALSE(text.Contains("does not match condition")) << text;
    // The log tab tells in plain words why the dashboard's group is not shown: the one reason that holds.
    auto* panel = dynamic_cast<DebugPanel*>(frame->GetLayoutHandler()->GetLogPanel());
    UserLogWindow* logTab = panel ? panel->window() : nullptr;
    ASSERT_TRUE(logTab);
    EXPECT_TRUE(runEventLoopUntil([&] { return logTab->pageSource().Contains("Unable to show gauge group"); },
                                  30000));
    const wxString page = logTab->pageSource();
    EXPECT_TRUE(page.Contains("The ECU description cannot be read")) << page;
    EXPECT_FALSE(page.Contains("&lt;b&gt;") || page.Contains("&lt;br&gt;"))
        << "no markup shown as text: " << page;
    EXPECT_FALSE(page.Contains("older than 1.0.73")) << page;

    // Nothing of the description is decoded with: no table, and no table editor in the menus.
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(description);
    EXPECT_FALSE(description->m_valid);
    EXPECT_TRUE(description->m_tableEditors.empty());
    EXPECT_TRUE(description->getSymbolTable().empty());
    const wxArrayString labels = menuLabels(frame->GetMenuBar());
    EXPECT_EQ(labels.Index("VE Table"), wxNOT_FOUND);

    closeWindow();
    for (const auto& entry : broken)
        EXPECT_EQ(TempDir::read(entry.first), entry.second) << entry.first << " was changed";
    EXPECT_EQ(TempDir::read(sample), log) << "the log was changed";
}

TEST_F(BadFileStart, GarbageSettingsAreKeptAsideAndTheProgramStartsAsOnAFreshRoot)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    // Bytes of no text at all, as a disk error or a wrong copy leaves them.
    std::string garbage;
    for (int i = 0; i < 3000; ++i)
        garbage += static_cast<char>((i * 7919 + 13) % 256);
    const wxString settings = temp.file("config/v7azu.cfg");
    const wxString gui = temp.file("config/gui.cfg");
    ASSERT_TRUE(AtomicFile::write(settings, garbage));
    ASSERT_TRUE(AtomicFile::write(gui, garbage + "x"));

    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    const int shown = waitForBox("QuorDesk has started as on its first start");
    ASSERT_GE(shown, 0);
    runEventLoopFor(500);
    const wxString text = boxes.texts[shown];
    // One box tells of both files; no other error box came up at the start.
    EXPECT_TRUE(text.Contains("gui.cfg") && text.Contains("v7azu.cfg")) << text;
    for (size_t i = 0; i < boxes.texts.size(); ++i)
        EXPECT_TRUE(static_cast<int>(i) == shown || !(boxes.styles[i] & wxICON_ERROR)) << boxes.texts[i];
    EXPECT_TRUE(boxesWith("cannot be read whole").empty());
    EXPECT_TRUE(boxesWith("Searching Device").empty());
    expectBoxFitsTheScreen(text, wxOK | wxICON_WARNING);

    // Nothing is lost: each file lies beside its place as it was, under the name the box gives.
    for (const auto& file : {std::make_pair(settings, garbage), std::make_pair(gui, garbage + "x")})
    {
        wxArrayString aside;
        wxDir::GetAllFiles(temp.file("config"), &aside,
                           wxFileName(file.first).GetFullName() + ".unreadable-*", wxDIR_FILES);
        ASSERT_EQ(aside.size(), 1u) << file.first;
        EXPECT_EQ(TempDir::read(aside[0]), file.second);
        EXPECT_TRUE(text.Contains(aside[0])) << text;
    }
    // As on a fresh root: the shipped dashboard and the toolbars, the link off.
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    EXPECT_TRUE(runEventLoopUntil([&] { return !groups->m_groupCarriers.empty(); }, 30000));
    EXPECT_TRUE(runEventLoopUntil([&] { return !frame->GetLayoutHandler()->GetToolBars().empty(); }, 30000));
    const AuiPaneToolBarHash& bars = frame->GetLayoutHandler()->GetToolBars();
    bool main = false;
    for (const auto& bar : bars)
        main = main || bar.first == "Main";
    EXPECT_TRUE(main);
    ConfigBase* config = ConfigHelper2::getConfig(0);
    EXPECT_EQ(config->getValue("/", "comm_enabled", "1"), "0");
    EXPECT_EQ(config->getValue("/devices/k7", "groupFile", ""), "groups.db");
}

/// Whether the shipped copy of the layout file lies beside the program at the start, or is put there after
/// the box as it says.
struct CutLayoutCase
{
    const char* name;
    bool shippedAtStart;
};

class CutLayoutStart : public BadFileStart, public ::testing::WithParamInterface<CutLayoutCase>
{
};

// The layout file cut short, as a copy broken off leaves it, left the window without a toolbar (not even the
// replay's Play), and View > Reset Toolbar Layout brought none back: the cut file is kept aside as it was and
// the shipped copy beside the program takes its place, at the start, or at View > Reset Toolbar Layout once
// the copy is where the box says it goes.
TEST_P(CutLayoutStart, TheCutFileIsKeptAsideAndTheShippedToolbarsComeBack)
{
    const CutLayoutCase& row = GetParam();
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const wxString layout = temp.file("config/k7layout.db");
    const std::string shipped = TempDir::read(layout);
    ASSERT_GT(shipped.size(), 4096u);
    const std::string cut = shipped.substr(0, shipped.size() / 2);
    ASSERT_TRUE(AtomicFile::write(layout, cut));
    // The program's own folder, apart from the folder it writes in, as an installation has them.
    ASSERT_TRUE(wxFileName::Mkdir(temp.file("program/config"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString copy = temp.file("program/config/k7layout.db");
    if (row.shippedAtStart)
        ASSERT_TRUE(AtomicFile::write(copy, shipped));

    // Offline with no input, as the first start after the one that made the root starts.
    MainFrame* frame = startAsItIs({}, temp.file("program/quordesk"));
    ASSERT_TRUE(frame);
    FrameLayoutHandler* handler = frame->GetLayoutHandler();
    ASSERT_TRUE(handler);
    const int told = waitForBox("The layout file " + layout + " cannot be read");
    ASSERT_GE(told, 0);
    if (!row.shippedAtStart)
    {
        const wxString text = boxes.texts[told];
        EXPECT_TRUE(text.Contains(copy) && text.Contains("View > Reset Toolbar Layout")) << text;
        EXPECT_TRUE(handler->GetToolBars().empty());
        EXPECT_EQ(TempDir::read(layout), cut) << "the file was changed";
        // As the box says.
        ASSERT_TRUE(AtomicFile::write(copy, shipped));
        wxMenu* view = nullptr;
        ASSERT_TRUE(frame->GetMenuBar()->FindItem(idMenuResetToolBarLayout, &view));
        view->SendEvent(idMenuResetToolBarLayout);
    }
    // Told in a box at the start, in the window's own (the test's recording one) once it is up.
    const wxString backPart = "the shipped toolbars are back from " + copy;
    wxString backText;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (const auto* texts : {&boxes.texts, &presenter.errors})
                for (const wxString& text : *texts)
                    if (text.Contains(backPart))
                        backText = text;
            return !backText.empty();
        },
        30000))
        << "the shipped toolbars are not told back";
    wxArrayString aside;
    wxDir::GetAllFiles(temp.file("config"), &aside, "k7layout.db.unreadable-*", wxDIR_FILES);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(TempDir::read(aside[0]), cut) << "the cut file as it was";
    EXPECT_TRUE(backText.Contains("It is kept as " + aside[0])) << backText;
    EXPECT_EQ(TempDir::read(layout), shipped);
    const AuiPaneToolBarHash& bars = handler->GetToolBars();
    for (const char* bar : {"Main", "Replay on log"})
    {
        EXPECT_NE(bars.find(bar), bars.end()) << bar;
        if (bars.find(bar) != bars.end())
            EXPECT_TRUE(handler->GetAuiManager()->GetPane(bars.find(bar)->second->m_toolBar).IsShown())
                << bar;
    }
    size_t plays = 0;
    for (const auto& tool : handler->GetTools())
        plays += dynamic_cast<TbTbPlay*>(tool.second) ? 1 : 0;
    EXPECT_EQ(plays, 1u) << "Play is on the toolbars";
}

INSTANTIATE_TEST_SUITE_P(LayoutFile, CutLayoutStart,
                         ::testing::Values(CutLayoutCase{"ShippedCopyBesideTheProgram", true},
                                           CutLayoutCase{"ShippedCopyPutThereAfterTheBox", false}),
                         [](const ::testing::TestParamInfo<CutLayoutCase>& info) {
                             return std::string(info.param.name);
                         });

// The layout file cut short and no shipped copy beside the program, the sample log replayed: the user puts a
// sound layout file in its place, as the box says, and picks View > Reset Toolbar Layout. The toolbars came
// back, but Play, the other replay tools and the log position did nothing until the log was opened again,
// and the dashboard's tools had no group manager: the tools made again are handed what the start handed
// the tools before them.
TEST_F(BadFileStart, TheToolsTheResetBringsBackWorkOnTheReplayedLog)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const wxString layout = temp.file("config/k7layout.db");
    const std::string sound = TempDir::read(layout);
    ASSERT_GT(sound.size(), 4096u);
    ASSERT_TRUE(AtomicFile::write(layout, sound.substr(0, sound.size() / 2)));
    // The program's own folder holds no shipped copy.
    ASSERT_TRUE(wxFileName::Mkdir(temp.file("program/config"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));

    MainFrame* frame = startAsItIs({"-play", sample}, temp.file("program/quordesk"));
    ASSERT_TRUE(frame);
    FrameLayoutHandler* handler = frame->GetLayoutHandler();
    ASSERT_TRUE(handler);
    const int told = waitForBox("The layout file " + layout + " cannot be read");
    ASSERT_GE(told, 0);
    EXPECT_TRUE(boxes.texts[told].Contains("holds no shipped copy")) << boxes.texts[told];
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups && runEventLoopUntil([&] { return !groups->m_groupCarriers.empty(); }, 30000));
    ASSERT_TRUE(handler->GetToolBars().empty());
    ASSERT_EQ(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_LOG);

    ASSERT_TRUE(AtomicFile::write(layout, sound));
    wxMenu* view = nullptr;
    ASSERT_TRUE(frame->GetMenuBar()->FindItem(idMenuResetToolBarLayout, &view));
    view->SendEvent(idMenuResetToolBarLayout);
    runEventLoopFor(300);
    ASSERT_FALSE(handler->GetToolBars().empty()) << "the toolbars are not back";

    auto* play = toolOf<TbTbPlay>(handler);
    auto* stop = toolOf<TbTbStop>(handler);
    auto* speed = toolOf<TbTbLogPlaySpeed>(handler);
    auto* repeat = toolOf<TbTbLogRepeat>(handler);
    auto* input = toolOf<TbTbInputSource>(handler);
    auto* edit = toolOf<TbTbEditMode>(handler);
    auto* devices = toolOf<TbTbDevices>(handler);
    FilePosSlider* slider = nullptr;
    for (BitmapCanvasWidgetBase* control : handler->GetControls())
        if (auto* found = dynamic_cast<FilePosSlider*>(control))
            slider = found;
    ASSERT_TRUE(play && stop && speed && repeat && input && edit && devices && slider);
    const auto enabled = [](QuorToolBarToolBase* tool) {
        return tool->m_toolBar->GetToolEnabled(tool->m_winId);
    };
    // As the pointer presses it: a greyed tool takes no click.
    const auto click = [&](QuorToolBarToolBase* tool) {
        if (!enabled(tool))
            return;
        wxCommandEvent event(wxEVT_MENU, tool->m_winId);
        tool->m_toolBar->ProcessWindowEvent(event);
    };
    EXPECT_EQ(input->GetCurrentIcon(), TbTbInputSource::ICON_RAW_FILE) << "the input tool shows the log";
    // The link stopped for the log, as the tools of the start were told.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return devices->m_toolBar->GetToolShortHelp(devices->m_winId) == "ECU Disabled!"; }, 20000))
        << devices->m_toolBar->GetToolShortHelp(devices->m_winId);
    EXPECT_TRUE(enabled(play)) << "Play is greyed";
    EXPECT_TRUE(enabled(speed)) << "the speed is greyed";
    EXPECT_TRUE(enabled(repeat)) << "Repeat is greyed";
    EXPECT_TRUE(
        runEventLoopUntil([&] { return slider->IsEnabled() && slider->GetSensibility() > 100; }, 20000))
        << "the log position is greyed";

    // Play moves the replay: the position slider and the status bar's place in the log go on.
    const wxString place = frame->GetStatusBar()->GetStatusText(5);
    click(play);
    EXPECT_EQ(play->GetShownState(), TbTbPlay::PAUSE);
    EXPECT_TRUE(frame->GetController()->getFilePlayCommander()->IsPlaying()) << "Play started no replay";
    EXPECT_TRUE(runEventLoopUntil([&] { return slider->GetValue() > 0; }, 20000))
        << "the replay does not move";
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->GetStatusBar()->GetStatusText(5) != place; }, 20000))
        << place;
    ASSERT_TRUE(enabled(stop)) << "Play enabled Stop";
    click(stop);
    EXPECT_EQ(play->GetShownState(), TbTbPlay::PLAY);

    // The dashboard's edit mode comes on and off from its tool.
    click(edit);
    EXPECT_TRUE(runEventLoopUntil([&] { return groups->IsEditMode(); }, 20000)) << "Edit mode did nothing";
    click(edit);
    EXPECT_TRUE(runEventLoopUntil([&] { return !groups->IsEditMode(); }, 20000));
}

// An editor that saves "UTF-8 with BOM" puts EF BB BF before the first start's "comm_enabled=0": the first
// key was read as another name, so the link came on and looked for a port no file names, and the next save
// of the communication settings added "comm_enabled=1" beside the marked line, the link on at every start.
TEST_F(BadFileStart, ASettingsFileWithAByteOrderMarkKeepsItsFirstKeyAndTheLinkStaysOff)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const wxString settings = temp.file("config/v7azu.cfg");
    const std::string original = TempDir::read(settings);
    ASSERT_EQ(original.compare(0, 15, "comm_enabled=0\n"), 0) << original;
    ASSERT_TRUE(AtomicFile::write(settings, "\xEF\xBB\xBF" + original));

    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    EXPECT_TRUE(runEventLoopUntil([&] { return !groups->m_groupCarriers.empty(); }, 30000));
    runEventLoopFor(500);
    ASSERT_TRUE(frame->GetController() && frame->GetController()->getDeviceController());
    EXPECT_FALSE(frame->GetController()->getDeviceController()->isWorking()) << "the link stays off";
    EXPECT_TRUE(boxesWith("Searching Device").empty());
    EXPECT_TRUE(boxesWith("cannot be read whole").empty());
    ConfigBase* config = ConfigHelper2::getConfig(0);
    EXPECT_EQ(config->getValue("/", "comm_enabled", "1"), "0");

    // The communication settings saved as their window's Save does: the mark and every line as they were.
    CommunicationConfig communication;
    ConfigMgrCommunication manager(config);
    manager.load(&communication);
    EXPECT_EQ(communication.comm_enabled, 0);
    ASSERT_TRUE(manager.save(&communication));
    const std::string saved = TempDir::read(settings);
    EXPECT_EQ(saved.compare(0, 18,
                            "\xEF\xBB\xBF"
                            "comm_enabled=0\n"),
              0)
        << saved;
    EXPECT_EQ(saved.find("comm_enabled=1"), std::string::npos) << saved;
    wxArrayString aside;
    wxDir::GetAllFiles(temp.file("config"), &aside, "v7azu.cfg.unreadable-*", wxDIR_FILES);
    EXPECT_TRUE(aside.empty());
}

TEST_F(BadFileStart, SettingsRebuiltFromGarbageAreTheFirstStartsAndShowTheCoolantInTheUnitItsLabelNames)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const wxString settings = temp.file("config/v7azu.cfg");
    const std::string firstStart = TempDir::read(settings);
    std::string garbage;
    for (int i = 0; i < 2000; ++i)
        garbage += static_cast<char>((i * 104729 + 7) % 256);
    ASSERT_TRUE(AtomicFile::write(settings, garbage));
    ASSERT_TRUE(AtomicFile::write(temp.file("config/gui.cfg"), garbage + "y"));
    // The user put a text gauge of the coolant on the first page of each screen shape's dashboard.
    wxArrayString dashboards;
    wxDir::GetAllFiles(temp.file("config"), &dashboards, "gauges-*.db", wxDIR_FILES);
    ASSERT_FALSE(dashboards.empty());
    for (const wxString& dashboard : dashboards)
    {
        wxSQLite3Database db;
        db.Open(dashboard);
        db.ExecuteUpdate("insert into gauges (group_id, name, type, x, y, width, height, descriptor) values "
                         "(1, 'coolant', 'Text', 8, 660, 240, 60, '')");
        db.Close();
    }

    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    ASSERT_GE(waitForBox("QuorDesk has started as on its first start"), 0);

    // Every entry a first start writes is in the rebuilt file, with the first start's value.
    wxMemoryInputStream stream(firstStart.data(), firstStart.size());
    wxFileConfig written(stream);
    ConfigBase* rebuilt = ConfigHelper2::getConfig(0);
    std::function<void(const wxString&)> compare = [&](const wxString& group) {
        written.SetPath(group.empty() ? wxString("/") : group);
        wxString name;
        long index = 0;
        for (bool more = written.GetFirstEntry(name, index); more; more = written.GetNextEntry(name, index))
            EXPECT_EQ(rebuilt->getValue(group.empty() ? wxString("/") : group, name, "(missing)"),
                      written.Read(name, wxString()))
                << group << "/" << name;
        wxArrayString groups;
        for (bool more = written.GetFirstGroup(name, index); more; more = written.GetNextGroup(name, index))
            groups.Add(group + "/" + name);
        for (const wxString& sub : groups)
            compare(sub);
    };
    compare(wxString());

    // The sample's coolant on a text gauge of the dashboard: the number in degrees Celsius (the warm-up
    // runs from 55 to 85; in degrees Fahrenheit it would read 131 to 185), under the label "C", which is
    // the unit the description gives the number.
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG &&
                   controller->getLogHistory()->getHistoryCount(LOG_CLASS_ALL) > 0;
        },
        30000))
        << "the sample never became the input";
    // Play, as the replay tool does.
    FilePlayCommander* replay = controller->getFilePlayCommander();
    ASSERT_NE(replay, nullptr);
    replay->Reset();
    replay->enableTools(true);
    replay->setReplaySpeed(8);
    replay->Play();
    QuorTextWidget* coolant = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            coolant = nullptr;
            std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
                auto* text = dynamic_cast<QuorTextWidget*>(window);
                if (text && text->GetCurrSymbol() && text->GetCurrSymbol()->getName() == "coolant")
                    coolant = text;
                for (wxWindow* child : window->GetChildren())
                    walk(child);
            };
            for (wxWindow* top : wxTopLevelWindows)
                walk(top);
            return coolant && coolant->IsValueValid() && coolant->FormatValue() != "N/A";
        },
        30000))
        << (coolant ? "the coolant's text gauge shows " + coolant->FormatValue()
                    : wxString("no coolant gauge"));
    replay->Stop();
    double shown = 0;
    ASSERT_TRUE(coolant->FormatValue().ToCDouble(&shown)) << coolant->FormatValue();
    EXPECT_GE(shown, 50) << coolant->FormatValue();
    EXPECT_LE(shown, 90) << coolant->FormatValue();
    ASSERT_TRUE(coolant->GetCurrentDesc());
    EXPECT_EQ(coolant->GetCurrentDesc()->GetUnit(), "C");
    // The description's unit of the computed channel: the first text of its line.
    EXPECT_EQ(coolant->GetCurrSymbol()->m_channelText1, "C");
}

TEST_F(BadFileStart, ACutLogSaysThatItEndsEarlyAndFromWhere)
{
    const CutLogStart start = startWithACutLog();
    ASSERT_GE(start.box, 0);
    const wxString& cutPath = start.path;
    const std::string& cut = start.cut;
    const wxString text = boxes.texts[start.box];
    EXPECT_TRUE(text.Contains(cutPath)) << text;
    EXPECT_TRUE(text.Contains(wxString::Format("at byte %d", static_cast<int>(cut.size())))) << text;
    // From where: the last whole record's time, which is the end of what the replay shows.
    LogHistoryBase* history = start.frame->GetController()->getLogHistory();
    ASSERT_TRUE(history);
    QUORLogBuffer* buffer = history->getLogBuffer();
    const unsigned records = buffer->getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
    ASSERT_GT(records, 0u);
    EXPECT_TRUE(
        text.Contains(wxString::Format("last whole record, at %.1f s", buffer->getPacketTime(records - 1))))
        << text;
    EXPECT_LT(buffer->getCut().lastWholeEnd, static_cast<long long>(cut.size()));
    EXPECT_GT(buffer->getCut().lastWholeEnd, static_cast<long long>(cut.size()) - 4096);
    expectBoxFitsTheScreen(text, wxOK | wxICON_WARNING);

    // The whole sample opens without the word.
    boxes.texts.clear();
    openLog(start.frame, start.sample);
    runEventLoopFor(300);
    EXPECT_TRUE(boxesWith("ends early").empty());
    closeWindow();
    EXPECT_EQ(TempDir::read(cutPath), cut) << "the cut log was changed";
}

// A log with bytes changed inside its records (a bad sector, a card written while it was pulled) replays
// without those records: the user is told how many were skipped, and a log that is whole says nothing.
TEST_F(BadFileStart, ADamagedLogSaysHowManyOfItsRecordsWereSkipped)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    std::string damaged = TempDir::read(sample);
    ASSERT_GT(damaged.size(), 4096u);
    for (size_t at = 2000; at < damaged.size(); at += 997)
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    const wxString path = temp.file("QUOR_Files/damaged.quorlog");
    ASSERT_TRUE(AtomicFile::write(path, damaged));
    MainFrame* frame = startAsItIs({"-play", path});
    ASSERT_TRUE(frame);
    const int box = waitForBox("damaged record");
    ASSERT_GE(box, 0);
    const wxString text = boxes.texts[box];
    LogHistoryBase* history = frame->GetController()->getLogHistory();
    ASSERT_TRUE(history);
    const unsigned skipped = history->getLogBuffer()->getCut().damaged;
    EXPECT_GT(skipped, 0u);
    EXPECT_TRUE(text.Contains(path)) << text;
    EXPECT_TRUE(text.Contains(wxString::Format("%u damaged record(s)", skipped))) << text;
    EXPECT_FALSE(text.Contains("ends early")) << text;
    EXPECT_TRUE(boxes.styles[box] & wxICON_WARNING);

    boxes.texts.clear();
    openLog(frame, sample);
    runEventLoopFor(300);
    EXPECT_TRUE(boxesWith("damaged").empty());
    closeWindow();
    EXPECT_EQ(TempDir::read(path), damaged) << "the damaged log was changed";
}

TEST_F(BadFileStart, ACutLogIsToldTheSameWhicheverWayItIsOpened)
{
    // What the start tells of it is the text every other way must tell.
    const CutLogStart start = startWithACutLog();
    ASSERT_GE(start.box, 0);
    MainFrame* frame = start.frame;
    const wxString& sample = start.sample;
    const wxString& cutPath = start.path;
    const std::string& cut = start.cut;
    const wxString told = boxes.texts[start.box];
    EXPECT_TRUE(told.Contains(wxString::Format("at byte %d", static_cast<int>(cut.size())))) << told;

    struct Way
    {
        const char* name;
        std::function<void()> open;
    };
    const std::vector<Way> ways = {
        {"File > Open Log file", [&] { openLog(frame, cutPath); }},
        {"File > Open Log file to separated frame",
         [&] { openLog(frame, cutPath, MENU_ID_OPEN_QUORLOG_SEPARATED); }},
        {"dropped on the window", [&] { frame->DropFiles(wxArrayString(1, &cutPath)); }},
        {"its item among the recent logs",
         [&] {
             // The first way put it on the list.
             wxMenuItem* item = recentItem(frame->GetMenuBar(), cutPath);
             ASSERT_TRUE(item);
             wxCommandEvent choose(wxEVT_MENU, item->GetId());
             frame->ProcessWindowEvent(choose);
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        // The whole sample first, so that each way replaces a log that says nothing.
        openLog(frame, sample);
        runEventLoopFor(200);
        boxes.texts.clear();
        way.open();
        const int shown = waitForBox("ends early");
        ASSERT_GE(shown, 0);
        EXPECT_EQ(boxes.texts[shown], told);
        EXPECT_TRUE(boxes.styles[shown] & wxICON_WARNING);
        runEventLoopFor(200);
        EXPECT_EQ(boxesWith("ends early").size(), 1u) << "told once";
    }
    closeWindow();
    EXPECT_EQ(TempDir::read(cutPath), cut) << "the cut log was changed";
}
