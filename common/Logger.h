// The process-wide program log (file plus console, whole lines from any thread), the LOG_HERE
// position form and FunctionMeter, a scope timer that writes into the same log.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

class wxDateTime;

/// The kind of a log line, passed as an int.
enum logType
{
    LOG_MESSAGE = 0,
    LOG_WARNING = 1,
    LOG_ERROR = 2
};

class Logger
{
public:
    /// Level at which a line is written; decides its prefix in the file and on the console.
    enum class Level
    {
        Message,
        Warning,
        Error
    };

    /// Console attribute word in force before anyone colours a line (light grey on black).
    static constexpr unsigned DefaultConsoleAttrib = 7;

    /// Opens (empties) the log file at `path` and sends every later line to it and to the console.
    /// A file that cannot be opened is reported once on stderr; lines then reach the console only.
    static void initLog(const wxString& path);

    /// Closes the log file; later lines reach the console only (the program's exit, a test's capture).
    static void closeLog();

    /// Drops every line while `off` is set (no file, no console, no formatting); programs that run the
    /// readers millions of times, such as the fuzz targets, would otherwise spend their time logging.
    static void setSilent(bool off);
    static bool isSilent();

    /// Writes `text` literally: type 1 at warning level, 2 at error level, anything else as a message.
    static void log(int type, const wxString& text);

    /// Formats printf-style and writes at message level whatever the type, then restores the saved
    /// console colour, so a colour set just before lasts this one line.
    template <typename... Args> static void logf(int type, const wxString& format, Args... args)
    {
        // A silenced log skips the formatting too; the line still restores the colour.
        logfLine(isSilent() ? wxString() : wxString::Format(format, args...));
    }

    /// Writes the millisecond part of the local time (000-999) directly followed by `text`, via log().
    static void logMilli(int type, const wxString& text);

    /// Sets the console colour for the lines that follow from anything with Red(), Green(), Blue()
    /// (wxColour in the GUI modules); kept a template so this headless module needs no window library.
    template <typename Colour> static void setTextColor(const Colour& colour)
    {
        setTextAttrib(attribFromRgb(colour.Red(), colour.Green(), colour.Blue()));
    }

    /// Sets the console attribute word (Windows console layout: bits 0-3 foreground blue, green,
    /// red, intensity; bits 4-7 the same for the background).
    static void setTextAttrib(unsigned attrib);
    static unsigned textAttrib();

    /// Remembers the current console attributes as the ones every logf line restores.
    static void saveConsoleAttrib();

    /// The attribute word for a colour: red 4, green 2, blue 1 for each non-zero component, plus
    /// intensity 8 when any component is 128 or more.
    static constexpr unsigned attribFromRgb(unsigned char red, unsigned char green, unsigned char blue)
    {
        return (red ? 4u : 0u) | (green ? 2u : 0u) | (blue ? 1u : 0u) |
               ((red >= 128 || green >= 128 || blue >= 128) ? 8u : 0u);
    }

    /// ANSI escape sequence that shows `attrib` on a terminal; empty for the default attributes.
    static std::string ansiForAttrib(unsigned attrib);

    /// The LOG_HERE prefix from a compiler-spelled signature: the part before the first "(", "()",
    /// the part after the last ")", then " in line:<line> ".
    static wxString positionPrefix(const char* signature, int line);

    /// Writes a LOG_HERE line; `text` is literal.
    static void logHere(const char* signature, int line, const wxString& text);

    /// Writes a line at message level and restores the saved console colour (the tail of logf).
    static void logfLine(const wxString& line);

    /// The millisecond part of `time` (000-999) directly followed by `text`.
    static wxString milliText(const wxDateTime& time, const wxString& text);

    /// Writes one whole line at `level` to the file and the console.
    static void write(Level level, const wxString& text);
};

/// Logs `text` (literal; may be omitted) prefixed by the calling function's signature and line.
#define LOG_HERE(...) Logger::logHere(__PRETTY_FUNCTION__, __LINE__, wxString(__VA_ARGS__))

/// Times the enclosing block and writes the elapsed milliseconds into the log when it ends.
class FunctionMeter
{
public:
    explicit FunctionMeter(const wxString& name, bool logStart = true);
    ~FunctionMeter();
    FunctionMeter(const FunctionMeter&) = delete;
    FunctionMeter& operator=(const FunctionMeter&) = delete;

    /// Writes the time elapsed so far with a note.
    void Now(const wxString& text);
    /// Writes the time elapsed so far with a source line number.
    void Now(int line);

    /// Milliseconds since construction, from the low 32 bits of both clock readings, so that it
    /// wraps like a 32-bit tick counter.
    int elapsedMs() const;

private:
    wxString m_name;
    int64_t m_start;
};
