// Settings of the table grid editor (hidden rows and columns, the cursor trail). A plain settings value
// kept here so the settings manager below the editors can fill it.
#pragma once
#include <wx/object.h>

class TableEditorDesc : public wxObject
{
public:
    TableEditorDesc() = default;

    bool hideUnusedColumns = false;
    bool hideUnusedRows = false;
    bool trailEnabled = false;
    long trailLength = 10;
    long trailSensitivity = 5;
    long trailLineWidth = 2;
    long trailLineColour = 0;

    wxDECLARE_DYNAMIC_CLASS(TableEditorDesc);
};
