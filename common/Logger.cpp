// The program log: one mutex-guarded sink that writes whole lines to the log file and the console.
#include "common/Logger.h"

#include "common/TextChars.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace {

struct LogSink
{
    std::mutex mutex; // guards file and every write, so lines of different threads never mix
    FILE* file = nullptr;
    std::atomic<unsigned> attrib{Logger::DefaultConsoleAttrib};
    std::atomic<unsigned> savedAttrib{Logger::DefaultConsoleAttrib};
    bool consoleIsTerminal = isatty(fileno(stderr)) != 0;
    std::atomic<bool> silent{false};
};

// Never destroyed: static destructors and late worker threads may still log at exit.
LogSink& sink()
{
    static LogSink* s = new LogSink;
    return *s;
}

// Routes the framework's own log calls (wxLogMessage, wxLogError ...) into the program log.
class LoggerWxTarget : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        Logger::Level l = Logger::Level::Message;
        if (level <= wxLOG_Error)
            l = Logger::Level::Error;
        else if (level == wxLOG_Warning)
            l = Logger::Level::Warning;
        Logger::write(l, msg);
    }
};

LoggerWxTarget* installedTarget = nullptr;

const char* levelPrefix(Logger::Level level)
{
    switch (level)
    {
    case Logger::Level::Warning:
        return "Warning: ";
    case Logger::Level::Error:
        return "Error: ";
    default:
        return "";
    }
}

} // namespace

void Logger::initLog(const wxString& path)
{
    fputs("Initlog start\n", stdout);
    fflush(stdout);
    {
        LogSink& s = sink();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.file)
            fclose(s.file);
        s.file = path.empty() ? nullptr : fopen(path.fn_str(), "w");
        if (!s.file)
            fprintf(stderr, "Logger::initLog() cannot open the log file '%s'; logging to the console only\n",
                    static_cast<const char*>(path.utf8_str()));
    }
    if (!installedTarget || wxLog::GetActiveTarget() != installedTarget)
    {
        installedTarget = new LoggerWxTarget;
        delete wxLog::SetActiveTarget(installedTarget);
    }
    saveConsoleAttrib();
    logfLine("Logger::initLog() Finished! - " + path);
}

void Logger::closeLog()
{
    LogSink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file)
        fclose(s.file);
    s.file = nullptr;
}

void Logger::log(int type, const wxString& text)
{
    Level level = Level::Message;
    if (type == LOG_WARNING)
        level = Level::Warning;
    else if (type == LOG_ERROR)
        level = Level::Error;
    write(level, text);
}

void Logger::logMilli(int type, const wxString& text)
{
    log(type, milliText(wxDateTime::UNow(), text));
}

wxString Logger::milliText(const wxDateTime& time, const wxString& text)
{
    return time.Format("%l") + text;
}

void Logger::setTextAttrib(unsigned attrib)
{
    sink().attrib = attrib & 0xFFFFu;
}

unsigned Logger::textAttrib()
{
    return sink().attrib;
}

void Logger::saveConsoleAttrib()
{
    sink().savedAttrib = sink().attrib.load();
}

std::string Logger::ansiForAttrib(unsigned attrib)
{
    if (attrib == DefaultConsoleAttrib)
        return std::string();
    // Console bit order is blue=1, green=2, red=4; ANSI colour numbers use red=1, green=2, blue=4.
    auto ansiColour = [](unsigned nibble) {
        return ((nibble & 4) ? 1 : 0) | (nibble & 2) | ((nibble & 1) ? 4 : 0);
    };
    unsigned fg = attrib & 0xF;
    unsigned bg = (attrib >> 4) & 0xF;
    std::string seq = "\033[" + std::to_string(((fg & 8) ? 90 : 30) + ansiColour(fg));
    if (bg)
        seq += ";" + std::to_string(((bg & 8) ? 100 : 40) + ansiColour(bg));
    return seq + "m";
}

wxString Logger::positionPrefix(const char* signature, int line)
{
    wxString sig = wxString::FromUTF8(signature);
    wxString result;
    int open = sig.Find('(');
    if (open == wxNOT_FOUND)
        result = sig + "()";
    else
    {
        int close = sig.Find(')', true);
        result = sig.Left(open) + "()" + sig.Mid(close + 1);
    }
    return result + wxString::Format(" in line:%d ", line);
}

void Logger::logHere(const char* signature, int line, const wxString& text)
{
    logfLine(isSilent() ? wxString() : positionPrefix(signature, line) + text);
}

void Logger::logfLine(const wxString& line)
{
    write(Level::Message, line);
    setTextAttrib(sink().savedAttrib);
}

void Logger::setSilent(bool off)
{
    sink().silent = off;
}

bool Logger::isSilent()
{
    return sink().silent;
}

void Logger::write(Level level, const wxString& text)
{
    LogSink& s = sink();
    if (s.silent)
        return;
    // From the clock's seconds, not wxDateTime::Now(): that one goes through mktime, which rereads the time
    // zone and frees glibc's copy of its name on every call, under a lock of glibc's own that the thread
    // sanitizer cannot see; the workers log too, so every stamp was a race report to symbolize there.
    wxString stamped = wxDateTime(std::time(nullptr)).Format("%H:%M:%S: ") + levelPrefix(level) + text;
    // Texts from outside (a file's cell, a device's name) may hold codes no encoder takes.
    const std::string utf8 = TextChars::utf8(stamped);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.file)
    {
        fwrite(utf8.data(), 1, utf8.length(), s.file);
        fputc('\n', s.file);
        fflush(s.file);
    }
    std::string colour = s.consoleIsTerminal ? ansiForAttrib(s.attrib) : std::string();
    if (!colour.empty())
        fputs(colour.c_str(), stderr);
    fwrite(utf8.data(), 1, utf8.length(), stderr);
    if (!colour.empty())
        fputs("\033[0m", stderr);
    fputc('\n', stderr);
    fflush(stderr);
}

FunctionMeter::FunctionMeter(const wxString& name, bool logStart)
    : m_name(name), m_start(wxDateTime::UNow().GetValue().GetValue())
{
    if (logStart)
        Logger::logfLine("Start function: " + m_name);
}

FunctionMeter::~FunctionMeter()
{
    Logger::logfLine(wxString::Format("Execute time: %i ms for function: ", elapsedMs()) + m_name);
}

void FunctionMeter::Now(const wxString& text)
{
    Logger::logfLine(wxString::Format("Execute time: %d ms (msg=", elapsedMs()) + text + ")");
}

void FunctionMeter::Now(int line)
{
    Logger::logfLine(wxString::Format("Execution time till line %d: %d ms", line, elapsedMs()));
}

int FunctionMeter::elapsedMs() const
{
    int64_t now = wxDateTime::UNow().GetValue().GetValue();
    return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(m_start));
}
