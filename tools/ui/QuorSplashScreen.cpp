#include "tools/ui/QuorSplashScreen.h"

#include "canvas/bcLabel.h"
#include "canvas/bcStaticBitmap.h"
#include "canvas/bcWrapper.h"
#include "common/Version.h"
#include "drawing/DrawHelper.h"
#include "drawing/FontFiles.h"
#include "drawing/TextDesc.h"

#include <wx/sizer.h>

QuorSplashScreen::QuorSplashScreen(wxWindow* parent, int id)
    : bcParentPanel(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxImage picture = DrawHelper::GetIconImg("quordesk-banner-black-starting.png");
    auto* image = new bcStaticBitmap(this, -1, picture, wxDefaultPosition, wxDefaultSize, 0);
    sizer->Add(new bcWrapper(image), 0, 0, 0);

    TextDesc desc;
    desc.m_text = VersionLine();
    desc.m_colour = wxColour(200, 200, 200, 255);
    desc.m_height = 12;
    // The banner's own face when it is installed beside the program, else the program's plain face.
    desc.m_fontFile = FontFiles::Resolve("HFutura2.ttf").empty() ? "arial.ttf" : "HFutura2.ttf";
    // Created after the picture, so drawn over it; it stays out of the layout.
    new bcLabel(this, -1, desc, wxPoint(0, 0), wxDefaultSize, BCL_AUTOSIZE | BCL_TRANSPARENT | BCL_NOBORDER,
                true);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

QuorSplashScreen::~QuorSplashScreen() = default;

wxString QuorSplashScreen::VersionLine()
{
    return wxString(QuorVersion::Name) + " " +
           wxString::Format("%u.%u.%u", QuorVersion::Major, QuorVersion::Minor, QuorVersion::Build) + " (" +
           QuorVersion::Year + "-" + QuorVersion::Month + "-" + QuorVersion::Day + ")";
}
