#include "widgets/table3d/TableEditor3DParams.h"

#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "widgets/GaugeProperties.h"

#include <wx/variant.h>

#include <cstdlib>

namespace {
const char* const GroupPrefix = "/table_editor_3d/";
const char* const StoreTable = "table3D";

const char* const AlignConfig[] = {"TOP_LEFT", "TOP_RIGHT", "BOTTOM_LEFT", "BOTTOM_RIGHT"};
const char* const AlignLabel[] = {"Top-Left", "Top-Right", "Bottom-Left", "Bottom-Right"};
const int AlignFlags[] = {0, wxALIGN_RIGHT, wxALIGN_BOTTOM, wxALIGN_BOTTOM | wxALIGN_RIGHT};

int alignIndex(int id)
{
    return id >= 0 && id <= 3 ? id : 0;
}

/// The decimal number the text starts with, read locale-independently; 0 when none.
double leadingNumber(const wxString& text)
{
    const wxString trimmed = wxString(text).Trim(false);
    for (size_t len = trimmed.length(); len > 0; --len)
    {
        double value = 0.0;
        if (trimmed.Left(len).ToCDouble(&value))
            return value;
    }
    return 0.0;
}
} // namespace

void TableEditor3DConfigHelper::loadParams(const wxString& name, TableEditor3DParams& p)
{
    ConfigBase* config = ConfigHelper2::getConfig(0);
    config->setPath(GroupPrefix + name);
    if (config->getNumberOfEntries(false) == 0)
        return;
    const struct
    {
        const char* key;
        double* field;
    } doubles[] = {{"RotationX", &p.rotationX},
                   {"RotationY", &p.rotationY},
                   {"CameraEyeX", &p.cameraEyeX},
                   {"CameraEyeY", &p.cameraEyeY},
                   {"Zoom", &p.zoom}};
    wxString text;
    for (const auto& d : doubles)
        if (config->read(d.key, &text))
            *d.field = leadingNumber(text);
    if (config->read("ShowAxes", &text))
        p.showAxes = text.CmpNoCase("true") == 0;
}

void TableEditor3DConfigHelper::saveParams(const wxString& name, const TableEditor3DParams& p)
{
    ConfigBase* config = ConfigHelper2::getConfig(0);
    config->setPath(GroupPrefix + name);
    const std::pair<const char*, double> doubles[] = {{"RotationX", p.rotationX},
                                                      {"RotationY", p.rotationY},
                                                      {"CameraEyeX", p.cameraEyeX},
                                                      {"CameraEyeY", p.cameraEyeY},
                                                      {"Zoom", p.zoom}};
    for (const auto& d : doubles)
        config->write(d.first, wxString::FromCDouble(d.second, 6));
    config->write("ShowAxes", wxString(p.showAxes ? "true" : "false"));
    config->save();
}

void TableEditor3DConfigHelper::loadGlobalParams(TableEditor3DParams& p)
{
    p.cursorMovingMode = int(QDPreferences::GetValueLong("/gauges/3dtable_cursor_moving_mode"));
    p.cursorLabelAlign = int(QDPreferences::GetValueLong("/gauges/3dtable_cursor_label_align"));
    p.markedLabelAlign = int(QDPreferences::GetValueLong("/gauges/3dtable_marked_label_align"));
    p.fontSize = int(QDPreferences::GetValueLong("/gauges/3dtable_fontsize"));
    p.trailEnabled = QDPreferences::GetValueLong("/gauges/3dtable_trail_enabled") != 0;
    p.trailLength = int(QDPreferences::GetValueLong("/gauges/3dtable_trail_length"));
    p.trailSensitivity = int(QDPreferences::GetValueLong("/gauges/3dtable_trail_sensitivity"));
    p.trailLineWidth = int(QDPreferences::GetValueLong("/gauges/3dtable_trail_line_width"));
    const std::string colour = QDPreferences::GetValue("/gauges/3dtable_trail_line_color").ToStdString();
    p.trailLineColor = int(std::strtol(colour.c_str(), nullptr, 16) & 0xFFFFFF);
}

void TableEditor3DSQLHelper::loadParams(int gaugeId, GaugeDescManager* manager, TableEditor3DParams& p)
{
    if (!manager)
        return;
    wxVariantHash bag;
    if (manager->GetGaugeSettings(StoreTable, gaugeId, bag) < 0)
        return;
    auto number = [&bag](const char* key) {
        auto it = bag.find(key);
        double value = 0.0;
        return it != bag.end() && it->second.Convert(&value) ? value : 0.0;
    };
    p.rotationX = number("RotationX");
    p.rotationY = number("RotationY");
    p.cameraEyeX = number("CameraEyeX");
    p.cameraEyeY = number("CameraEyey");
    p.zoom = number("ZoomLevel");
    p.showAxes = number("ShowAxes") != 0.0;
}

void TableEditor3DSQLHelper::saveParams(int gaugeId, GaugeDescManager* manager, const TableEditor3DParams& p)
{
    if (!manager)
        return;
    wxVariantHash bag;
    bag["RotationX"] = p.rotationX;
    bag["RotationY"] = p.rotationY;
    bag["CameraEyeX"] = p.cameraEyeX;
    bag["CameraEyey"] = p.cameraEyeY;
    bag["ZoomLevel"] = p.zoom;
    bag["ShowAxes"] = p.showAxes;
    manager->SaveGaugeSettings(StoreTable, gaugeId, bag);
}

int TE3D_CursorMovingMode::stringToId(const wxString& text)
{
    return text.CmpNoCase("ABSOLUTE") == 0 ? 1 : 0;
}

wxString TE3D_CursorMovingMode::idToConfigString(int id)
{
    return id == 1 ? "ABSOLUTE" : "RELATIVE";
}

wxString TE3D_CursorMovingMode::idToLabelString(int id)
{
    return id == 1 ? "Absolute" : "Relative";
}

int TE3D_Align::stringToId(const wxString& text)
{
    for (int id = 0; id < 4; ++id)
        if (text.CmpNoCase(AlignConfig[id]) == 0 || text == AlignLabel[id])
            return id;
    return 0;
}

wxString TE3D_Align::idToConfigString(int id)
{
    return AlignConfig[alignIndex(id)];
}

wxString TE3D_Align::idToLabelString(int id)
{
    return AlignLabel[alignIndex(id)];
}

wxArrayString TE3D_Align::getLabels()
{
    wxArrayString labels;
    for (const char* label : AlignLabel)
        labels.Add(label);
    return labels;
}

int TE3D_Align::getWxAlign(int id)
{
    return id >= 0 && id <= 3 ? AlignFlags[id] : 0;
}

std::vector<int> TE3D_Font::getValidSizes()
{
    std::vector<int> sizes;
    for (int s = 8; s <= 20; ++s)
        sizes.push_back(s);
    return sizes;
}

wxArrayString TE3D_Font::getValidSizesStrings()
{
    wxArrayString texts;
    for (int s : getValidSizes())
        texts.Add(wxString::Format("%d", s));
    return texts;
}
