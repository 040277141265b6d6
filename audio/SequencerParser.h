// SequencerParser: reads a sequencer step file ("setseq.txt", "seq-open.txt", ...): one step "[name]" per
// line, "#" starting a comment, and appends the steps in file order to a SequencerConfig.
#pragma once

#include "audio/SequencerConfig.h"

#include <wx/string.h>

class SequencerParser
{
public:
    /// A step file larger than this is no step list.
    static constexpr long MAX_FILE_BYTES = 1024 * 1024;

    explicit SequencerParser(SequencerConfig* config) : m_config(config) {}
    virtual ~SequencerParser() = default;

    /// Appends the file's steps; false when the file cannot be read, is too large or has no line.
    bool parse(const wxString& fileName);
    /// The step of one line, empty when it gives none.
    static wxString stepOf(const wxString& line);

private:
    SequencerConfig* m_config;
    wxString m_fileName;
};
