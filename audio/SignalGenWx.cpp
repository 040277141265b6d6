/*
 * Turns an argument list, or the words of an ini file, into a finished WAV file or a message
 * saying which step failed. Control runs one way: the ini overload collects words and hands them
 * to the argument overload, which validates them, fixes the target path, opens a temporary file
 * and streams the sweep into it. Each stage returns 0 for success or a step number, and the first
 * failure ends the run. The stages share m_fileName, m_tempName and m_file, so they depend on
 * being called in that order.
 */
#include "audio/SignalGenWx.h"

#include "common/Logger.h"
#include "common/TextChars.h"
#include "triggerlog/WavFormat.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>

#include <cstdio>
#include <vector>

namespace {
constexpr size_t BUFFER_BYTES = 64 * 1024;

/// A list text the file name can carry: digits joined by "-".
bool isListText(const wxString& text)
{
    // Only ASCII digits and "-" pass, so signs, blanks and path separators are refused before such
    // a text can become part of a created file's name. Shape is not checked here: "-" alone passes
    // and is left to the parser.
    for (const wxUniChar c : text)
        if (!(c >= '0' && c <= '9') && c != '-')
            return false;
    return !text.empty();
}
} // namespace

SignalGenWx::~SignalGenWx()
{
    discardPartial();
}

int SignalGenWx::refuse(int step, const wxString& text)
{
    // Keeps the text for the caller and hands back the step, so a failing check can report and
    // return in one statement.
    m_message = text;
    LOG_HERE(text);
    return step;
}

int SignalGenWx::process_param(const wxArrayString& arguments)
{
    m_message.clear();
    // The word at index 0 counts towards the seven but is not read; words after the seventh are
    // ignored.
    if (arguments.size() < 7)
    {
        LOG_HERE("NOT enough parameters");
        return refuse(TOO_FEW, wxString::Format("The trigger arguments are incomplete: %u of 7 words.",
                                                static_cast<unsigned>(arguments.size())));
    }
    const wxString code = arguments[1];
    if (const wxString problem = SignalGen::codeProblem(code, false); !problem.empty())
        return refuse(BAD_CODE, problem);
    setTriggerType(code);
    m_rpmText = arguments[2];
    m_lengthText = arguments[3];
    m_secTrigText = arguments[4];
    m_amplitudeText = arguments[5];
    m_normToothText = arguments[6];
    // Built from the code as written, before the letter is folded below, so "M582" keeps its
    // capital in the file name.
    m_fileName = code + "_" + m_rpmText + "_" + m_lengthText + "_" + m_secTrigText + "_" + m_amplitudeText +
                 "_" + m_normToothText + ".wav";
    // A capital letter selects the inverted primary signal: 'M' (77) sets 0x80 and becomes 'm' (77
    // + 32 = 109). The lower-case branch must reset the flag, because the object may still hold it
    // from an earlier run.
    if (m_letter <= 'Z')
    {
        m_invertPrimary = 0x80;
        m_letter = static_cast<uint8_t>(m_letter + 32);
    }
    else
        m_invertPrimary = 0;

    // Returns 0 on success, so a nonzero result below is the step to pass on. Every parser error
    // code collapses into the step of the list concerned.
    const auto list = [this](tokens_t& into, const wxString& text, int step, const char* what) {
        if (!isListText(text) || parse_tokens_min2entries(into, text, "-") != 0)
            return refuse(step, wxString::Format("The %s \"%s\" is not a list of numbers from 0 to 65535 "
                                                 "joined by \"-\" (at most %u).",
                                                 what, text, tokens_t::MAX_VALUES));
        return static_cast<int>(OK);
    };
    if (int r = list(m_rpmList, m_rpmText, BAD_RPM, "rpm list"))
        return r;
    const long maxSeconds =
        static_cast<long>(WavFormat::MAX_FRAMES / static_cast<int64_t>(m_sampleRate.load()));
    long seconds = 0;
    // isListText lets "-" through, so the separate search is what refuses a length such as
    // "10-20".
    if (!isListText(m_lengthText) || m_lengthText.Find('-') != wxNOT_FOUND ||
        !m_lengthText.ToLong(&seconds) || seconds < 1 || seconds > maxSeconds)
        return refuse(BAD_LENGTH,
                      wxString::Format("The length \"%s\" is not a whole number of seconds from 1 "
                                       "to %ld.",
                                       m_lengthText, maxSeconds));
    m_wavLengthSecs = static_cast<int32_t>(seconds);
    if (int r = list(m_secTrigList, m_secTrigText, BAD_SECONDARY, "secondary position list"))
        return r;
    if (int r = list(m_amplitudeList, m_amplitudeText, BAD_AMPLITUDE, "amplitude list"))
        return r;
    if (int r = list(m_normToothList, m_normToothText, BAD_NORMAL_TOOTH, "normal tooth list"))
        return r;
    return OK;
}

void SignalGenWx::generateFileName(const wxString& folder)
{
    // Replaces the bare name with the full path; process_param sets the bare name again on the
    // next run.
    m_fileName = wxFileName(folder, m_fileName).GetFullPath();
}

void SignalGenWx::discardPartial()
{
    // Closing comes first because Windows may refuse to delete a file that is still open. Clearing
    // the name makes a repeated call do nothing.
    if (m_file.IsOpened())
        m_file.Close();
    if (!m_tempName.empty() && wxFileExists(m_tempName))
        wxRemoveFile(m_tempName);
    m_tempName.clear();
}

bool SignalGenWx::openWavFile()
{
    discardPartial();
    // Writing beside the target leaves an existing WAV file of the same name untouched until the
    // rename.
    m_tempName = m_fileName + ".part";
    if (!m_file.Create(m_tempName, true) || !m_file.IsOpened())
    {
        Logger::log(LOG_MESSAGE, "cannot open file " + m_fileName + " for writing");
        m_tempName.clear();
        return false;
    }
    Logger::log(LOG_MESSAGE, "Writing to file " + m_fileName);
    return true;
}

int SignalGenWx::generate_wav_output()
{
    // The header is written first and not revisited, so this count must equal the number of frames
    // generateSweep delivers.
    const uint64_t frames = sweepFrameCount();
    const auto header =
        WavFormat::stereo16Header(static_cast<uint32_t>(frames), static_cast<uint32_t>(m_sampleRate.load()));
    const size_t written = m_file.Write(header.data(), header.size());
    printf("wavheader length=%d (ideally 44 ?)\n", static_cast<int>(written == header.size() ? written : 0));
    if (written != header.size())
    {
        discardPartial();
        return HEADER_WRITE;
    }
    std::vector<unsigned char> buffer;
    buffer.reserve(BUFFER_BYTES);
    bool failed = false;
    const auto flush = [&] {
        // A short write counts as failure. The false result travels through the sink and stops the
        // sweep early.
        if (!buffer.empty() && m_file.Write(buffer.data(), buffer.size()) != buffer.size())
            failed = true;
        buffer.clear();
        return !failed;
    };
    const auto put = [&](int16_t sample) {
        // WAV samples are little-endian, low byte first: -2 becomes 0xFFFE and is stored as FE FF.
        const auto u = static_cast<uint16_t>(sample);
        buffer.push_back(static_cast<unsigned char>(u & 0xFF));
        buffer.push_back(static_cast<unsigned char>(u >> 8));
    };
    generateSweep([&](int16_t left, int16_t right) {
        put(left);
        put(right);
        // A frame is 4 bytes, so the buffer fills exactly after 16384 frames and does not outgrow
        // its reservation.
        return buffer.size() < BUFFER_BYTES || flush();
    });
    // The order matters: an earlier failure skips further writing, then the last partly filled
    // buffer goes out, and the file is closed before it is renamed.
    if (failed || !flush() || !m_file.Flush() || !m_file.Close())
    {
        printf("fwrite error\n");
        discardPartial();
        return SAMPLE_WRITE;
    }
    if (!wxRenameFile(m_tempName, m_fileName, true))
    {
        discardPartial();
        return SAMPLE_WRITE;
    }
    // With the name cleared, the destructor finds no partial file to remove.
    m_tempName.clear();
    return OK;
}

void SignalGenWx::usage(const wxString&)
{
    LOG_HERE("Sorry, missing");
}

int SignalGenWx::generateWavFile(const wxArrayString& arguments, const wxString& outputFolder)
{
    if (const int r = process_param(arguments))
    {
        usage("signalgen");
        // process_param has already stored the reason; this puts the step number in front of it.
        m_message = wxString::Format("No WAV file was written (step %d): ", r) + m_message;
        return r;
    }
    LOG_HERE("output folder: " + outputFolder);
    generateFileName(outputFolder);
    if (!openWavFile())
        return refuse(NO_FILE,
                      wxString::Format("No WAV file was written (step %d): the file \"%s\" cannot be "
                                       "created.",
                                       static_cast<int>(NO_FILE), m_fileName));
    const int r = generate_wav_output();
    if (r != OK)
        return refuse(r, wxString::Format("No WAV file was written (step %d): the file \"%s\" cannot be "
                                          "written.",
                                          r, m_fileName));
    m_message = "WAV file created in " + outputFolder;
    return OK;
}

int SignalGenWx::parseIniFile(const wxString& path, wxArrayString& arguments)
{
    const wxFileName name(path);
    m_iniFolder = name.GetPathWithSep();
    // An empty path succeeds with no words, so the run then ends in process_param as TOO_FEW.
    if (path.empty())
        return 0;
    if (!wxFileExists(path))
        return 1;
    if (wxFileName::GetSize(path) > MAX_INI_BYTES)
        return 2;
    wxTextFile file;
    if (!file.Open(path))
        return 1;
    for (size_t i = 0; i < file.GetLineCount(); ++i)
    {
        // Line breaks separate words just as blanks and tabs do, so the arguments may span several
        // lines. Runs of blanks yield empty pieces, which are dropped to keep the word positions
        // right.
        for (const wxString& word : splitPieces(TextChars::charactersOnly(file[i]), " \t"))
            if (!word.empty())
                arguments.Add(word);
    }
    return 0;
}

int SignalGenWx::generateWavFile(const wxString& iniPath)
{
    wxArrayString arguments;
    switch (parseIniFile(iniPath, arguments))
    {
    case 1:
        return refuse(NO_INI, wxString::Format("No WAV file was written (step %d): the trigger file \"%s\" "
                                               "cannot be read.",
                                               static_cast<int>(NO_INI), iniPath));
    case 2:
        return refuse(NO_INI,
                      wxString::Format("No WAV file was written (step %d): the trigger file \"%s\" is "
                                       "larger than %ld bytes.",
                                       static_cast<int>(NO_INI), iniPath, MAX_INI_BYTES));
    default:
        break;
    }
    const int r = generateWavFile(arguments, m_iniFolder);
    // The NO_INI messages above already name the ini file, so only failures from the later stages
    // get this prefix.
    if (r != OK)
        m_message = "Trigger file \"" + iniPath + "\": " + m_message;
    return r;
}
