// The ECU password file and the lock scheme's checks.
#include "comm/device/PasswordHelper.h"
#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class PasswordFile : public ::testing::Test
{
protected:
    PasswordFile() { DirHelper::SetPath(DH_CONFIG, m_dir.path()); }

    void write(const std::string& text) { m_dir.write("password.txt", text); }

    static std::string hex(unsigned value) { return wxString::Format("%08X", value).ToStdString(); }

    DirHelper::Scope m_scope;
    TempDir m_dir;
};

const unsigned Good = PasswordScheme::passwordFor(0x1234);

} // namespace

TEST(PasswordScheme, AcceptsOnlyPasswordsOfTheScheme)
{
    EXPECT_TRUE(PasswordHelper::checkMagic(Good));
    EXPECT_FALSE(PasswordHelper::checkMagic(Good ^ 0x00010000u));
    EXPECT_EQ(PasswordScheme::answerOf(0xAAAAAAAAu), 0xFFFFu);
    EXPECT_EQ(PasswordScheme::answerOf(0x55555555u), 0x0000u);

    struct Case
    {
        wxString text;
        bool format;
    } cases[] = {
        {wxString::Format("%08X", Good), true},
        {wxString::Format("  %08x\t", Good), true},
        {"", false},
        {"1234567", false},
        {"123456789", false},
        {"1234567G", false},
        {"xx 1234ABCD", false},
        {"12 34ABCD", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordHelper::isPasswordFormatAccepted(c.text), c.format) << c.text;
    EXPECT_FALSE(PasswordHelper::isPasswordAccepted("00000000"));
    EXPECT_FALSE(PasswordHelper::isPasswordAccepted("12345678"));
}

TEST_F(PasswordFile, MissingEmptyAndFoundFiles)
{
    wxString answer = "unchanged";
    EXPECT_EQ(PasswordHelper::checkPassword("123456", &answer), PasswordHelper::PASSWORD_FILE_MISSING);
    write("");
    EXPECT_EQ(PasswordHelper::checkPassword("123456", &answer), PasswordHelper::PASSWORD_SERIAL_NOT_FOUND);
    EXPECT_EQ(answer, "unchanged");

    write("# comment\n;123456=" + hex(Good) + "\n 123456 = " + wxString(hex(Good)).Lower().ToStdString() +
          "\r\n");
    EXPECT_EQ(PasswordHelper::checkPassword("123456", &answer), PasswordHelper::PASSWORD_OK);
    EXPECT_EQ(answer, wxString::Format("%04X", PasswordScheme::answerOf(Good)));
    EXPECT_EQ(PasswordHelper::checkPassword("123456", nullptr), PasswordHelper::PASSWORD_OK);
}

TEST_F(PasswordFile, LineRules)
{
    struct Case
    {
        std::string file;
        int code;
    } cases[] = {
        {" #123456=" + hex(Good), PasswordHelper::PASSWORD_SERIAL_NOT_FOUND},
        {"123456=" + hex(Good) + "=", PasswordHelper::PASSWORD_OK},
        {"123456=" + hex(Good).substr(0, 4) + "=" + hex(Good).substr(4),
         PasswordHelper::PASSWORD_SERIAL_NOT_FOUND},
        {"123456=1234567", PasswordHelper::PASSWORD_NOT_ACCEPTED},
        {"123456=123456789", PasswordHelper::PASSWORD_NOT_ACCEPTED},
        {"123456=00000000", PasswordHelper::PASSWORD_NOT_ACCEPTED},
        {"123456=" + hex(Good ^ 1u), PasswordHelper::PASSWORD_NOT_ACCEPTED},
        // The first line of a serial number decides, even when a later one would be accepted.
        {"123456=00000000\n123456=" + hex(Good), PasswordHelper::PASSWORD_NOT_ACCEPTED},
        {"654321=" + hex(Good), PasswordHelper::PASSWORD_SERIAL_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        write(c.file);
        EXPECT_EQ(PasswordHelper::checkPassword("123456", nullptr), c.code) << c.file;
    }
}
