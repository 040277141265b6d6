#include "triggerlog/ui/TriggerLogSettingsHelper.h"

#include "common/AtomicFile.h"
#include "common/Logger.h"

#include <climits>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

Int2StringHash TriggerLogSettingsHelper::tLogNames;
Int2wxColorHash TriggerLogSettingsHelper::tLogColors;
Int2DoubleHash TriggerLogSettingsHelper::tLogVerticalOffsets;
wxArrayInt TriggerLogSettingsHelper::tLogEventsOrder;
wxColour TriggerLogSettingsHelper::tLog_bg;
wxColour TriggerLogSettingsHelper::tLog_scope;
wxColour TriggerLogSettingsHelper::tLog_text;

namespace {
void enter(int kind, const wxString& name, const wxColour& colour, bool shown)
{
    TriggerLogSettingsHelper::tLogNames[kind] = name;
    TriggerLogSettingsHelper::tLogColors[kind] = colour;
    TriggerLogSettingsHelper::tLogVerticalOffsets[kind] = 0;
    if (shown)
        TriggerLogSettingsHelper::tLogEventsOrder.push_back(kind);
}

wxString colourText(const wxColour& c)
{
    return wxString::Format("#%02x%02x%02x", c.Red(), c.Green(), c.Blue());
}

wxXmlNode* colourNode(const wxString& name, const wxColour& colour)
{
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    node->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxEmptyString, colourText(colour)));
    return node;
}

void readDocument(wxXmlDocument& doc)
{
    using H = TriggerLogSettingsHelper;
    if (!doc.IsOk() || !doc.GetRoot() || doc.GetRoot()->GetName() != "colors")
    {
        Logger::log(LOG_WARNING,
                    "TriggerLogSettingsHelper: the colour settings are not readable; defaults kept");
        return;
    }
    for (wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString name = child->GetName();
        const wxString text = child->GetNodeContent();
        if (name == "background")
            H::tLog_bg = wxColour(text);
        else if (name == "scope")
            H::tLog_scope = wxColour(text);
        else if (name == "textcolor")
            H::tLog_text = wxColour(text);
        else if (name == "event")
        {
            long id = -1;
            if (!child->GetAttribute("id", "-1").ToLong(&id, 10) || id == -1 || id < INT_MIN || id > INT_MAX)
            {
                Logger::log(LOG_WARNING, "TriggerLogSettingsHelper: an event without a valid id is skipped");
                continue;
            }
            const int kind = static_cast<int>(id);
            H::tLogColors[kind] = wxColour(text);
            wxString offset;
            if (child->GetAttribute("voffset", &offset))
            {
                double value = 0;
                H::tLogVerticalOffsets[kind] = offset.ToCDouble(&value) ? value : 0.0;
            }
            wxString eventName;
            H::tLogNames[kind] =
                child->GetAttribute("name", &eventName) ? eventName : wxString::Format("trigger Nr.%d", kind);
        }
    }
}
} // namespace

void TriggerLogSettingsHelper::setDefaults()
{
    tLog_bg = wxColour(231, 218, 190, 255);
    tLog_scope = wxColour(132, 194, 251, 180);
    tLog_text = wxColour(0, 0, 0, 255);
    tLogNames.clear();
    tLogColors.clear();
    tLogVerticalOffsets.clear();
    tLogEventsOrder.clear();
    const wxColour late(75, 34, 88, 180);
    const struct
    {
        const char* name;
        wxColour colour;
    } first[] = {{"Primary trigger", {19, 58, 193, 180}},
                 {"Secondary trigger", {255, 255, 255, 180}},
                 {"Camshaft exhaust", {255, 0, 0, 180}},
                 {"trigger Nr.4", {0, 255, 0, 180}},
                 {"trigger Nr.5", {0, 0, 255, 180}},
                 {"road speed", {255, 255, 0, 180}},
                 {"road speed2", {128, 0, 255, 180}},
                 {"Spark Event", {255, 0, 255, 180}},
                 {"TOOTH CNT = 0", {64, 64, 64, 180}},
                 {"trigger Nr.10", {255, 128, 64, 180}},
                 {"trigger Nr.11", {128, 255, 128, 180}},
                 {"trigger Nr.12", {100, 100, 200, 180}},
                 {"trigger Nr.13", {205, 66, 105, 180}},
                 {"trigger Nr.14", {54, 0, 34, 180}},
                 {"trigger Nr.15", late},
                 {"trigger Nr.16", late},
                 {"TOO MANY PTRIG", late},
                 {"LESS PTRIG", late},
                 {"TOO MANY STRIG", late},
                 {"LESS STRIG", late},
                 {"BAD STRIG POS", late},
                 {"TOOTH LENGTH ERROR", late},
                 {"SAFE MODE", late}};
    int kind = 1;
    for (const auto& entry : first)
        enter(kind++, entry.name, entry.colour, true);
    for (; kind <= 31; ++kind)
        enter(kind, wxString::Format("trigger Nr.%d", kind), late, true);
    enter(32, "realtime", wxColour(0, 0, 0, 0), false);
    for (kind = 64; kind <= 78; ++kind)
        enter(kind, wxString::Format("data+timestamp%d", kind - 63), wxColour(10, 10, 10, 255), true);
    for (int n = 0; n < 8; ++n)
        enter(80 + n, wxString::Format("IGN%d_RISING", n), wxColour(255, 128, 64, 180), true);
    for (int n = 0; n < 8; ++n)
        enter(90 + n, wxString::Format("IGN%d_FALLING", n), wxColour(100, 100, 200, 180), true);
}

bool TriggerLogSettingsHelper::saveSettings(const wxString& fileName)
{
    wxXmlDocument doc;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "colors");
    doc.SetRoot(root);
    root->AddChild(
        new wxXmlNode(wxXML_COMMENT_NODE, wxEmptyString, "QuorDesk TriggerLogGraph color settings"));
    root->AddChild(colourNode("background", tLog_bg));
    root->AddChild(colourNode("scope", tLog_scope));
    root->AddChild(colourNode("textcolor", tLog_text));
    for (int kind : tLogEventsOrder)
    {
        const auto name = tLogNames.find(kind);
        if (name == tLogNames.end())
            continue;
        wxXmlNode* event = colourNode("event", tLogColors[kind]);
        event->AddAttribute("id", wxString::Format("%d", kind));
        event->AddAttribute("name", name->second);
        event->AddAttribute("voffset", wxString::Format("%.0f", tLogVerticalOffsets[kind]));
        root->AddChild(event);
    }
    wxStringOutputStream text;
    if (!doc.Save(text, 1))
        return false;
    wxString error;
    if (!AtomicFile::write(fileName, std::string(text.GetString().utf8_str()), &error))
    {
        Logger::log(LOG_ERROR, "TriggerLogSettingsHelper: " + error);
        return false;
    }
    return true;
}

void TriggerLogSettingsHelper::loadSettings(const wxString& fileName)
{
    std::string bytes;
    if (!AtomicFile::readAll(fileName, bytes, MAX_FILE_BYTES))
        return;
    loadSettingsFromBytes(bytes);
}

void TriggerLogSettingsHelper::loadSettingsFromBytes(const std::string& bytes)
{
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxXmlDocument doc;
    if (!doc.Load(in, "UTF-8"))
    {
        Logger::log(LOG_WARNING,
                    "TriggerLogSettingsHelper: the colour settings file is broken; defaults kept");
        return;
    }
    readDocument(doc);
}
