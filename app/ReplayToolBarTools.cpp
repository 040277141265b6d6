/*
 * Turns clicks on the replay buttons into calls on a FilePlayCommander and keeps each button's
 * picture in step. Init fills a map from state number to picture, out of the icons folder or drawn
 * pixel by pixel, and asks for TBN_REPLAY; SendObject then receives the commander, stores it and
 * registers the button with it. Until that has happened a click reaches no commander and changes
 * no picture. The state numbers are private to each button, so its StateFiles, DrawnPicture and
 * OnTool have to agree on them. TbTbPause stands apart: it has no states and no commander.
 */
#include "app/ReplayToolBarTools.h"

#include "canvas/bcToolBar.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "loghistory/FilePlayCommander.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <functional>

namespace {

// The shapes below give their coordinates in pixels of this square, so another side would move
// them off centre instead of scaling them.
constexpr int ReplayPictureSide = 48;
// Play green, Stop red, the switches blue: told apart at a glance, and the disabled looks grey.
const wxColour ReplayPlayColour(30, 200, 80);
const wxColour ReplayStopColour(220, 60, 50);
const wxColour ReplaySwitchColour(40, 140, 230);
const wxColour ReplayInactiveColour(150, 150, 150);

/// A picture of the given side: the shape's pixels in the colour, the rest transparent. Pictures are drawn
/// when the icons folder lacks their file, so a fresh installation still shows usable buttons.
wxImage ReplayShape(const wxColour& colour, const std::function<bool(double, double)>& inside)
{
    wxImage image(ReplayPictureSide, ReplayPictureSide);
    // SetAlpha needs an alpha channel, which a new wxImage does not have.
    image.InitAlpha();
    for (int y = 0; y < ReplayPictureSide; ++y)
        for (int x = 0; x < ReplayPictureSide; ++x)
        {
            // The test is made at the pixel's centre, so a bar from 12 to 20 covers columns 12 to
            // 19: 19.5 is inside, 20.5 is not.
            const bool on = inside(x + 0.5, y + 0.5);
            // Transparent pixels get the colour too, so that scaling has no foreign colour to
            // blend in at the edges.
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            image.SetAlpha(x, y, on ? 255 : 0);
        }
    return image;
}

bool ReplayTriangle(double x, double y, double left, double top, double bottom, double tip)
{
    // Pointing right, its tip at half height.
    if (x < left || x > tip || y < top || y > bottom)
        return false;
    const double half = (bottom - top) / 2;
    // Half the triangle's height at column x, falling from full at the left edge to zero at the
    // tip; tip must be greater than left. For the play picture (left 12, top 8, bottom 40, tip 40)
    // half is 16, so at x = 26 the reach is 16 * 14 / 28 = 8 and y from 16 to 32 is inside.
    const double reach = half * (tip - x) / (tip - left);
    return std::fabs(y - (top + half)) <= reach;
}

// The edges count as inside. The order is left, top, right, bottom, while ReplayTriangle takes
// bottom before its right end.
bool ReplayBar(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// Returns a reference to its argument or to the shared grey, so the colour passed in has to
// outlive the result; the callers here pass the constants above.
const wxColour& ReplayColourOf(bool active, const wxColour& colour)
{
    return active ? colour : ReplayInactiveColour;
}

} // namespace

ReplayToolBase::ReplayToolBase(int winId, const wxString& registeredName)
    : QuorToolBarToolBase(winId), m_registeredName(registeredName)
{
}

ReplayToolBase::~ReplayToolBase()
{
    // Takes back the registration made in SendObject, so that the commander keeps no pointer to a
    // destroyed tool. The commander is held by plain pointer and must still exist at this point.
    if (m_commander)
        m_commander->unregisterTool(this);
}

void ReplayToolBase::Init()
{
    const wxString folder = DirHelper::GetPath(DH_ICONS, true);
    for (const StateFile& entry : StateFiles())
    {
        wxImage picture;
        const wxString path = folder + entry.file;
        if (wxFileName::FileExists(path))
        {
            // Silences the wxWidgets error message for a file that exists but cannot be read; the
            // drawn picture takes its place.
            wxLogNull quiet;
            picture.LoadFile(path, wxBITMAP_TYPE_PNG);
        }
        // One test covers both a missing file and a failed load, since the picture is not Ok in
        // either case.
        m_pictures[entry.state] = picture.IsOk() ? picture : DrawnPicture(entry.state);
    }
    const auto states = InitStates();
    // Both bitmaps are held by plain pointer, so the earlier ones are freed before they are
    // replaced.
    delete m_bitmap1;
    delete m_bitmap2;
    // InitStates must name states that StateFiles lists; for another number operator[] would add
    // an empty image.
    m_bitmap1 = new wxBitmap(m_pictures[states.first]);
    m_bitmap2 = new wxBitmap(m_pictures[states.second]);
    m_shownState = states.first;
    AddRequest(TBN_REPLAY);
}

bool ReplayToolBase::SendObject(int need, wxObject* object, const wxString&)
{
    // Other needs are accepted without doing anything.
    if (need != TBN_REPLAY)
        return true;
    auto* commander = wxDynamicCast(object, FilePlayCommander);
    // The tool leaves its former commander before the pointer is overwritten, also when the new
    // object is of another class and the cast gave null.
    if (m_commander && m_commander != commander)
        m_commander->unregisterTool(this);
    m_commander = commander;
    if (!m_commander)
    {
        Logger::log(LOG_MESSAGE, "Cannot cast to FilePlayCommander");
        return false;
    }
    m_commander->registerTool(m_registeredName, this);
    // The button starts out grey under each commander it is handed; a later EnableTool(true) makes
    // it usable.
    EnableTool(false);
    // Stop answers -1 here and keeps the picture from Init.
    if (HandOverState() >= 0)
        SetToolBmp(HandOverState());
    return true;
}

void ReplayToolBase::EnableTool(bool enable)
{
    // Without a toolbar the request is dropped, not remembered for later.
    if (m_toolBar)
        m_toolBar->EnableTool(m_winId, enable);
}

void ReplayToolBase::SetToolBmp(int state)
{
    const auto found = m_pictures.find(state);
    // An unknown state leaves both the picture and m_shownState as they were.
    if (found == m_pictures.end() || !found->second.IsOk())
        return;
    // Recorded before the toolbar is looked at, so GetShownState is right even for a tool without
    // one.
    m_shownState = state;
    if (!m_toolBar)
        return;
    // The toolbar fits the pictures it is given when a tool is added, not when one is replaced.
    wxImage picture = found->second;
    // A vertical bar limits the width, a horizontal one the height, and the other side follows in
    // proportion; pictures are only ever shrunk. At a height of 32 a 48 x 48 picture gets the
    // width 48 * 32 / 48 = 32. The product comes first because 32 / 48 is 0 in integers. Scale
    // returns a new image, so the stored one keeps its full size.
    const wxSize size = m_toolBar->GetToolBitmapSize();
    if (m_toolBar->IsVertical() && size.x > 0 && picture.GetWidth() > size.x)
        picture =
            picture.Scale(size.x, picture.GetHeight() * size.x / picture.GetWidth(), wxIMAGE_QUALITY_BICUBIC);
    else if (!m_toolBar->IsVertical() && size.y > 0 && picture.GetHeight() > size.y)
        picture =
            picture.Scale(picture.GetWidth() * size.y / picture.GetHeight(), size.y, wxIMAGE_QUALITY_BICUBIC);
    m_toolBar->SetToolNormalBitmap(m_winId, picture);
}

TbTbPlay::TbTbPlay(int winId) : ReplayToolBase(winId, "Play")
{
    m_shortHelp = "Play";
    m_longHelp = "On/Off play log";
}

std::vector<ReplayToolBase::StateFile> TbTbPlay::StateFiles() const
{
    // 1 and 0 are the play picture in colour and in grey, 3 and 2 the pause picture likewise.
    return {{1, "tbPlayActive48.png"},
            {0, "tbPlayInactive48.png"},
            {3, "tbPauseActive48.png"},
            {2, "tbPauseInactive48.png"}};
}

wxImage TbTbPlay::DrawnPicture(int state) const
{
    const bool active = state == 1 || state == 3;
    if (state >= 2)
        return ReplayShape(ReplayColourOf(active, ReplayPlayColour), [](double x, double y) {
            return ReplayBar(x, y, 12, 10, 20, 38) || ReplayBar(x, y, 28, 10, 36, 38);
        });
    return ReplayShape(ReplayColourOf(active, ReplayPlayColour),
                       [](double x, double y) { return ReplayTriangle(x, y, 12, 8, 40, 40); });
}

void TbTbPlay::OnTool(wxCommandEvent&)
{
    if (m_commander)
    {
        // The controller knows whether a replay runs; the picture may be older than its end.
        if (m_commander->IsPlaying())
        {
            // The button shows what the next click will do, so pausing brings back the play
            // picture. Look and text are set before the commander is called; should that call end
            // in SetStoppedLook, the stopped look is the one that stays.
            SetToolBmp(1);
            m_shortHelp = "Play";
            m_commander->Pause();
        }
        else
        {
            SetToolBmp(3);
            m_shortHelp = "Pause";
            m_commander->Play();
        }
    }
    // Comes after m_shortHelp is set, so that the new text is already in place.
    InitHelpStrings();
}

void TbTbPlay::SetStoppedLook()
{
    SetToolBmp(1);
    m_shortHelp = "Play";
}

TbTbStop::TbTbStop(int winId) : ReplayToolBase(winId, "Stop")
{
    m_shortHelp = "Stop";
    m_longHelp = "Stop log";
}

std::vector<ReplayToolBase::StateFile> TbTbStop::StateFiles() const
{
    return {{1, "tbStopActive48.png"}, {0, "tbStopInactive48.png"}};
}

wxImage TbTbStop::DrawnPicture(int state) const
{
    return ReplayShape(ReplayColourOf(state == 1, ReplayStopColour),
                       [](double x, double y) { return ReplayBar(x, y, 12, 12, 36, 36); });
}

void TbTbStop::OnTool(wxCommandEvent&)
{
    if (m_commander)
        m_commander->Stop();
}

TbTbLogPlaySpeed::TbTbLogPlaySpeed(int winId) : ReplayToolBase(winId, "PlaySpeed")
{
    m_shortHelp = "Replay log speed";
    m_longHelp = "Replay log speed";
}

std::vector<ReplayToolBase::StateFile> TbTbLogPlaySpeed::StateFiles() const
{
    // The state numbers a picture and is not the speed itself: x4 has state 3.
    return {{0, "tbPlaySpeedInactive48.png"},
            {1, "tbPlaySpeed148.png"},
            {2, "tbPlaySpeed248.png"},
            {3, "tbPlaySpeed448.png"}};
}

wxImage TbTbLogPlaySpeed::DrawnPicture(int state) const
{
    // One, two or four small arrows for x1, x2 and x4.
    const int arrows = state == 2 ? 2 : state == 3 ? 4 : 1;
    return ReplayShape(ReplayColourOf(state != 0, ReplaySwitchColour), [arrows](double x, double y) {
        // The arrows share 36 pixels from column 6 on, each ending one pixel short of the next.
        // Two arrows are 18 wide and run from 6 to 23 and from 24 to 41.
        const double width = 36.0 / arrows;
        for (int i = 0; i < arrows; ++i)
        {
            const double left = 6 + i * width;
            if (ReplayTriangle(x, y, left, 14, 34, left + width - 1))
                return true;
        }
        return false;
    });
}

void TbTbLogPlaySpeed::OnTool(wxCommandEvent&)
{
    if (m_commander)
    {
        struct Step
        {
            unsigned char from, to;
            int state;
            const char* help;
        };
        // Each row holds the speed before the click, the speed after it, the picture state and the
        // help text.
        static const Step steps[] = {{1, 2, 2, "Playing with speed x2"},
                                     {2, 4, 3, "Playing with speed x4"},
                                     {4, 1, 1, "Playing with speed x1"}};
        for (const Step& step : steps)
            if (step.from == m_speed)
            {
                m_speed = step.to;
                SetToolBmp(step.state);
                m_shortHelp = step.help;
                // Needed because m_speed has just changed to the next row's starting value:
                // without it a click at speed 1 would run on through 2 and 4 and end at 1 again.
                break;
            }
        m_commander->setReplaySpeed(m_speed);
    }
    InitHelpStrings();
}

TbTbLogRepeat::TbTbLogRepeat(int winId) : ReplayToolBase(winId, "Repeat")
{
    m_shortHelp = "Repeat on/off";
    m_longHelp = "Repeat on/off";
}

std::vector<ReplayToolBase::StateFile> TbTbLogRepeat::StateFiles() const
{
    return {{0, "tbRepeatInactive48.png"}, {1, "tbRepeatActive48.png"}};
}

wxImage TbTbLogRepeat::DrawnPicture(int state) const
{
    // A ring open at the top right.
    return ReplayShape(ReplayColourOf(state == 1, ReplaySwitchColour), [](double x, double y) {
        // The ring lies around (24, 24) between radius 10 and 16. As y grows downwards, a negative
        // dy is above the centre, and the gap takes the upper right part steeper than one in two.
        // The point dx = 8, dy = -10 is cut out since 10 > 4; dx = 12, dy = -5 stays since 5 is
        // not above 6.
        const double dx = x - 24, dy = y - 24;
        const double r = std::sqrt(dx * dx + dy * dy);
        return r >= 10 && r <= 16 && !(dx > 0 && dy < 0 && -dy > dx / 2);
    });
}

void TbTbLogRepeat::OnTool(wxCommandEvent&)
{
    if (m_commander)
    {
        m_repeat = !m_repeat;
        SetToolBmp(m_repeat ? 1 : 0);
        m_commander->setRepeat(m_repeat);
    }
    m_shortHelp = "Repeat on/off";
    InitHelpStrings();
}

void TbTbPause::Init()
{
    wxImage active = ReplayShape(ReplayPlayColour, [](double x, double y) {
        return ReplayBar(x, y, 12, 10, 20, 38) || ReplayBar(x, y, 28, 10, 36, 38);
    });
    // Made before the files are read, so a missing inactive file gives the grey drawn bars even
    // when the active picture came from its file.
    wxImage inactive = active.ConvertToGreyscale();
    const wxString folder = DirHelper::GetPath(DH_ICONS, true);
    {
        wxLogNull quiet;
        wxImage file;
        // The drawn picture is replaced only after a successful load, and each of the two files is
        // tried on its own.
        if (wxFileName::FileExists(folder + "tbPauseActive48.png") &&
            file.LoadFile(folder + "tbPauseActive48.png", wxBITMAP_TYPE_PNG))
            active = file;
        if (wxFileName::FileExists(folder + "tbPauseInactive48.png") &&
            file.LoadFile(folder + "tbPauseInactive48.png", wxBITMAP_TYPE_PNG))
            inactive = file;
    }
    delete m_bitmap1;
    delete m_bitmap2;
    m_bitmap1 = new wxBitmap(active);
    m_bitmap2 = new wxBitmap(inactive);
    m_shortHelp = "Pause";
    m_longHelp = "Pause log replay";
    AddRequest(TBN_PAUSE_DISABLE);
}

bool TbTbPause::SendObject(int need, wxObject*, const wxString&)
{
    // Other needs, and a tool without a toolbar, pass through with true as well.
    if (need == TBN_PAUSE_DISABLE && m_toolBar)
        m_toolBar->EnableTool(m_winId, false);
    return true;
}

void RegisterReplayToolBarTools()
{
    // Each maker returns a new tool by plain pointer and leaves its ownership to the caller. Apart
    // from "Pause", the names are the same ones the tools register under with their commander.
    ToolBarToolFactory::SetCreator("Play", [](int winId, const ToolBarToolArgs&) -> QuorToolBarToolBase* {
        return new TbTbPlay(winId);
    });
    ToolBarToolFactory::SetCreator("Stop", [](int winId, const ToolBarToolArgs&) -> QuorToolBarToolBase* {
        return new TbTbStop(winId);
    });
    ToolBarToolFactory::SetCreator("Pause", [](int winId, const ToolBarToolArgs&) -> QuorToolBarToolBase* {
        return new TbTbPause(winId);
    });
    ToolBarToolFactory::SetCreator("PlaySpeed",
                                   [](int winId, const ToolBarToolArgs&) -> QuorToolBarToolBase* {
                                       return new TbTbLogPlaySpeed(winId);
                                   });
    ToolBarToolFactory::SetCreator("Repeat", [](int winId, const ToolBarToolArgs&) -> QuorToolBarToolBase* {
        return new TbTbLogRepeat(winId);
    });
}
