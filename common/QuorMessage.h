// The message catalogue: user-visible messages named by a key, read from "QuorErrorMessages.xml",
// with "$key " placeholders filled at run time; and the interface of windows that list messages.
#pragma once

#include "common/Containers.h"

#include <wx/hashmap.h>
#include <wx/object.h>
#include <wx/string.h>

enum QuorMessageType
{
    MSG_WARNING = 0,
    MSG_ERROR = 1,
    MSG_INFO = 2,
    MSG_UNKNOWN = 3
};

class QuorMessage
{
public:
    QuorMessage(QuorMessageType type, const wxString& name, const wxString& message, const wxString& html);
    virtual ~QuorMessage() = default;

    /// "warning", "error" and "info" (exact case) give their kind, anything else MSG_UNKNOWN.
    static QuorMessageType getTypeFromString(const wxString& text);

    /// Fills the placeholders of the html text with html values (links, markup the caller made); false
    /// (nothing changed) for a null hash.
    bool parseHtmlTemplates(StringHash* values);
    /// Fills the placeholders of the html text with plain texts (file, table and symbol names): a "<" or "&"
    /// in one is text in the row, not markup; false (nothing changed) for a null hash.
    bool parseHtmlTemplatesWithTexts(const StringHash* values);
    /// Fills the placeholders of the plain text; always true.
    bool parseMessageTemplates(const StringHash& values);

    /// `text` with every "$key " of `values` replaced by the value and one space. One pass over the
    /// original text: a value is never scanned for further placeholders.
    static wxString fillPlaceholders(const wxString& text, const StringHash& values);

    QuorMessageType m_type;
    wxString m_name;
    wxString m_message;
    wxString m_html;
};

WX_DECLARE_STRING_HASH_MAP(QuorMessage*, QuorMessageHash);

/// The html text of a catalogue message as plain text, for a control that shows no markup: line breaks for
/// "<br>", paragraphs and headings, list items on lines of their own (numbered in an ordered list), other
/// tags dropped.
wxString PlainCatalogueText(const wxString& html);

/// The catalogue: owns its messages. Created by class name into the service registry.
class QuorMessageHashClass : public wxObject, public QuorMessageHash
{
public:
    QuorMessageHashClass() = default;
    ~QuorMessageHashClass() override;
    QuorMessageHashClass(const QuorMessageHashClass&) = delete;
    QuorMessageHashClass& operator=(const QuorMessageHashClass&) = delete;

    wxDECLARE_DYNAMIC_CLASS(QuorMessageHashClass);
};

class QuorMessageHashHelper
{
public:
    QuorMessageHashHelper() = delete;

    /// Most bytes a catalogue file may have, and deepest element nesting it may use.
    static constexpr size_t MaxFileSize = 4 * 1024 * 1024;
    static constexpr int MaxDepth = 32;

    /// Loads "QuorErrorMessages.xml" from the configuration folder into `catalogue`; a file that
    /// cannot be read is logged. True when the catalogue holds at least one message afterwards.
    static bool Parse(QuorMessageHashClass& catalogue);

    /// Adds the messages of a catalogue document to `catalogue`. On a refused or broken document
    /// nothing is added and `error` says why (with the line where known). True when the catalogue
    /// holds at least one message afterwards.
    static bool ParseData(QuorMessageHashClass& catalogue, const char* data, size_t size, wxString& error);

    /// A copy of the catalogued message with its html placeholders filled from `values` (may be null);
    /// a built-in error message when there is no catalogue or no message of that name.
    static QuorMessage GetQuorMsg(const wxString& name, StringHash* values);
};

/// Implemented by windows that list catalogue messages.
class QuorMessageViewerBase
{
public:
    virtual ~QuorMessageViewerBase() {}
    virtual void show(const QuorMessage& message) = 0;
};
