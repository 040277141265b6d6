/*
 * Builds the start page's widgets in nested sizers, paints a backdrop under them and turns clicks
 * into queued commands. BuildGUI runs once and fills the example lists, while rebuildRecentItems
 * can run again at any time and refills the recent-file grid. A button click goes through
 * OnButton, a file link through OnLink and CommandOfFile, and both end in SendCommand. The
 * backdrop is rendered into m_background at construction and on each resize, so OnPaint only has
 * to copy it and draw the widgets over it.
 */
#include "tools/ui/QuorWelcomeScreen.h"

#include "canvas/bcButton.h"
#include "canvas/bcEvents.h"
#include "canvas/bcLabel.h"
#include "canvas/bcLinkLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcStaticLine.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/SortFunctions.h"
#include "common/Version.h"
#include "config/RecentQuorFiles.h"
#include "drawing/DrawHelper.h"
#include "drawing/TextDesc.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"

#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>

#include <algorithm>

namespace {
const long LabelStyle = BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER;

// One push button of the page. Its index in Buttons is also its window id and decides the command
// it sends, so moving a row changes what the button does.
struct ButtonRow
{
    const char* label;
    // BuildGUI loads this file only for ids 4 and 5; the first four buttons take the images
    // already held in m_logIcon and m_cfgIcon.
    const char* icon;
    // An empty text means the button gets no tooltip.
    const char* tip;
};
// Ids 0 to 5 send the commands 1 to 6.
const ButtonRow Buttons[] = {
    {"Open log", "logfile-22.png", "Standard open dialog for log opening"},
    {"Open config", "cfgfile-22.png", "Standard open dialog for config opening"},
    {"Adv. open", "logfile-22.png", "Open advanced open dialog"},
    {"To new window", "logfile-22.png", "Open log with separated frame"},
    {"ECU", "ecu-22.png", ""},
    {"GPS", "icon_sat-22.png", ""},
};

TextDesc textOf(const wxString& text, double height, int style)
{
    TextDesc desc;
    desc.m_text = text;
    desc.m_height = height;
    desc.m_style = style;
    return desc;
}
} // namespace

// The order matters: the two icons must be loaded before BuildGUI hands them to buttons and file
// lines, and BuildGUI must set m_bannerHeight before DrawBackground places the gradient below the
// banner.
QuorWelcomeScreen::QuorWelcomeScreen(wxWindow* parent, int id)
{
    wxStopWatch watch;
    wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN);
    CreateBcParent(this);
    m_logIcon = DrawHelper::GetIconImg("logfile-22.png");
    m_cfgIcon = DrawHelper::GetIconImg("cfgfile-22.png");
    Bind(wxEVT_PAINT, &QuorWelcomeScreen::OnPaint, this);
    Bind(wxEVT_SIZE, &QuorWelcomeScreen::OnSize, this);
    // The range 0 to 5 covers the ids that BuildGUI gives the six buttons, so one handler serves
    // them all.
    Bind(wxEVT_BUTTON, &QuorWelcomeScreen::OnButton, this, 0, 5);
    // Keeps the system from erasing the background before a paint; OnPaint covers the whole client
    // area itself, and an erase in between would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    BuildGUI();
    DrawBackground();
    Logger::log(LOG_MESSAGE, wxString::Format("Execute time: %i ms for function: ", int(watch.Time())) +
                                 "QuorWelcomeScreen::QuorWelcomeScreen()");
}

QuorWelcomeScreen::~QuorWelcomeScreen()
{
    LOG_HERE("");
}

wxString QuorWelcomeScreen::VersionLine()
{
    return "QUOR Tuning application, version: " +
           wxString::Format("%u.%u.%u", QuorVersion::Major, QuorVersion::Minor, QuorVersion::Build) + " (" +
           QuorVersion::Year + "-" + QuorVersion::Month + "-" + QuorVersion::Day + ")";
}

// GetExt gives the text after the last dot, without the dot, and the comparison is case-sensitive:
// "run1.quorlog" gives the log command, "notes.txt" gives 0.
int QuorWelcomeScreen::CommandOfFile(const wxString& path)
{
    const wxString extension = wxFileName(path).GetExt();
    if (extension == "quorlog")
        return QuorGUICommandEvent::CMD_OPEN_LOG_PATH;
    if (extension == "quorcfg")
        return QuorGUICommandEvent::CMD_OPEN_CONFIG_PATH;
    return 0;
}

// Queues the command instead of handling it on the spot. AddPendingEvent stores a clone, so the
// local event may go out of scope, and the target acts on it from the event loop after the click
// handler has returned.
void QuorWelcomeScreen::SendCommand(int code, const wxString& text)
{
    if (!m_commandTarget)
        return;
    QuorGUICommandEvent event(code, 0);
    event.SetVariant(wxVariant(text));
    m_commandTarget->AddPendingEvent(event);
}

void QuorWelcomeScreen::BuildGUI()
{
    auto* main = new wxBoxSizer(wxVERTICAL);
    const wxImage banner = DrawHelper::GetIconImg("quordesk-banner-black.png");
    // The 5 is the border above the banner, so the value is the y position of the picture's lower
    // edge: a banner 100 pixels high gives 105. It must follow the border given to the sizer in
    // the next statement.
    m_bannerHeight = banner.GetHeight() + 5;
    main->Add(new bcWrapper(new bcStaticBitmap(this, -1, banner, wxDefaultPosition, wxDefaultSize, 0)), 0,
              wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* version = new bcLabel(this, -1, wxString(), wxDefaultPosition, wxDefaultSize, LabelStyle, true);
    version->SetLabel(textOf(VersionLine(), 12, 0));
    main->Add(new bcWrapper(version), 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);
    bcLinkInfo site(wxString(QuorVersion::HomePage) + "/qd",
                    wxString("Official website: ") + QuorVersion::HomeDomain, "Open with default browser");
    site.m_maxLabelLen = 0;
    main->Add(new bcWrapper(new bcLinkLabel(this, site, -1)), 0, wxALIGN_CENTER_HORIZONTAL, 0);

    // A long line has proportion 1 and stretches over the free width of its row; a short one stays
    // at 20 by 3 and ignores the minimum passed in.
    const auto line = [this](wxSizer* row, bool longLine, const wxSize& minimum = wxDefaultSize) {
        auto* widget = new bcStaticLine(this, -1, wxDefaultPosition, longLine ? minimum : wxSize(20, 3), 1);
        row->Add(new bcWrapper(widget), longLine ? 1 : 0, wxALIGN_BOTTOM | wxBOTTOM, 8);
    };
    const auto icon = [this](wxSizer* row, const char* file, int flags) {
        row->Add(new bcWrapper(new bcStaticBitmap(this, -1, DrawHelper::GetIconImg(file), wxDefaultPosition,
                                                  wxDefaultSize, 0)),
                 0, flags, 3);
    };
    const auto title = [this](wxSizer* row, const wxString& text) {
        auto* label = new bcLabel(this, -1, wxString(), wxDefaultPosition, wxDefaultSize, LabelStyle, true);
        label->SetLabel(textOf(text, 12, 4));
        row->Add(new bcWrapper(label), 0, wxALIGN_BOTTOM | wxRIGHT, 5);
    };

    auto* column = new wxBoxSizer(wxVERTICAL);
    // Three columns filled row by row: the two titles with a spacer between them, then the two
    // button groups with another spacer. The Add calls must keep this order, or the groups no
    // longer stand under their titles. Column 0 takes the spare width.
    auto* buttonArea = new wxFlexGridSizer(3, 0, 0);
    buttonArea->AddGrowableCol(0);
    auto* filesTitle = new wxBoxSizer(wxHORIZONTAL);
    line(filesTitle, false);
    icon(filesTitle, "open-48.png", wxRIGHT);
    title(filesTitle, "File open dialogs");
    line(filesTitle, true);
    auto* commTitle = new wxBoxSizer(wxHORIZONTAL);
    line(commTitle, true, wxSize(20, 3));
    title(commTitle, "Communication settings");
    icon(commTitle, "laptop-48.png", wxLEFT | wxRIGHT);
    line(commTitle, false);
    buttonArea->Add(filesTitle, 0, wxEXPAND);
    buttonArea->Add(10, 10);
    buttonArea->Add(commTitle, 0, wxEXPAND);

    bcButton* buttons[6];
    for (int id = 0; id < 6; ++id)
    {
        // Id 1 shows the config icon, ids 0, 2 and 3 the log icon, and ids 4 and 5 load their own
        // from the table.
        const wxImage image = id == 1  ? m_cfgIcon
                              : id < 4 ? m_logIcon
                                       : DrawHelper::GetIconImg(Buttons[id].icon);
        buttons[id] =
            new bcButton(this, id, Buttons[id].label, image, wxDefaultPosition, wxDefaultSize, 3092);
        buttons[id]->SetStyleFlag(4096);
        if (*Buttons[id].tip)
            buttons[id]->SetToolTip(Buttons[id].tip, true);
    }
    auto* fileButtons = new wxFlexGridSizer(4, 0, 0);
    // The order on screen is set here and not in the table: "Open log", "To new window", "Adv.
    // open", "Open config". The ids, and with them the commands, stay as they are.
    for (int id : {0, 3, 2, 1})
        fileButtons->Add(new bcWrapper(buttons[id]), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* commButtons = new wxBoxSizer(wxHORIZONTAL);
    for (int id : {4, 5})
        commButtons->Add(new bcWrapper(buttons[id]), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    buttonArea->Add(fileButtons);
    buttonArea->Add(10, 10);
    buttonArea->Add(commButtons, 0, wxALIGN_RIGHT);
    column->Add(buttonArea, 0, wxEXPAND);

    auto* historyTitle = new wxBoxSizer(wxHORIZONTAL);
    line(historyTitle, false);
    icon(historyTitle, "open-48-history.png", wxRIGHT);
    line(historyTitle, true);
    column->Add(historyTitle, 0, wxEXPAND | wxTOP, 10);
    m_recentSizer = new wxGridBagSizer(0, 0);
    column->Add(m_recentSizer, 0, wxEXPAND | wxALL, 5);

    auto* examplesTitle = new wxBoxSizer(wxHORIZONTAL);
    line(examplesTitle, false);
    icon(examplesTitle, "open-48-quor.png", wxRIGHT);
    line(examplesTitle, true);
    column->Add(examplesTitle, 1, wxEXPAND | wxTOP, 5);
    auto* examples = m_examplesSizer = new wxGridBagSizer(0, 0);
    column->Add(examples, 0, wxEXPAND | wxALL, 5);
    main->Add(column, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    main->Add(30, 30);

    // Must come after m_recentSizer is created, since the call returns at once while that pointer
    // is null.
    rebuildRecentItems();

    const wxString folder = DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, true);
    // One example list: its heading, the regular expression that picks its files, the icon of its
    // lines and whether to order it by firmware version. The icon points at a member image, which
    // outlives this local table.
    struct ExampleList
    {
        const char* caption;
        const char* pattern;
        const wxImage* icon;
        bool byFirmware;
    };
    // The K7 pattern takes one digit for each of the first two numbers and up to two for the
    // third, so "config_1.5.24.quorcfg" matches and "config_1.10.2.quorcfg" does not. The zelta
    // pattern sets no upper limit on the digits.
    const ExampleList lists[] = {
        {"Example data log files", ".+\\.quorlog$", &m_logIcon, false},
        {"Default K7 config files", "config_[0-9]{1}\\.[0-9]{1}\\.[0-9]{1,2}\\.quorcfg$", &m_cfgIcon, true},
        {"Default zelta config files", "zelta_[0-9]{1,}\\.[0-9]{1,}\\.[0-9]{1,}\\.quorcfg$", &m_cfgIcon,
         false},
    };
    for (int i = 0; i < 3; ++i)
    {
        int row = 0;
        // Each list owns two grid columns, icon and link, so list 0 starts at column 0, list 1 at
        // column 2 and list 2 at column 4. The row count starts again at 0 for each, which puts
        // the lists side by side.
        AddHistoryCaption(examples, row, lists[i].caption, 2 * i);
        wxArrayString files;
        FileHelper::GetFilesExp(folder, files, lists[i].pattern, 0, FSO_DESCENDING);
        // Versions do not sort well as plain text, where "1.5.10" comes before "1.5.9", so this
        // list is put in order again by CompareFirmwareString.
        if (lists[i].byFirmware)
            std::sort(files.begin(), files.end(),
                      [](const wxString& a, const wxString& b) { return CompareFirmwareString(a, b) < 0; });
        for (const wxString& file : files)
            AddHistoryLine(examples, row, file, *lists[i].icon, 2 * i);
    }

    SetSizer(main, true);
    Refresh(false);
}

// The caption spans both the icon and the link column. It moves row on by one, so the first file
// line lands below it and not in an occupied cell.
void QuorWelcomeScreen::AddHistoryCaption(wxGridBagSizer* grid, int& row, const wxString& caption, int column)
{
    auto* label = new bcLabel(this, -1, wxString(), wxDefaultPosition, wxDefaultSize, LabelStyle, true);
    label->SetLabel(textOf(caption, 13, 4));
    grid->Add(new bcWrapper(label), wxGBPosition(row, column), wxGBSpan(1, 2), wxALL, 5);
    ++row;
}

void QuorWelcomeScreen::AddHistoryLine(wxGridBagSizer* grid, int& row, const wxString& path,
                                       const wxImage& icon, int column)
{
    grid->Add(new bcWrapper(new bcStaticBitmap(this, -1, icon, wxDefaultPosition, wxDefaultSize, 0)),
              wxGBPosition(row, column), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
    // The link shows only the file name but carries the full path, which OnLink needs to open the
    // file.
    bcLinkInfo info(path, wxFileName(path).GetFullName(), path);
    info.m_maxLabelLen = 95;
    auto* link = new bcLinkLabel(this, info, -1);
    // Bound on each file link by itself; the website link gets no such handler, so it never
    // reaches OnLink.
    link->Bind(wxEVT_BCLINK, &QuorWelcomeScreen::OnLink, this);
    grid->Add(new bcWrapper(link), wxGBPosition(row, column + 1), wxDefaultSpan, wxALL, 5);
    ++row;
}

void QuorWelcomeScreen::rebuildRecentItems()
{
    if (!m_recentSizer)
        return;
    // The old widgets stay hidden in the page's widget list until the page goes.
    for (wxSizerItem* item : m_recentSizer->GetChildren())
        item->Show(false);
    // Frees the grid cells for the new lines without destroying the widgets. The loop above must
    // run first, because the widgets are reached through the items that Clear drops.
    m_recentSizer->Clear(false);
    const wxArrayString logs = RecentQuorFiles::getRecentFiles(true, 5);
    const wxArrayString configs = RecentQuorFiles::getRecentFiles(false, 5);
    int row = 0;
    AddHistoryCaption(m_recentSizer, row, "Recent log files", 0);
    for (const wxString& file : logs)
        AddHistoryLine(m_recentSizer, row, file, m_logIcon, 0);
    // Back to the top row, so the configurations stand in columns 2 and 3 beside the logs in
    // columns 0 and 1.
    row = 0;
    AddHistoryCaption(m_recentSizer, row, "Recent config files", 2);
    for (const wxString& file : configs)
        AddHistoryLine(m_recentSizer, row, file, m_cfgIcon, 2);
    Layout();
    Refresh(false);
}

// Id 3, "To new window", sends command 4. The text is empty because a button names no file.
void QuorWelcomeScreen::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id >= 0 && id <= 5)
        SendCommand(id + 1, wxString());
}

// A link whose extension has no command gives code 0 and is ignored.
void QuorWelcomeScreen::OnLink(bcLinkEvent& event)
{
    const wxString path = event.GetLinkInfo().m_link;
    if (const int code = CommandOfFile(path))
        SendCommand(code, path);
}

void QuorWelcomeScreen::DrawBackground()
{
    const wxSize size = GetClientSize();
    // There is nothing to render without an area; an earlier bitmap is kept.
    if (size.x <= 0 || size.y <= 0)
        return;
    wxAgg2 canvas(size, wxColour(0, 0, 0, 255));
    if (!canvas.IsCreated())
        return;
    // A fully transparent pen, so the gradient rectangle gets no outline.
    canvas.setPen(wxAggPen(wxColour(0, 0, 0, 0), 1, 106));
    wxAggBrush gradient(wxColour(250, 250, 250, 255), wxAggBrush::GRADIENT);
    gradient.SetEndColor(wxColour(170, 170, 170, 255));
    gradient.SetGradientOrientation(-90);
    canvas.setBrush(gradient);
    // Starts at the banner's lower edge and leaves the canvas black above it: with a page 600 high
    // and m_bannerHeight 105, the gradient is 495 high.
    canvas.drawRectangle(0, m_bannerHeight, size.x, size.y - m_bannerHeight);
    canvas.setPen(wxAggPen(wxColour(42, 42, 42, 255), 3, 100));
    // The pen is 3 wide and centred on the line, so the offset of 1.5 makes it cover exactly the
    // first 3 pixels below the edge, 105 to 108 for a height of 105.
    canvas.drawLine(0, m_bannerHeight + 1.5, size.x, m_bannerHeight + 1.5);
    std::unique_ptr<wxBitmap> rendered(canvas.renderToBitmap(false));
    if (!rendered)
        return;
    // Replaced only after a successful render, so a failure leaves the last good backdrop in
    // place.
    m_background = std::move(rendered);
}

void QuorWelcomeScreen::OnSize(wxSizeEvent& event)
{
    DrawBackground();
    Refresh(false);
    // Lets the window's own size handling run as well, which lays out the sizer; without it the
    // widgets would keep their old places.
    event.Skip();
}

void QuorWelcomeScreen::OnPaint(wxPaintEvent&)
{
    // Draws off screen and copies the result to the window when it goes out of scope, so the steps
    // below are not seen one by one. Their order counts: the backdrop has to be down before the
    // widgets.
    wxBufferedPaintDC dc(this);
    dc.Clear();
    if (m_background)
        dc.DrawBitmap(*m_background, 0, 0, false);
    PaintWidgets(dc);
}
