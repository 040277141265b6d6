// Car parameters from a real settings file and the races cache in a temp configuration folder: defaults,
// arithmetic texts, refused texts, the torque figures, and gears kept per log file and per cache.
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tools_core/ToolsRoot.h"
#include "tools/CarParameters.h"
#include "tools/RacesCache.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using SettingsRoot = ToolsRoot;
} // namespace

TEST(CarParameters, DefaultsAndEvaluatedEntries)
{
    struct Case
    {
        std::string settings;
        double mass;
        const char* logLine;
    };
    const Case cases[] = {
        {"", 1600, nullptr},
        {"[defaultTorqueConfig]\nmass=1600+75\n", 1675, nullptr},
        {"[defaultTorqueConfig]\nmass=1/0\n", 1600,
         "Helper::getSessionTorqueParam() Eval ZeroDivideException"},
        {"[defaultTorqueConfig]\nmass=heavy\n", 1600, "Helper::getSessionTorqueParam() Eval Syntax error: "},
        {"[defaultTorqueConfig]\nmass=\n", 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SettingsRoot root(c.settings);
        {
            LogCapture log;
            EXPECT_DOUBLE_EQ(CarConfigHelper::getSessionTorqueParam("mass", 1600), c.mass) << c.settings;
            if (c.logLine)
            {
                EXPECT_EQ(log.count(c.logLine), 1) << log.text();
            }
        }
        std::unique_ptr<CarParameters> car(CarConfigHelper::getCarParams());
        EXPECT_DOUBLE_EQ(car->getMass(), c.mass) << c.settings;
        EXPECT_DOUBLE_EQ(car->getWheelRadius(), 0.3);
        EXPECT_DOUBLE_EQ(car->getaNull(), 0.2943);
        EXPECT_DOUBLE_EQ(car->getfNull(), 500);
        EXPECT_DOUBLE_EQ(car->getDrivetrain(), 1.0);
        // The group's entries are the gear table too, each refused text giving 1.
        EXPECT_EQ(car->getDrivetrainH()->size(), c.settings.empty() ? 0u : 1u);
    }
}

TEST(CarParameters, GearsOfTheGroupAndTheTorqueFormula)
{
    SettingsRoot root("[defaultTorqueConfig]\n1=13.5\n2=9\n[defaultTorqueConfig/drivetrain]\n3=4\n");
    std::unique_ptr<CarParameters> car(CarConfigHelper::getCarParams());
    ASSERT_NE(car->getDrivetrainH(), nullptr);
    EXPECT_EQ(car->getDrivetrainH()->size(), 2u);
    car->setCurrentDrivetrain("2");
    EXPECT_DOUBLE_EQ(car->getDrivetrain(), 9);
    car->setCurrentDrivetrain("7");
    EXPECT_DOUBLE_EQ(car->getDrivetrain(), 1.0);
    car->setCurrentDrivetrain("3");
    EXPECT_DOUBLE_EQ(car->getDrivetrain(), 1.0);

    std::unique_ptr<CarParameters> copy(car->Clone());
    copy->setCurrentDrivetrain("1");
    EXPECT_DOUBLE_EQ(copy->getDrivetrain(), 13.5);
    EXPECT_DOUBLE_EQ(car->getDrivetrain(), 1.0);
    EXPECT_NE(copy->getDrivetrainH(), car->getDrivetrainH());

    CarParameters defaults;
    defaults.setWheelRadius(0.3);
    defaults.setaNull(0.2943);
    defaults.setfNull(500);
    defaults.setMass(1600);
    EXPECT_NEAR(defaults.getTorque(0), 291.264, 1e-9);
    auto table = new DoubleHash;
    (*table)["10"] = 10;
    defaults.setdrivetrainH(table);
    defaults.setCurrentDrivetrain("10");
    EXPECT_NEAR(defaults.getTorque(1000), 179.8464, 1e-9);
}

TEST(RacesCache, GearsArePerLogFileAndPerCacheAndSurviveASave)
{
    SettingsRoot root("");
    const wxString path = RacesCache::getConfigFilePath();
    EXPECT_EQ(path, root.temp.file("racesCache.cfg"));
    RacesCache first;
    first.initConfig();
    EXPECT_TRUE(wxFileExists(path));
    EXPECT_EQ(first.getGearNumber("/logs/a.csv", 2), 1);

    first.setGearNumber("/logs/a.csv", 2, 4);
    EXPECT_EQ(first.getGearNumber("/logs/a.csv", 2), 4);
    EXPECT_EQ(first.getGearNumber("/other/b.csv", 2), 1);

    // A second window's cache reads the file afresh and leaves the first one's choices alone.
    RacesCache second;
    second.initConfig();
    second.setGearNumber("/logs/b.csv", 0, 3);
    EXPECT_EQ(first.getGearNumber("/logs/a.csv", 2), 4);
    EXPECT_EQ(first.getGearNumber("/logs/b.csv", 0), 1);

    ASSERT_TRUE(first.save());
    EXPECT_NE(TempDir::read(path).find("[a.csv]\n2=4"), std::string::npos) << TempDir::read(path);
    RacesCache again;
    again.initConfig();
    EXPECT_EQ(again.getGearNumber("/elsewhere/a.csv", 2), 4);
}

TEST(RacesCache, AValueWithoutANameIsDroppedAndAGroupNamedAgainJoinsItsFirst)
{
    // Either would trip the settings library's assertion, a message box in the program. A group is named
    // again under another spelling too: "." in its path stays where it is and ".." goes up one level.
    SettingsRoot root("");
    root.temp.write("racesCache.cfg", "[a.csv]\n1=4\n =3\n[b.csv]\n3=2\n[/a.csv]\r2=6\n[ B.csv ]\n5=3\n"
                                      "[a.csv/.]\n7=5\n[x/../b.csv]\n8=4\n");
    RacesCache cache;
    cache.initConfig();
    EXPECT_EQ(cache.getGearNumber("a.csv", 7), 5);
    EXPECT_EQ(cache.getGearNumber("b.csv", 8), 4);
    EXPECT_EQ(cache.getGearNumber("a.csv", 1), 4);
    EXPECT_EQ(cache.getGearNumber("a.csv", 2), 6);
    EXPECT_EQ(cache.getGearNumber("b.csv", 3), 2);
    EXPECT_EQ(cache.getGearNumber("b.csv", 5), 3);
    ASSERT_TRUE(cache.save());
    RacesCache again;
    again.initConfig();
    EXPECT_EQ(again.getGearNumber("a.csv", 2), 6);
}

TEST(RacesCache, ADamagedFileReadsAsGearOneAndIsRewrittenOnSave)
{
    SettingsRoot root("");
    // "!3" is the settings library's mark of a value it will not change.
    // Behind the mark a group's line, a value without a name and a second mark are no values.
    root.temp.write("racesCache.cfg",
                    "[a.csv]\n1=fourth\n2\n!3=4\n![a.csv]\n! =5\n!!6=2\n[[[\n\x01\x02=\xff\n");
    RacesCache cache;
    cache.initConfig();
    EXPECT_EQ(cache.getGearNumber("a.csv", 1), 1);
    EXPECT_EQ(cache.getGearNumber("a.csv", 2), 1);
    EXPECT_EQ(cache.getGearNumber("a.csv", 3), 4);
    cache.setGearNumber("a.csv", 1, 5);
    cache.setGearNumber("a.csv", 3, 6);
    EXPECT_EQ(cache.getGearNumber("a.csv", 3), 6);
    ASSERT_TRUE(cache.save());
    RacesCache again;
    again.initConfig();
    EXPECT_EQ(again.getGearNumber("a.csv", 1), 5);
    EXPECT_EQ(again.getGearNumber("a.csv", 3), 6);
}

TEST(RacesCache, BytesTheTextWriterCannotEncodeAgainAreReadWithoutAnAssertion)
{
    // Four bytes of a code point above U+10FFFF: read as UTF-8 they tripped the library's assertion when the
    // text was handed on. Kept as bytes, every entry of the cache is kept.
    SettingsRoot root("");
    root.temp.write("racesCache.cfg", "[a.csv]\n1=4\nc=\xf4\xa4\x90\x8bher\n2=3\n");
    RacesCache cache;
    cache.initConfig();
    EXPECT_EQ(cache.getGearNumber("a.csv", 1), 4);
    EXPECT_EQ(cache.getGearNumber("a.csv", 2), 3);
    ASSERT_TRUE(cache.save());
    RacesCache again;
    again.initConfig();
    EXPECT_EQ(again.getGearNumber("a.csv", 2), 3);
}

// A log named with a byte that is no UTF-8 changes only its own group: the gears of a log named in correct
// UTF-8 beside it are found, and a save writes every byte of the cache back (read as ISO-8859-1, the whole
// cache was, and "m\u00fcnchen.csv" came back as "m\u00c3\u00bcnchen.csv", its gears lost to its log).
TEST(RacesCache, AValidGroupBesideBytesThatAreNoUtf8IsSavedBackByteForByte)
{
    for (const std::string bad : {"\xFF", "\xF4\x90\x80\x80", "\xED\xA0\x80", "\xE9"})
    {
        SCOPED_TRACE(testing::PrintToString(bad));
        SettingsRoot root("");
        const std::string body = "[m\xC3\xBCnchen.csv]\n1=4\n[alt" + bad + ".csv]\n2=3\n";
        root.temp.write("racesCache.cfg", body);
        RacesCache cache;
        cache.initConfig();
        EXPECT_EQ(cache.getGearNumber(wxString::FromUTF8("/logs/m\xC3\xBCnchen.csv"), 1), 4);
        cache.setGearNumber(wxString::FromUTF8("/logs/m\xC3\xBCnchen.csv"), 1, 5);
        ASSERT_TRUE(cache.save());
        EXPECT_EQ(TempDir::read(RacesCache::getConfigFilePath()),
                  "[m\xC3\xBCnchen.csv]\n1=5\n[alt" + bad + ".csv]\n2=3\n");
    }
}

// A cache the program cannot read (larger than any it writes): a save wrote the new gear over it, and the
// gears of every other log were gone. It is left as it is.
TEST(RacesCache, ACacheThatCannotBeReadIsNotSavedOver)
{
    SettingsRoot root("");
    const std::string cache = "[a.csv]\n1=4\n;" + std::string(AtomicFile::MAX_SETTINGS_BYTES, 'x') + "\n";
    const wxString path = root.temp.write("racesCache.cfg", cache);
    RacesCache reader;
    reader.initConfig();
    reader.setGearNumber("/logs/b.csv", 2, 3);
    wxString error;
    EXPECT_FALSE(reader.save(&error));
    EXPECT_NE(error.find(path), wxString::npos) << error;
    EXPECT_TRUE(TempDir::read(path) == cache) << "the cache as it was, byte for byte";
}
