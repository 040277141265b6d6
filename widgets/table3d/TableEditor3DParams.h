// Settings of the 3-D table view: the per-view turn, eye, zoom and axes (in the main settings file under
// "/table_editor_3d/" + the view's name, or in the gauge settings store's table "table3D" under the
// view's gauge id) and the global cursor, label, font and trail settings of the user preferences.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

class GaugeDescManager;

struct TableEditor3DParams
{
    int cursorMovingMode = 0;
    double rotationX = -0.645772;
    double rotationY = 5.67232;
    double cameraEyeX = 0.0;
    double cameraEyeY = 0.1;
    double zoom = 1.0;
    bool showAxes = false;
    int cursorLabelAlign = 0;
    int markedLabelAlign = 0;
    int fontSize = 14;
    bool trailEnabled = false;
    int trailLength = 10;
    int trailSensitivity = 5;
    int trailLineWidth = 2;
    /// 0xRRGGBB.
    int trailLineColor = 0x00FFFF;
};

class TableEditor3DConfigHelper
{
public:
    /// Per-view values from the main settings file; a missing group or key leaves the field.
    static void loadParams(const wxString& name, TableEditor3DParams& p);
    static void saveParams(const wxString& name, const TableEditor3DParams& p);
    /// The nine global values from the user preferences (their defaults from the preferences description).
    static void loadGlobalParams(TableEditor3DParams& p);
    /// Global values change only in the preferences dialog.
    static void saveGlobalParams(TableEditor3DParams&) {}
};

class TableEditor3DSQLHelper
{
public:
    /// Per-view values from the gauge store; no store, table or row leaves the record as it was.
    static void loadParams(int gaugeId, GaugeDescManager* manager, TableEditor3DParams& p);
    static void saveParams(int gaugeId, GaugeDescManager* manager, const TableEditor3DParams& p);
};

class TE3D_CursorMovingMode
{
public:
    static int stringToId(const wxString& text);
    static wxString idToConfigString(int id);
    static wxString idToLabelString(int id);
};

class TE3D_Align
{
public:
    static int stringToId(const wxString& text);
    static wxString idToConfigString(int id);
    static wxString idToLabelString(int id);
    static wxArrayString getLabels();
    /// The window alignment flags of a corner id; 0 (top left) for any id outside 0..3.
    static int getWxAlign(int id);
};

class TE3D_Font
{
public:
    static std::vector<int> getValidSizes();
    static wxArrayString getValidSizesStrings();
    static wxString getDefaultSizeStr() { return "14"; }
};
