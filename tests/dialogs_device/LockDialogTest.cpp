// The communication lock dialog over a real configuration-data manager and a real "password.txt": the
// box may change the lock only with an accepted password, "Ok" sends the lock value and one burn when
// the box was changed, and nothing at all when it was not.
#include "dialogs/device/PasswordProtectionDialog.h"

#include "comm/device/PasswordHelper.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/ECUInfo.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/stattext.h>

namespace {

// The place of the lock value. The fixture puts the symbol here, and the write command sent by the
// dialog must name the same page and offset.
const unsigned LockPage = 1;
const unsigned LockOffset = 3;

/// An online ECU's configuration with the lock symbol at page 1, offset 3, whose commands are recorded.
class LockDialog : public ::testing::Test
{
protected:
    // Both models are built on the same symbol table and page layout, and the commands of the
    // input end in the sink, where the tests count them.
    LockDialog() : edited(table, &layout), device(table, &layout), io(&sink, nullptr)
    {
        wxFileName::Mkdir(temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        layout.addPage(LockPage, "r", "w", "VEZA_GET_CONFIG_1", 0);
        auto* lock = new Symbol();
        lock->setBasic("pw_comm_lock0", "", true, LockPage, LockOffset);
        lock->setType(false, 1, false);
        // The pointer kept is the one addSymbol returns, and the table gets that same one. The
        // fixture does not delete the symbol itself.
        symbol = symbols.addSymbol(lock);
        table["pw_comm_lock0"] = symbol;
        mgr.setModel(&edited);
        mgr.setDeviceModel(&device);
        mgr.setInput(&io);
        mgr.setLinkState(true, true);
        // Events queued by connecting the models and the link are handled here, so they do not
        // turn up in the middle of a test.
        deliverPendingEvents();
    }
    // The manager lets go of its listeners while the models, the input and the sink it was given
    // still exist.
    ~LockDialog() override { mgr.UnregisterAll(false); }

    // Both models get the same value, so they agree before the dialog opens and a write seen later
    // stems from the dialog.
    void lockValue(unsigned char value)
    {
        edited.setRawData(value, LockPage, LockOffset, ECU);
        device.setRawData(value, LockPage, LockOffset, ECU);
    }
    void passwords(const std::string& text) { temp.write("config/password.txt", text); }
    // One line of the password file: the serial, "=", eight upper-case hex digits and a line end.
    // The password is computed by the scheme itself, so the line stays acceptable if the scheme
    // changes.
    static std::string acceptedLine(const char* serial)
    {
        return std::string(serial) + "=" +
               wxString::Format("%08X", PasswordScheme::passwordFor(0x1234)).ToStdString() + "\n";
    }

    // The order of declaration matters: the layout and the table come before the models built on
    // them, the sink before the input that uses it. The manager comes last, so it is destroyed
    // first.
    TempDir temp;
    DirHelper::Scope dirs;
    VEZADescriptor layout;
    SymbolMgr symbols;
    SymbolTable table;
    Symbol* symbol = nullptr;
    STDataModelSerial edited;
    STDataModelSerial device;
    RecordingSink sink;
    STDataIOSIPR io;
    STDataMgrFacade mgr;
};

} // namespace

TEST_F(LockDialog, TheMessageSaysWhatThePasswordFileHoldsForTheSerial)
{
    const struct
    {
        const char* name;
        const char* file; ///< null: no file
        const char* message;
        bool enabled;
    } cases[] = {
        {"no file", nullptr, "Password File not found!", false},
        {"another serial", "000999=5A3C0000\n", "Password not found for this serial: 001234!", false},
        {"a password the scheme refuses", "001234=12345678\n", "Invalid Password!", false},
        {"accepted", "", "Password Accepted!", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A file left by the round before would otherwise decide this one. In the first round
        // there is nothing to remove, so the result is ignored.
        wxRemoveFile(temp.file("config/password.txt"));
        // An empty text in the table stands for the accepted line, which is computed at run time
        // and so cannot be a literal there.
        if (c.file)
            passwords(*c.file ? std::string(c.file) : acceptedLine("001234"));
        // The dialog is not shown; its message and the state of the box are settled by the
        // constructor. In the second case the message names the serial given here, not the one in
        // the file.
        PasswordProtectionDialog dialog(nullptr, &mgr, &symbols, "001234");
        EXPECT_EQ(dialog.messageLabel()->GetLabel(), c.message);
        EXPECT_EQ(dialog.checkBox()->IsEnabled(), c.enabled);
        EXPECT_EQ(dialog.GetTitle(), "Password Protection Dialog");
    }
}

TEST_F(LockDialog, TickingArmsTheLockWithOneBurnAndAnUnchangedOkSendsNothing)
{
    passwords(acceptedLine("001234"));
    // A stored 7 is neither off nor COMM_LOCK_ON, so the box appears unticked. An Ok that simply
    // wrote the state of the box would replace the 7 with 0, so the dialog has to compare the box
    // with its first state.
    const struct
    {
        const char* name;
        unsigned char stored;
        bool tick;   ///< the box state the user leaves
        int written; ///< the value sent, -1 none
    } cases[] = {
        {"arming", 0, true, ECUInfo::COMM_LOCK_ON},
        {"disarming", ECUInfo::COMM_LOCK_ON, false, 0},
        {"armed, Ok unchanged", ECUInfo::COMM_LOCK_ON, true, -1},
        {"a value the box cannot show, Ok unchanged", 7, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        lockValue(c.stored);
        // Emptied after the value is set and before the dialog exists, so that only commands of
        // this dialog are counted.
        sink.commands.clear();
        PasswordProtectionDialog dialog(nullptr, &mgr, &symbols, "001234");
        ASSERT_TRUE(dialog.checkBox()->IsEnabled());
        EXPECT_EQ(dialog.checkBox()->GetValue(), c.stored == ECUInfo::COMM_LOCK_ON);
        // Setting a wx check box from code sends no event, so the dialog has to look at the box
        // when Ok is pressed. In the unchanged cases this sets the state it already has.
        dialog.checkBox()->SetValue(c.tick);
        wxCommandEvent ok(wxEVT_BUTTON, PasswordProtectionDialog::ID_OK);
        dialog.GetEventHandler()->ProcessEvent(ok);
        const auto writes = sink.all<WritePageCommand>();
        if (c.written < 0)
        {
            // The whole command list is checked and not just the page writes, so a burn without a
            // write would fail here too.
            EXPECT_TRUE(sink.commands.empty()) << "nothing goes to the ECU";
            EXPECT_EQ(edited.getRawData(LockPage, LockOffset), c.stored) << "the stored value is kept";
            continue;
        }
        // Asserted, because the lines below read the first element.
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0]->page, LockPage);
        EXPECT_EQ(writes[0]->offset, LockOffset);
        EXPECT_EQ(writes[0]->value, c.written);
        EXPECT_EQ(sink.all<BurnCommand>().size(), 1u);
    }
}

TEST_F(LockDialog, CancelAndAMissingSymbolChangeNothing)
{
    passwords(acceptedLine("001234"));
    lockValue(0);
    {
        PasswordProtectionDialog dialog(nullptr, &mgr, &symbols, "001234");
        // The box is ticked first so that Cancel has a change to discard.
        dialog.checkBox()->SetValue(true);
        wxCommandEvent cancel(wxEVT_BUTTON, PasswordProtectionDialog::ID_CANCEL);
        dialog.GetEventHandler()->ProcessEvent(cancel);
        EXPECT_TRUE(sink.commands.empty());
    }
    // The password file still holds an accepted line, so the missing symbol is the one reason left
    // for the box to be disabled.
    SymbolMgr none;
    PasswordProtectionDialog dialog(nullptr, &mgr, &none, "001234");
    EXPECT_FALSE(dialog.checkBox()->IsEnabled()) << "a description without the lock cannot arm it";
    EXPECT_FALSE(dialog.checkBox()->GetValue());
}
