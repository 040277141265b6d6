// Program log: levels, literal texts, the position form, colours, the scope timer and whole lines
// from several threads, all checked in a real log file.
#include "common/Logger.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <cstdio>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

// Lines of a log file with the "HH:MM:SS: " stamp removed.
std::vector<std::string> logLines(const wxString& path)
{
    std::vector<std::string> lines;
    std::istringstream in(TempDir::read(path));
    std::string line;
    // The stamp is ten characters long. Shorter lines are kept whole, since substr() throws when
    // its start lies beyond the end.
    while (std::getline(in, line))
        lines.push_back(line.size() >= 10 ? line.substr(10) : line);
    return lines;
}

// Captures what is written to stderr while it lives.
class StderrCapture
{
public:
    explicit StderrCapture(const wxString& path)
    {
        // Flushing first sends text that is already buffered to the old target and not into the
        // capture file.
        fflush(stderr);
        m_saved = dup(fileno(stderr));
        FILE* f = fopen(path.fn_str(), "w");
        // From here on descriptor 2 refers to the file. Closing f afterwards is fine because the
        // duplicated descriptor keeps the file open.
        dup2(fileno(f), fileno(stderr));
        fclose(f);
    }
    ~StderrCapture() { restore(); }
    void restore()
    {
        // The test calls restore() itself before reading the file, and the destructor calls it
        // again; the -1 turns the second call into a no-op.
        if (m_saved < 0)
            return;
        fflush(stderr);
        dup2(m_saved, fileno(stderr));
        close(m_saved);
        m_saved = -1;
    }

private:
    int m_saved = -1;
};

// Offers the Red(), Green() and Blue() accessors of a wxWidgets colour, so the colour tests need
// no real colour object.
struct Rgb
{
    unsigned char r, g, b;
    unsigned char Red() const { return r; }
    unsigned char Green() const { return g; }
    unsigned char Blue() const { return b; }
};

} // namespace

TEST(Logger, LevelsFollowTheTypeForLogButNotForLogf)
{
    TempDir dir;
    wxString path = dir.file("levels.log");
    Logger::initLog(path);
    struct Case
    {
        int type;
        const char* expected;
    };
    // Types 1 and 2 get a prefix; 0 and the unknown values 3 and -1 are written without one.
    const Case cases[] = {{0, "m0"}, {1, "Warning: m1"}, {2, "Error: m2"}, {3, "m3"}, {-1, "m-1"}};
    for (const Case& c : cases)
        Logger::log(c.type, wxString::Format("m%d", c.type));
    // logf writes the text without "Error: " even for LOG_ERROR.
    Logger::logf(LOG_ERROR, "f%d %s", 2, "x");

    auto lines = logLines(path);
    // One line from initLog(), five from the cases and one from logf().
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Logger::initLog() Finished! - " + path.ToStdString());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i + 1], cases[i].expected) << "type " << cases[i].type;
    EXPECT_EQ(lines[6], "f2 x");
}

TEST(Logger, TextsArePrintedLiterally)
{
    TempDir dir;
    wxString path = dir.file("literal.log");
    Logger::initLog(path);
    Logger::log(LOG_MESSAGE, "100% of %s and %d");
    Logger::logMilli(LOG_WARNING, " at %s");
    // LOG_HERE must stay directly below this line, and the second call directly below the first,
    // because the expected line numbers are line and line + 1.
    int line = __LINE__ + 1;
    LOG_HERE("rate 50% %s");
    LOG_HERE();
    // A code the decoder let through from a file's bytes, beyond U+10FFFF: the line is kept, with U+FFFD.
    Logger::log(LOG_MESSAGE, wxString::FromUTF8("cell \xF4\x93\x8B\x9B end"));

    auto lines = logLines(path);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], "cell \xEF\xBF\xBD end");
    EXPECT_EQ(lines[1], "100% of %s and %d");
    EXPECT_EQ(lines[2].substr(0, 9), "Warning: ");
    // "Warning: " takes nine characters and the milliseconds three more, so the text itself starts
    // at 12.
    EXPECT_EQ(lines[2].substr(12), " at %s");
    // The signature contains the class that GoogleTest builds from the suite and test names, so
    // renaming this test changes the expected prefix.
    const std::string prefix = "virtual void Logger_TextsArePrintedLiterally_Test::TestBody() in line:";
    EXPECT_EQ(lines[3], prefix + std::to_string(line) + " rate 50% %s");
    EXPECT_EQ(lines[4], prefix + std::to_string(line + 1) + " ");
}

TEST(Logger, PositionPrefixEmptiesTheParameterList)
{
    struct Case
    {
        const char* signature;
        int line;
        const char* expected;
    };
    // Everything between the outer parentheses goes, nested ones included, while a trailing const
    // stays. A name without a parameter list gets an empty one added.
    const Case cases[] = {
        {"virtual bool SynchronousHandler::onCRCError()", 101,
         "virtual bool SynchronousHandler::onCRCError() in line:101 "},
        {"void wxTextCtrlHotKey::OnUpdated(wxCommandEvent&)", 25,
         "void wxTextCtrlHotKey::OnUpdated() in line:25 "},
        {"int Table::get(int, int) const", 7, "int Table::get() const in line:7 "},
        {"void f(void (*)(int))", 3, "void f() in line:3 "},
        {"static-init", 1, "static-init() in line:1 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logger::positionPrefix(c.signature, c.line), c.expected);
}

TEST(Logger, ColourAttributes)
{
    struct Case
    {
        Rgb colour;
        unsigned attrib;
    };
    // The attribute adds 1 for blue, 2 for green, 4 for red and 8 for bright. A component sets its
    // bit as soon as it is not zero, so 1, 1, 1 gives 7; a component of 128 or more adds the 8, so
    // red 127 gives 4 and red 128 gives 12.
    const Case cases[] = {{{0, 255, 0}, 10}, {{0, 0, 200}, 9}, {{1, 1, 1}, 7}, {{255, 0, 0}, 12},
                          {{128, 0, 0}, 12}, {{127, 0, 0}, 4}, {{0, 0, 0}, 0}, {{255, 255, 255}, 15}};
    for (const Case& c : cases)
    {
        Logger::setTextColor(c.colour);
        EXPECT_EQ(Logger::textAttrib(), c.attrib)
            << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
    }

    EXPECT_EQ(Logger::ansiForAttrib(Logger::DefaultConsoleAttrib), "");
    EXPECT_EQ(Logger::ansiForAttrib(12), "\033[91m");
    EXPECT_EQ(Logger::ansiForAttrib(4), "\033[31m");
    EXPECT_EQ(Logger::ansiForAttrib(9), "\033[94m");
    // The low half 0xE is bright red plus green, code 93, and the high half 1 is a blue
    // background, code 44. ANSI numbers red as 1 and blue as 4, the reverse of the attribute bits.
    EXPECT_EQ(Logger::ansiForAttrib(0x1E), "\033[93;44m");
}

TEST(Logger, LogfRestoresTheSavedColourAndLogDoesNot)
{
    TempDir dir;
    // The colour is shared by all tests and the previous colour test ends with white, so a known
    // state is set first.
    Logger::setTextAttrib(Logger::DefaultConsoleAttrib);
    Logger::initLog(dir.file("colour.log"));
    Logger::setTextColor(Rgb{255, 0, 0});
    Logger::log(LOG_MESSAGE, "red");
    EXPECT_EQ(Logger::textAttrib(), 12u);
    Logger::logf(LOG_MESSAGE, "still red");
    EXPECT_EQ(Logger::textAttrib(), Logger::DefaultConsoleAttrib);
}

TEST(Logger, MilliTextIsTheMillisecondPartFollowedByTheText)
{
    wxDateTime t(16, wxDateTime::Dec, 2026, 12, 0, 0, 45);
    // The milliseconds are padded to three digits: 45 becomes "045".
    EXPECT_EQ(Logger::milliText(t, "x"), "045x");
    wxDateTime u(16, wxDateTime::Dec, 2026, 12, 0, 0, 999);
    EXPECT_EQ(Logger::milliText(u, ""), "999");
}

TEST(Logger, FrameworkLogCallsReachTheFile)
{
    TempDir dir;
    wxString path = dir.file("wx.log");
    Logger::initLog(path);
    // After initLog() the wxWidgets log functions write to the same file, with the same prefix for
    // warnings.
    wxLogMessage("through %s", "wx");
    wxLogWarning("careful");
    auto lines = logLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "through wx");
    EXPECT_EQ(lines[2], "Warning: careful");
}

TEST(Logger, ReopeningMovesLinesToTheNewFile)
{
    TempDir dir;
    Logger::initLog(dir.file("first.log"));
    Logger::log(LOG_MESSAGE, "one");
    Logger::initLog(dir.file("second.log"));
    Logger::log(LOG_MESSAGE, "two");
    auto first = logLines(dir.file("first.log"));
    auto second = logLines(dir.file("second.log"));
    // Both files begin with their own opening line, so the message is the second line, and "two"
    // must not show up in the first file.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1], "one");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[1], "two");
}

TEST(Logger, SilentDropsEveryLineUntilSwitchedBack)
{
    TempDir dir;
    Logger::initLog(dir.file("quiet.log"));
    Logger::setSilent(true);
    Logger::log(LOG_ERROR, "dropped");
    Logger::logf(LOG_MESSAGE, "dropped %d", 2);
    LOG_HERE("dropped");
    wxLogError("dropped");
    {
        FunctionMeter meter("dropped");
    }
    // The switch is global; leaving it on would also silence the tests that run later.
    Logger::setSilent(false);
    Logger::log(LOG_MESSAGE, "kept");
    Logger::closeLog();
    auto lines = logLines(dir.file("quiet.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "kept");
}

TEST(Logger, UnopenableFileIsReportedOnceAndLinesStillReachTheConsole)
{
    TempDir dir;
    const wxString paths[] = {"", dir.file("missing/folder/x.log")};
    for (const wxString& path : paths)
    {
        wxString captured = dir.file("stderr.txt");
        // The capture starts before initLog() because the message about the file is written during
        // that call.
        StderrCapture capture(captured);
        Logger::initLog(path);
        Logger::log(LOG_MESSAGE, "hello console");
        capture.restore();

        std::string err = TempDir::read(captured);
        size_t first = err.find("cannot open the log file");
        ASSERT_NE(first, std::string::npos) << err;
        // Searching again behind the first hit proves that the message appears exactly once; the
        // greeting is checked the same way.
        EXPECT_EQ(err.find("cannot open the log file", first + 1), std::string::npos) << err;
        size_t hello = err.find("hello console");
        ASSERT_NE(hello, std::string::npos) << err;
        EXPECT_EQ(err.find("hello console", hello + 1), std::string::npos) << err;
    }
}

TEST(Logger, FunctionMeterLines)
{
    TempDir dir;
    wxString path = dir.file("meter.log");
    Logger::initLog(path);
    {
        // With false the start line is left out and the time line at the end of the scope remains.
        // The percent signs in the names check that they are not used as formats.
        FunctionMeter quiet("quiet%s", false);
    }
    {
        FunctionMeter loud("loud%d");
        loud.Now("step 5%");
        loud.Now(42);
    }
    auto lines = logLines(path);
    // The opening line, one line from quiet, and four from loud: start, two intermediate times and
    // the end.
    ASSERT_EQ(lines.size(), 6u);
    auto startsWith = [](const std::string& s, const std::string& p) {
        return s.compare(0, p.size(), p) == 0;
    };
    // The measured time varies, so the lines are compared by their beginning and end.
    auto endsWith = [](const std::string& s, const std::string& p) {
        return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
    };
    EXPECT_TRUE(startsWith(lines[1], "Execute time: ") && endsWith(lines[1], " ms for function: quiet%s"))
        << lines[1];
    EXPECT_EQ(lines[2], "Start function: loud%d");
    EXPECT_TRUE(startsWith(lines[3], "Execute time: ") && endsWith(lines[3], " ms (msg=step 5%)"))
        << lines[3];
    EXPECT_TRUE(startsWith(lines[4], "Execution time till line 42: ") && endsWith(lines[4], " ms"))
        << lines[4];
    EXPECT_TRUE(endsWith(lines[5], " ms for function: loud%d")) << lines[5];
}

TEST(Logger, LinesOfManyThreadsStayWhole)
{
    TempDir dir;
    wxString path = dir.file("threads.log");
    Logger::initLog(path);
    const int threads = 4, perThread = 300;
    const std::string payload(200, 'p');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                Logger::logf(LOG_MESSAGE, "T%d %s", t, payload.c_str());
        });
    // All threads must finish before the file is read; they also use payload by reference, while t
    // is copied because the loop changes it.
    for (auto& w : workers)
        w.join();
    auto lines = logLines(path);
    ASSERT_EQ(lines.size(), size_t(threads * perThread + 1));
    // "T0 " is three characters long, which holds as long as the thread number has one digit.
    // Mixed or torn lines would no longer leave exactly the payload.
    for (size_t i = 1; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].substr(3), payload) << "line " << i << ": " << lines[i];
}
