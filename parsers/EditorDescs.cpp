#include "parsers/EditorDescs.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_OBJARRAY(SuperTableRecordArray);
WX_DEFINE_OBJARRAY(SuperCurveRecordArray);

wxString InterpolationWidgetInputField::typeText(int type)
{
    switch (type)
    {
    case NUMBER:
        return "NUMBER";
    case VARIABLE:
        return "VARIABLE";
    case EXPRESSION:
        return "EXPRESSION";
    default:
        return "INVALID";
    }
}

wxString InterpolationWidgetDescriptor::toString() const
{
    wxString text = "id: " + id + "\ntitle: " + title + "\nrealtime: " + realtime + "\n";
    const std::pair<const char*, const InterpolationWidgetInputField*> fields[] = {
        {"x0", &x0}, {"x1", &x1}, {"y0", &y0}, {"y1", &y1}};
    for (const auto& field : fields)
    {
        text += wxString(field.first) +
                " type: " + InterpolationWidgetInputField::typeText(field.second->type) +
                ", label: " + field.second->label + ", value: " + field.second->value +
                ", expression: " + field.second->expression + "\n";
    }
    return text;
}
