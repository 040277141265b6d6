/*
 * Turns gauge records into XML text and back. Both import paths end in ImportGaugesFromStr:
 * ImportGauges first decodes the file's bytes to text, while pasted text comes in directly. There
 * parse screens and loads the text, the elements become records in memory, the records are stored
 * in one transaction, and only then are the items put on the carrier. Refused texts are reported
 * through tell, but an exception from the store goes on to the caller. The class keeps no state
 * between calls.
 */
#include "widgets/groups/GaugeSetHelper.h"

#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "common/wxXmlHelper.h"
#include "config/UserLog.h"
#include "widgets/GaugeType.h"
#include "widgets/groups/GaugeCarrierBase.h"
#include "widgets/groups/GaugeGroupManager.h"

#include <wx/datetime.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

// Only written by the export; the import reads neither this nor the version attributes, so
// changing them does not shut out older sets.
const char* const GaugeSetHelper::PROGRAM_DATE = "2014-01-06";

namespace {
// The sets written here are two elements deep, the root and its gauges, so this leaves ample room.
const int kMaxDepth = 16;

// Parses a UTF-8 text; null (with the reason) for anything the XML reader should not see or cannot read.
std::unique_ptr<wxXmlDocument> parse(const wxString& text, wxString& error)
{
    const std::string utf8 = TextChars::utf8(text);
    // Measured in UTF-8 and not as the file had it: 6 MiB of UTF-16 made of characters that take
    // three bytes in UTF-8 grow to 9 MiB and are refused here. Exactly 8388608 bytes still pass.
    if (utf8.length() > GaugeSetHelper::MAX_TEXT_BYTES)
    {
        error = "the text is too large for a gauge set";
        return nullptr;
    }
    // Runs before the XML reader, so a text refused here never reaches it.
    if (!wxXmlHelper::ScreenDocument(utf8.data(), utf8.length(), kMaxDepth, "gauge sets are UTF-8 text",
                                     error))
        return nullptr;
    wxMemoryInputStream stream(utf8.data(), utf8.length());
    auto document = std::make_unique<wxXmlDocument>();
    // Holds back wxWidgets' own log messages about bad XML while this object lives; the caller
    // gets the reason in `error` instead.
    wxLogNull quiet;
    if (!document->Load(stream, "UTF-8") || !document->GetRoot())
    {
        error = "the text is not XML";
        return nullptr;
    }
    return document;
}

void tell(UserLogType type, const wxString& text)
{
    Logger::log(LOG_MESSAGE, text);
    UserLog::uLog(type, text);
}
} // namespace

bool GaugeSetHelper::ReadNumber(const wxString& text, int& value)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(utf8.data(), &end, 10);
    // ERANGE catches what does not fit 64 bits, the comparisons what does not fit an int. "120px"
    // gives 120 and a missing attribute gives 0, but "2147483648" is refused and leaves `value` as
    // it was.
    if (errno == ERANGE || number > INT_MAX || number < INT_MIN)
        return false;
    value = static_cast<int>(number);
    return true;
}

wxString GaugeSetHelper::ExportGauges(GaugePropertiesArray& records)
{
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "GaugeSet");
    // The document owns the root and the root its children, so the nodes made with `new` here are
    // not deleted by hand.
    document.SetRoot(root);
    root->AddAttribute("program", wxString("QuorDesk ") + PROGRAM_DATE);
    root->AddAttribute("ver_major", wxString::Format("%i", VERSION_MAJOR));
    root->AddAttribute("ver_minor", wxString::Format("%i", VERSION_MINOR));
    root->AddAttribute("ver_build", wxString::Format("%i", VERSION_BUILD));
    const wxDateTime now = wxDateTime::Now();
    root->AddAttribute("exporting_time", now.Format("%Y-%m-%d") + " " + now.Format("%H:%M:%S"));
    for (size_t i = 0; i < records.GetCount(); ++i)
    {
        const GaugeProperties& record = records[i];
        auto* gauge = new wxXmlNode(wxXML_ELEMENT_NODE, "Gauge");
        gauge->AddAttribute("type", GaugeType::toString(record.m_type));
        gauge->AddAttribute("name", record.m_symbolName);
        gauge->AddAttribute("descriptor", record.m_descName);
        gauge->AddAttribute("theme", record.m_themeName);
        gauge->AddAttribute("x", wxString::Format("%i", record.m_x));
        gauge->AddAttribute("y", wxString::Format("%i", record.m_y));
        gauge->AddAttribute("width", wxString::Format("%i", record.m_width));
        gauge->AddAttribute("height", wxString::Format("%i", record.m_height));
        // Each element is put before the current first one: records A, B, C are written as C, B,
        // A, and an import then stores and shows C first.
        if (root->GetChildren())
            root->InsertChild(gauge, root->GetChildren());
        else
            root->AddChild(gauge);
    }
    wxString text;
    // The converter has to match the encoding the document is saved in, which is UTF-8 by default.
    wxStringOutputStream stream(&text, wxConvUTF8);
    document.Save(stream, 1);
    return text;
}

bool GaugeSetHelper::ExportGauges(GaugePropertiesArray& records, const wxString& fileName)
{
    const wxString text = ExportGauges(records);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxString error;
    // The length is in bytes, not characters, so texts with non-ASCII names are written whole.
    if (!AtomicFile::write(fileName, std::string(utf8.data(), utf8.length()), &error))
    {
        tell(UL_ERROR, "The gauge set could not be written to " + fileName + ": " + error);
        return false;
    }
    return true;
}

bool GaugeSetHelper::CheckXmlContentHeader(const wxString& text)
{
    wxString error;
    std::unique_ptr<wxXmlDocument> document = parse(text, error);
    // The reason for a refusal is dropped, as this only answers a question; ImportGaugesFromStr is
    // the one that reports it.
    return document && document->GetRoot()->GetName() == "GaugeSet";
}

wxString GaugeSetHelper::ClipboardText(const char* bytes, size_t size)
{
    // Strips all closing zeros, not just one. Testing `size` first keeps the index from running
    // below the start when the buffer is empty or holds nothing but zeros.
    while (size > 0 && bytes[size - 1] == '\0')
        --size;
    return size == 0 ? wxString() : TextChars::fromUtf8(bytes, size);
}

bool GaugeSetHelper::IsPasteableGaugeSet(const wxString& text)
{
    // The length is compared first, which spares parsing short clipboard texts.
    return text.length() >= 42 && CheckXmlContentHeader(text);
}

bool GaugeSetHelper::ImportGaugesFromStr(const wxString& text, GaugeGroupManager* manager,
                                         GaugeCarrierBase* carrier, const wxString& source)
{
    wxString error;
    std::unique_ptr<wxXmlDocument> document = parse(text, error);
    if (!document)
    {
        tell(UL_ERROR, "No gauges imported from " + source + ": " + error + ".");
        return false;
    }
    wxXmlNode* root = document->GetRoot();
    if (root->GetName() != "GaugeSet")
    {
        tell(UL_ERROR, "No gauges imported from " + source + ": it is no gauge set (root element \"" +
                           root->GetName() + "\").");
        return false;
    }
    // Checked after the text, so a bad text is reported even without a target; a missing target or
    // group returns false without a message.
    if (!manager || !carrier)
        return false;
    const wxString group = manager->GetGroupName(carrier);
    if (group.empty())
        return false;

    // Read everything first: a bad element found half-way must not leave half a set behind.
    GaugePropertiesArray records;
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
    {
        // Only direct children of the root count; comments, blank text and other elements are
        // passed over.
        if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Gauge")
            continue;
        GaugeProperties record;
        wxString typeText = child->GetAttribute("type", wxEmptyString);
        Logger::log(LOG_MESSAGE, "import: gtype=" + typeText);
        // Any type that begins with "table", such as "table2", is looked up as plain "table". The
        // warning below reads the attribute again to show the text as it was written.
        if (typeText.StartsWith("table"))
            typeText = "table";
        record.m_type = GaugeType::getType(typeText);
        if (record.m_type == -1)
        {
            tell(UL_WARNING, "A gauge of the unknown type \"" + child->GetAttribute("type", wxEmptyString) +
                                 "\" in " + source + " was skipped.");
            continue;
        }
        record.m_symbolName = child->GetAttribute("name", wxEmptyString);
        record.m_descName = child->GetAttribute("descriptor", wxEmptyString);
        record.m_themeName = child->GetAttribute("theme", wxEmptyString);
        int* fields[] = {&record.m_x, &record.m_y, &record.m_width, &record.m_height};
        const char* names[] = {"x", "y", "width", "height"};
        // One number out of range ends the whole import, unlike an unknown type, which costs only
        // its own gauge. Nothing has been stored at this point.
        for (int i = 0; i < 4; ++i)
            if (!ReadNumber(child->GetAttribute(names[i], wxEmptyString), *fields[i]))
            {
                tell(UL_ERROR, wxString("No gauges imported from ") + source + ": the " + names[i] +
                                   " of a gauge is out of range.");
                return false;
            }
        record.m_groupName = group;
        records.Add(record);
    }

    // Outside the `try`: if the transaction cannot be started, there is none to roll back.
    manager->StartTransaction();
    try
    {
        for (size_t i = 0; i < records.GetCount(); ++i)
        {
            Logger::log(LOG_MESSAGE, "importing gauge: " + GaugeType::toString(records[i].m_type));
            manager->SaveGauge(records[i]);
        }
        manager->EndTransaction();
    }
    catch (...)
    {
        // Also reached when EndTransaction throws. The exception is passed on, so callers must
        // expect it besides a false result.
        manager->RollbackTransaction();
        throw;
    }
    // Items are made only once the rows are committed, so a store that throws leaves no item on
    // the page without its row. A set without gauges gets here too and returns true.
    for (size_t i = 0; i < records.GetCount(); ++i)
        manager->AddGaugeToGroup(records[i], carrier, carrier->IsFloating(), nullptr, nullptr);
    return true;
}

bool GaugeSetHelper::ImportGauges(const wxString& fileName, GaugeGroupManager* manager,
                                  GaugeCarrierBase* carrier)
{
    std::string bytes;
    wxString error;
    if (!AtomicFile::readAll(fileName, bytes, MAX_TEXT_BYTES, &error))
    {
        tell(UL_ERROR, "No gauges imported from " + fileName + ": " + error);
        return false;
    }
    wxString text;
    auto startsWith = [&bytes](const char* mark, size_t n) {
        // The length is given because two of the marks contain zero bytes, at which a plain C
        // string comparison would stop.
        return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0;
    };
    // The four-byte marks are tested before the two-byte ones: FF FE 00 00 also begins with FF FE,
    // and a UTF-32 file would otherwise be read as UTF-16. The mark itself is cut off before
    // decoding.
    if (startsWith("\x00\x00\xFE\xFF", 4))
        text = wxString(bytes.data() + 4, wxMBConvUTF32BE(), bytes.size() - 4);
    else if (startsWith("\xFF\xFE\x00\x00", 4))
        text = wxString(bytes.data() + 4, wxMBConvUTF32LE(), bytes.size() - 4);
    else if (startsWith("\xEF\xBB\xBF", 3))
        text = TextChars::fromUtf8(bytes.data() + 3, bytes.size() - 3);
    else if (startsWith("\xFE\xFF", 2))
        text = wxString(bytes.data() + 2, wxMBConvUTF16BE(), bytes.size() - 2);
    else if (startsWith("\xFF\xFE", 2))
        text = wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    else
        text = TextChars::fromUtf8(bytes.data(), bytes.size());
    // A failed wxWidgets conversion yields an empty string, so undecodable bytes and an empty file
    // end here alike.
    if (text.empty())
    {
        tell(UL_ERROR,
             "No gauges imported from " + fileName + ": the file is empty or not in a Unicode encoding.");
        return false;
    }
    return ImportGaugesFromStr(text, manager, carrier, fileName);
}
