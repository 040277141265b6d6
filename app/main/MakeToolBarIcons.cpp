// Writes the pictures of the main window's toolbar tools (resources/graphics/icons):
//   quordesk_toolbar_icons <folder>
// Each tool has a 48-pixel picture per state, some also a 16-pixel one; a rounded tile in the state's
// colour carries the tool's sign. Run by hand (under a display) when a picture changes.
#include <wx/app.h>
#include <wx/brush.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const wxColour kGreen(46, 160, 67), kGrey(140, 140, 140), kRed(200, 50, 45), kAmber(230, 160, 20),
    kBlue(40, 110, 210), kPurple(130, 70, 180), kDark(60, 60, 60), kTeal(20, 150, 160), kPlay(30, 200, 80);

using Sign = std::function<void(wxGraphicsContext&, double side)>;

// Makes a sign that centres the text on the tile. The first size depends on the length: on a
// 48-pixel tile one character gets 29 pixels, two get 22 and three or more get 16. Longer words
// such as "BOOT" rely on the width check below to fit.
Sign Text(const wxString& text, const wxColour& colour = *wxWHITE)
{
    return [text, colour](wxGraphicsContext& gc, double side) {
        double size = side * (text.length() <= 1 ? 0.62 : text.length() == 2 ? 0.46 : 0.34);
        wxFont font(wxFontInfo(size).Family(wxFONTFAMILY_SWISS).Bold());
        // Sets the height in pixels, so the sign keeps its proportion to the tile whatever the
        // display's resolution; the width 0 leaves the letters their natural shape.
        font.SetPixelSize(wxSize(0, int(size)));
        gc.SetFont(font, colour);
        double w, h, descent, lead;
        gc.GetTextExtent(text, &w, &h, &descent, &lead);
        // Text wider than 86 % of the tile is scaled down by the ratio of the allowed to the
        // measured width. On a 48-pixel tile the limit is 41.28, so text measured 50 wide at size
        // 16.32 is set again at 13. It must then be measured anew, because the centring uses w and
        // h.
        if (w > side * 0.86)
        {
            font.SetPixelSize(wxSize(0, int(size * side * 0.86 / w)));
            gc.SetFont(font, colour);
            gc.GetTextExtent(text, &w, &h, &descent, &lead);
        }
        gc.DrawText(text, (side - w) / 2, (side - h) / 2);
    };
}

// Makes a filled white shape from corners given as fractions of the tile's side, so one list
// serves both picture sizes. The list must not be empty, since the first point is read unchecked.
// The sign holds its own copy of the points and can outlive the caller's list.
Sign Polygon(std::vector<wxPoint2DDouble> points)
{
    return [points](wxGraphicsContext& gc, double side) {
        wxGraphicsPath path = gc.CreatePath();
        path.MoveToPoint(points[0].m_x * side, points[0].m_y * side);
        for (size_t i = 1; i < points.size(); ++i)
            path.AddLineToPoint(points[i].m_x * side, points[i].m_y * side);
        path.CloseSubpath();
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.FillPath(path);
    };
}

Sign Bars()
{
    return [](wxGraphicsContext& gc, double side) {
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.SetPen(*wxTRANSPARENT_PEN);
        // The bars span 0.28 to 0.43 and 0.57 to 0.72 of the side, which leaves equal margins and
        // so centres the pair.
        gc.DrawRectangle(side * 0.28, side * 0.25, side * 0.15, side * 0.5);
        gc.DrawRectangle(side * 0.57, side * 0.25, side * 0.15, side * 0.5);
    };
}

Sign Ring()
{
    return [](wxGraphicsContext& gc, double side) {
        gc.SetPen(wxPen(*wxWHITE, std::max(2, int(side / 10))));
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxGraphicsPath path = gc.CreatePath();
        // The arc leaves out 0.3 radians on either side of the rightmost point, a gap of about 34
        // degrees. The arrow head drawn below is centred on x = 0.74, the ring's right edge (0.5 +
        // 0.24), and covers part of that gap.
        path.AddArc(side / 2, side / 2, side * 0.24, 0.3, 2 * M_PI - 0.3, true);
        gc.StrokePath(path);
        Polygon({{0.62, 0.38}, {0.86, 0.38}, {0.74, 0.56}})(gc, side);
    };
}

Sign Check()
{
    return [](wxGraphicsContext& gc, double side) {
        // The stroke grows with the tile but stays at least 2 pixels wide: 6 on a 48-pixel tile, 2
        // on a 16-pixel one. The two lines share the point (0.43, 0.70), which makes the corner of
        // the tick.
        gc.SetPen(wxPen(*wxWHITE, std::max(2, int(side / 8))));
        gc.StrokeLine(side * 0.25, side * 0.52, side * 0.43, side * 0.70);
        gc.StrokeLine(side * 0.43, side * 0.70, side * 0.76, side * 0.30);
    };
}

Sign Broken()
{
    return [](wxGraphicsContext& gc, double side) {
        // The tick comes first so that the thinner black diagonal lies over it.
        Check()(gc, side);
        gc.SetPen(wxPen(*wxBLACK, std::max(2, int(side / 14))));
        gc.StrokeLine(side * 0.2, side * 0.2, side * 0.8, side * 0.8);
    };
}

// Draws one tile with its sign and saves it as a PNG; `folder` must already end with a separator.
// A failed save is reported on stderr and returned as false.
bool Write(const wxString& folder, const wxString& name, int side, const wxColour& tile, const Sign& sign)
{
    wxImage image(side, side);
    // A new alpha channel is opaque, so each pixel is cleared first; otherwise the area outside
    // the rounded tile would be saved as black.
    image.InitAlpha();
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.SetAlpha(x, y, 0);
    {
        // The drawing reaches the image when the context is destroyed, so this block has to end
        // before SaveFile runs.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc->SetBrush(wxBrush(tile));
        gc->SetPen(wxPen(tile.ChangeLightness(70), std::max(1, side / 24)));
        // The inset keeps the border inside the picture: at 48 pixels it is 3, giving a tile of 42
        // with corners of radius 8; at 16 pixels it is 1, giving a tile of 14.
        const double inset = side / 16.0;
        gc->DrawRoundedRectangle(inset, inset, side - 2 * inset, side - 2 * inset, side / 6.0);
        if (sign)
            sign(*gc, side);
    }
    const wxString path = folder + name;
    if (!image.SaveFile(path, wxBITMAP_TYPE_PNG))
    {
        std::fprintf(stderr, "cannot write %s\n", static_cast<const char*>(path.utf8_str()));
        return false;
    }
    return true;
}

// One row of the picture table. Both sizes are drawn with the same tile colour and sign.
struct Icon
{
    const char* file48;
    // Must be an empty string rather than null, because OnInit reads its first character.
    const char* file16; // empty: no 16-pixel picture
    wxColour tile;
    Sign sign;
};

// Builds the table that OnInit walks through. An empty Sign() gives a plain coloured tile, as for
// the gauge group tools.
std::vector<Icon> Icons()
{
    const Sign play = Polygon({{0.34, 0.24}, {0.76, 0.5}, {0.34, 0.76}});
    const Sign stop = Polygon({{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.7}, {0.3, 0.7}});
    return {
        {"tbEcuState48-false.png", "tbEcuState-false.png", kRed, Text("ECU")},
        {"tbEcuState48-offline.png", "tbEcuState-offline.png", kGrey, Text("ECU")},
        {"tbEcuState48-boot.png", "", kBlue, Text("BOOT")},
        {"tbEcuState48-rt.png", "", kGreen, Text("ECU")},
        {"tbEcuState48-locked.png", "", kPurple, Text("LOCK")},
        {"tbDeviceK7_48.png", "", kTeal, Text("K7")},
        {"tbDeviceArm_48.png", "", kTeal, Text("ARM")},
        {"tbDeviceNone_48.png", "", kGrey, Text("-")},
        {"tbDeviceZelta_48.png", "", kTeal, Text("ZEL")},
        {"tbDeviceNoneRed_48.png", "", kRed, Text("?")},
        {"tbDeviceAIM_48.png", "", kTeal, Text("AIM")},
        {"tbSerialModeOn48.png", "tbSerialModeOn.png", kGreen, Text("ON")},
        {"tbSerialModeOff48.png", "tbSerialModeOff.png", kGrey, Text("OFF")},
        {"tbInputEcu48.png", "tbInputEcu.png", kBlue, Text("E")},
        {"tbInputHighFile48.png", "tbInputHighFile.png", kBlue, Text("H")},
        {"tbInputNone48.png", "tbInputNone.png", kGrey, Text("-")},
        {"tbInputRawFile48.png", "tbInputRawFile.png", kBlue, Text("L")},
        {"tbGPS48-true.png", "tbGPS-true.png", kGreen, Text("GPS")},
        {"tbGPS48-false.png", "tbGPS-false.png", kRed, Text("GPS")},
        {"tbGPS48-warning.png", "tbGPS-warning.png", kAmber, Text("GPS")},
        {"tbGPS48-offline.png", "tbGPS-offline.png", kGrey, Text("GPS")},
        {"tbIsLogging48-false.png", "tbIsLogging-false.png", kGrey, Text("LOG")},
        {"tbIsLogging48-true.png", "tbIsLogging-true.png", kRed, Text("LOG")},
        {"tbIsLogging48-disabled.png", "tbIsLogging-disabled.png", wxColour(200, 200, 200),
         Text("LOG", kGrey)},
        {"tbIsAdvLogging48-false.png", "", kGrey, Text("BUF")},
        {"tbIsAdvLogging48-true.png", "", kRed, Text("BUF")},
        {"tbIsAdvLogging48-disabled.png", "", wxColour(200, 200, 200), Text("BUF", kGrey)},
        {"tbPlayActive48.png", "", kPlay, play},
        {"tbPlayInactive48.png", "", kGrey, play},
        {"tbPauseActive48.png", "", kPlay, Bars()},
        {"tbPauseInactive48.png", "", kGrey, Bars()},
        {"tbStopActive48.png", "", kRed, stop},
        {"tbStopInactive48.png", "", kGrey, stop},
        {"tbPlaySpeedInactive48.png", "", kGrey, Text("x1")},
        {"tbPlaySpeed148.png", "", kBlue, Text("x1")},
        {"tbPlaySpeed248.png", "", kBlue, Text("x2")},
        {"tbPlaySpeed448.png", "", kBlue, Text("x4")},
        {"tbRepeatInactive48.png", "", kGrey, Ring()},
        {"tbRepeatActive48.png", "", kBlue, Ring()},
        {"tbGaugeGroup48-on.png", "", wxColour(120, 200, 255), Sign()},
        {"tbGaugeGroup48-off.png", "", kDark, Sign()},
        {"tbEditMode48-on.png", "", kAmber, Text("EDIT")},
        {"tbEditMode48-on-w.png", "", wxColour(255, 230, 150), Text("EDIT", kDark)},
        {"tbEditMode48-off.png", "", kGrey, Text("EDIT")},
        {"check-48-red.png", "", kRed, Check()},
        {"check-48-grey.png", "", kGrey, Check()},
        {"check-48-gold.png", "", kAmber, Check()},
        {"check-48-green.png", "", kGreen, Check()},
        {"check-48-red-broken.png", "", kRed, Broken()},
        {"tbRead48-inactive.png", "", kGrey, Text("R")},
        {"tbRead48-active.png", "", kBlue, Text("R")},
        {"tbRead48-warning.png", "", kAmber, Text("R")},
        {"tbWrite48-inactive.png", "", kGrey, Text("W")},
        {"tbWrite48-active.png", "", kBlue, Text("W")},
        {"tbWrite48-warning.png", "", kAmber, Text("W")},
        {"tbBurn48-inactive.png", "", kGrey, Text("B")},
        {"tbBurn48-active.png", "", kBlue, Text("B")},
        {"tbBurn48-warning.png", "", kAmber, Text("B")},
    };
}

class MakeIcons : public wxApp
{
public:
    // Does the whole job during start-up and returns false, as there is no event loop to enter.
    // main() ignores that value and reads Result() instead.
    bool OnInit() override
    {
        // Registers the PNG handler, without which SaveFile in Write would fail.
        wxInitAllImageHandlers();
        if (argc != 2)
        {
            std::fprintf(stderr, "usage: quordesk_toolbar_icons <folder>\n");
            m_result = 2;
            return false;
        }
        wxString folder = argv[1];
        if (!folder.EndsWith(wxFileName::GetPathSeparator()))
            folder += wxFileName::GetPathSeparator();
        m_result = 0;
        for (const Icon& icon : Icons())
        {
            // A failed picture sets the result to 1 but does not stop the rest, and a later
            // success does not set it back.
            if (!Write(folder, icon.file48, 48, icon.tile, icon.sign))
                m_result = 1;
            if (*icon.file16 && !Write(folder, icon.file16, 16, icon.tile, icon.sign))
                m_result = 1;
        }
        return false;
    }
    int Result() const { return m_result; }

private:
    // Counts as a failure until OnInit has checked the arguments.
    int m_result = 1;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(MakeIcons);

// Exits with 0 when every picture was written, 1 when one failed or there is no application
// object, and 2 for a wrong number of arguments.
int main(int argc, char** argv)
{
    wxEntryStart(argc, argv);
    int result = 1;
    if (wxTheApp)
    {
        wxTheApp->CallOnInit();
        // Read before wxEntryCleanup, which destroys the application object.
        result = wxGetApp().Result();
    }
    wxEntryCleanup();
    return result;
}
