// Why a port could not be opened, looked at on real files and pseudo-terminals: a missing name, a plain
// file, a port the program's own transport holds, one closed to the user, and one that opens.
#include "comm/link/PortProblem.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "tests/support/SimPty.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

struct Case
{
    const char* name;
    /// Makes the port's situation and gives its name; a null name skips the case on this machine.
    std::function<wxString()> arrange;
    PortProblem::Kind kind;
    std::vector<const char*> told; ///< what the message says besides the port's name
};

} // namespace

TEST(PortProblem, EachReasonIsToldWithThePortItsFixAndWhereAnotherIsChosen)
{
    TempDir temp;
    SimPty pty;
    ASSERT_TRUE(pty.ok());
    SerialConfig config;
    config.setPortName(pty.slavePath());
    config.setBaudRate(19200);
    std::unique_ptr<SerialPortHandlerSFile> holder;
    const Case cases[] = {
        {"no name", [] { return wxString(); }, PortProblem::NO_PORT, {"No serial port is chosen"}},
        {"missing",
         [&] { return temp.file("ttyUSB7"); },
         PortProblem::MISSING,
         {"does not exist", "not plugged in", "mistyped"}},
        {"a plain file",
         [&] { return temp.write("notaport", "x"); },
         PortProblem::NOT_A_DEVICE,
         {"not a serial device"}},
        {"held by the program's own transport",
         [&] {
             holder = std::make_unique<SerialPortHandlerSFile>(&config);
             holder->open();
             return wxString(pty.slavePath());
         },
         PortProblem::BUSY,
         {"in use by another program"}},
        {"closed to the user",
         [&]() -> wxString {
             holder.reset();
             // Root opens any device: the case cannot arise there.
             if (::geteuid() == 0 || ::chmod(pty.slavePath().c_str(), 0) != 0)
                 return wxString();
             return wxString(pty.slavePath());
         },
         PortProblem::NO_PERMISSION,
         {"your user may not use it", "usermod -aG", "log out and in again"}},
        {"one that opens",
         [&] {
             holder.reset();
             ::chmod(pty.slavePath().c_str(), 0620);
             return wxString(pty.slavePath());
         },
         PortProblem::OTHER,
         {"could not be opened"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString port = c.arrange();
        if (port.empty() && c.kind != PortProblem::NO_PORT)
            continue;
        EXPECT_EQ(PortProblem::probe(port), c.kind);
        const wxString text = PortProblem::describe(port);
        if (!port.empty())
            EXPECT_TRUE(text.Contains("The port " + port)) << text;
        for (const char* phrase : c.told)
            EXPECT_TRUE(text.Contains(phrase)) << phrase << " in: " << text;
        EXPECT_TRUE(text.EndsWith("Choose another port in Preferences > ECU Communication.")) << text;
    }
}
