#include "firmware/config/FirmwareConfigLoader.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/QuorMatrixHelper.h"
#include "data/STDataIOMSQ.h"
#include "data/STDataIOQuorCfg.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigData.h"
#include "tests/firmware/FirmwareTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace {
FirmwareInfo k7(const wxString& version, const wxString& serial)
{
    FirmwareInfo info;
    info.setSerialNumber(serial);
    info.setFirmwareVersion(version);
    return info;
}

std::string hexRow(int count, int base, int step)
{
    std::ostringstream out;
    for (int i = 0; i < count; ++i)
    {
        char cell[8];
        snprintf(cell, sizeof cell, "%s%02X", i ? " " : "", (base + i * step) & 0xFF);
        out << cell;
    }
    return out.str();
}

// A configuration of firmware 1.2.0 with 12 x 12 maps and 12-bin axes.
std::string twelveByTwelve(const std::string& serial, const std::string& extra = std::string())
{
    std::string text = "#Version: 1.2.0\n#SerialNumber: " + serial + "\n";
    text += "rpm_limit=3C\nkpa_conf=22\nign_out[0]=01\nign_out[1]=02\n" + extra;
    const char* rows = "0123456789AB";
    for (int r = 0; r < 12; ++r)
        text += std::string("j[") + rows[r] + "]=" + hexRow(12, r * 16, 1) + "\n";
    text += "j[r]=" + hexRow(12, 10, 5) + "\n";
    text += "j[k]=" + hexRow(12, 20, 10) + "\n";
    return text;
}

struct LoaderFixture : public ::testing::Test
{
    LoaderFixture()
        : config(DH_CONFIG, firmwareTestData("config")), projects(DH_PROJECTS, firmwareTestData("projects")),
          descriptions(DH_FW_DESC, firmwareTestData("projects")), destination(k7("1.4.0", "v1_77"))
    {
        options.firmwareSourceRoot = work.file("sources");
        loader.setLoadOptions(options);
        loader.setDestinationFwInfo(&destination);
        loader.setMTConfigData(&description);
    }

    /// Sets `fresh` up as the fixture's loader, to load against `target`.
    void setUp(FirmwareConfigLoader& fresh, MTConfigData& target)
    {
        fresh.setLoadOptions(options);
        fresh.setDestinationFwInfo(&destination);
        fresh.setMTConfigData(&target);
    }

    wxString write(const std::string& text, const wxString& name = "user.quorcfg")
    {
        return work.write(name, text);
    }

    // A loader of its own, set up as the fixture's, loading against `target`.
    void setUpLoader(FirmwareConfigLoader& fresh, MTConfigData& target)
    {
        fresh.setLoadOptions(options);
        fresh.setDestinationFwInfo(&destination);
        fresh.setMTConfigData(&target);
    }

    /// Writes each of `files`, its lines after a header of firmware 1.4.0 and the unit v1_77, as
    /// "<stem>N.quorcfg"; gives their paths in order, to be read together.
    wxArrayString writeFiles(const std::vector<std::vector<std::string>>& files, const char* stem)
    {
        wxArrayString paths;
        for (size_t f = 0; f < files.size(); ++f)
        {
            std::string text = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
            for (const std::string& line : files[f])
                text += line + "\n";
            paths.Add(write(text, wxString::Format("%s%zu.quorcfg", stem, f)));
        }
        return paths;
    }

    // Reads the header and the lines as one file with a loader of its own, set up as the fixture's, and
    // loads it as every road does: a file the reader refuses is never loaded, and a load that refuses it
    // writes nothing. Gives whether it loaded; `path` is the file's, `errors` what the loader told.
    bool readAndLoad(const std::string& header, const std::vector<std::string>& lines, const wxString& name,
                     wxString& path, ConfigReadErrors& errors, wxArrayString* leftOut = nullptr)
    {
        FirmwareConfigLoader fresh;
        MTConfigData target;
        setUpLoader(fresh, target);
        std::string text = header;
        for (const std::string& line : lines)
            text += line + "\n";
        path = write(text, name);
        bool loaded = false;
        if (fresh.parse(oneFile(path)))
        {
            STDataModelSerial model(target.getSymbolTable(), nullptr);
            loaded = fresh.load(&model);
            if (!loaded)
                EXPECT_EQ(0, model.getDirtyCount()) << "bytes were written from a refused file";
        }
        errors = fresh.getErrors();
        if (leftOut)
            *leftOut = fresh.getLeftOut();
        return loaded;
    }

    TempDir work;
    ScopedFolder config, projects, descriptions;
    MTConfigLoadOptions options;
    FirmwareInfo destination;
    MTConfigData description;
    FirmwareConfigLoader loader;
};

bool hasError(const ConfigReadErrors& errors, ConfigReadError::Kind kind, const wxString& part)
{
    for (const ConfigReadError& error : errors.kept())
        if (error.m_kind == kind && error.m_text.Contains(part))
            return true;
    return false;
}

// The first error told is the refusal of one line, with the file, the line and its words: given twice where
// another line gives the same byte or row, else out of range.
void expectLineRefused(const ConfigReadErrors& errors, const wxString& path, int line, const char* part)
{
    if (errors.kept().empty())
    {
        ADD_FAILURE() << "nothing told";
        return;
    }
    const ConfigReadError& error = errors.kept().front();
    const wxString words(part);
    const bool twice = words.Contains(" again") || words.Contains(", which ");
    EXPECT_EQ(twice ? ConfigReadError::GIVEN_TWICE : ConfigReadError::OUT_OF_RANGE, error.m_kind)
        << error.toString();
    EXPECT_EQ(path, error.m_file);
    EXPECT_EQ(line, error.m_line) << error.toString();
    EXPECT_TRUE(error.m_text.Contains(part)) << error.toString();
}
} // namespace

TEST(FirmwareConfigLoaderBins, BinMatrix)
{
    struct Case
    {
        unsigned old;
        unsigned count;
        std::vector<int> expected; // indexes into the old bins
    };
    const Case cases[] = {
        {12, 8, {0, 1, 3, 4, 6, 7, 9, 10}},
        {4, 6, {0, 1, 2, 3, 3, 3}},
        {4, 4, {0, 1, 2, 3}},
        {12, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11}},
    };
    FirmwareConfigLoader loader;
    for (const Case& c : cases)
    {
        QuorMatrix<unsigned char> bins(1, c.old, 0);
        for (unsigned i = 0; i < c.old; ++i)
            bins.set(0, i, static_cast<unsigned char>(10 + i * 10));
        std::unique_ptr<QuorMatrix<unsigned char>> result(loader.getBinMatrix(&bins, c.count));
        ASSERT_EQ(1u, result->getRowCount());
        ASSERT_EQ(c.count, result->getColCount());
        for (unsigned i = 0; i < c.count; ++i)
            EXPECT_EQ(10 + c.expected[i] * 10, result->get(0, i))
                << c.old << "->" << c.count << " cell " << i;
    }
    QuorMatrix<unsigned char> none(1, 1, 0);
    std::unique_ptr<QuorMatrix<unsigned char>> fromNothing(loader.getBinMatrix(nullptr, 3));
    EXPECT_EQ(0, fromNothing->get(0, 2));
}

TEST(FirmwareConfigLoaderBins, MapNames)
{
    EXPECT_FALSE(FirmwareConfigLoader::hasCommonAxis("j_r"));
    EXPECT_TRUE(FirmwareConfigLoader::hasCommonAxis("j"));
    for (const char* name : {"j", "n", "l", "y", "b", "z"})
        EXPECT_TRUE(FirmwareConfigLoader::hasRpmKpaHeader(name)) << name;
    EXPECT_FALSE(FirmwareConfigLoader::hasRpmKpaHeader("J"));
    EXPECT_FALSE(FirmwareConfigLoader::hasRpmKpaHeader("h"));
}

TEST_F(LoaderFixture, TwelveByTwelveMapIsFittedOntoSixteenBySixteen)
{
    ASSERT_TRUE(loader.parse(oneFile(write(twelveByTwelve("v1_77"))))) << loader.getErrors().toString();
    STDataModelSerial model(description.getSymbolTable(), nullptr);
    ASSERT_TRUE(loader.load(&model)) << loader.getErrors().toString();

    const Symbol* j = description.getSymbol("j");
    const Symbol* jr = description.getSymbol("j_r");
    const Symbol* jk = description.getSymbol("j_k");
    ASSERT_TRUE(j && jr && jk);
    // New bins: the twelve of the file, then its last bin four more times.
    for (int i = 0; i < 16; ++i)
    {
        const int bin = i < 12 ? i : 11;
        EXPECT_EQ(10 + bin * 5, model.getRawData(jr->m_pageNo, jr->m_offset + i)) << "rpm bin " << i;
        EXPECT_EQ(20 + bin * 10, model.getRawData(jk->m_pageNo, jk->m_offset + i)) << "load bin " << i;
    }
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c)
        {
            const int fileRow = r < 12 ? r : 11;
            const int fileCol = c < 12 ? c : 11;
            EXPECT_EQ(fileRow * 16 + fileCol, model.getRawData(j->m_pageNo, j->m_offset + r * 16 + c))
                << "cell " << r << "," << c;
        }
    EXPECT_EQ("j_r", loader.m_configData->getXaxisName("j"));
    EXPECT_EQ("j_k", loader.m_configData->getYaxisName("j"));

    // Scalars of the header at their places; the 16-bit member byte by byte.
    const Symbol* limit = loader.m_headerSymbols["rpm_limit"];
    ASSERT_NE(nullptr, limit);
    EXPECT_EQ(0x3C, model.getRawData(limit->m_pageNo, limit->m_offset));
    EXPECT_TRUE(model.isDataDirty(limit->m_pageNo, limit->m_offset));
    const Symbol* ign = loader.m_headerSymbols["ign_out[1]"];
    ASSERT_NE(nullptr, ign);
    EXPECT_EQ(2, model.getRawData(ign->m_pageNo, ign->m_offset));

    std::unique_ptr<QuorMatrix<double>> user(loader.getUserTable("j_r"));
    ASSERT_NE(nullptr, user);
    EXPECT_DOUBLE_EQ(100.0 * (10 + 11 * 5), user->get(0, 15));
    EXPECT_EQ(nullptr, loader.getUserTable("nosuch"));
}

TEST_F(LoaderFixture, WhatALoadOfSeveralFilesLeavesOutNamesTheFileOfItsLine)
{
    // The same lines read alone and after a base file: read together, a line is named by its file as
    // well, for its number alone would name a line of the other file too.
    const std::string header = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    const wxString base = write(header + "rpm_limit=3C\nmistyped=01\n", "base.quorcfg");
    const wxString changes = write(header + "q[0]=01 02\nmisspelt=02\n", "changes.quorcfg");
    struct Case
    {
        wxArrayString files;
        std::vector<wxString> told;
    };
    wxArrayString both;
    both.Add(base);
    both.Add(changes);
    const Case cases[] = {
        {oneFile(changes), {"q[0] (line 3): ", "misspelt (line 4): "}},
        {both,
         {"mistyped (line 4 of " + base + "): ", "q[0] (line 3 of " + changes + "): ",
          "misspelt (line 4 of " + changes + "): "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.files[c.files.size() - 1]);
        FirmwareConfigLoader fresh;
        MTConfigData target;
        setUpLoader(fresh, target);
        ASSERT_TRUE(fresh.parse(c.files)) << fresh.getErrors().toString();
        STDataModelSerial model(target.getSymbolTable(), nullptr);
        ASSERT_TRUE(fresh.load(&model)) << fresh.getErrors().toString();
        const wxArrayString& leftOut = fresh.getLeftOut();
        for (const wxString& told : c.told)
            EXPECT_TRUE(std::any_of(leftOut.begin(), leftOut.end(),
                                    [&told](const wxString& entry) { return entry.StartsWith(told); }))
                << told << " in:\n"
                << wxJoin(leftOut, '\n');
        EXPECT_EQ(c.told.size(), leftOut.size()) << wxJoin(leftOut, '\n');
    }
}

TEST_F(LoaderFixture, SameSizeMapIsStoredUnchangedWithTheFilesAxes)
{
    std::string text = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    for (int r = 0; r < 16; ++r)
        text += wxString::Format("j[%X]=", r).ToStdString() + hexRow(16, r, 3) + "\n";
    text += "j[r]=" + hexRow(16, 1, 1) + "\nj[k]=" + hexRow(16, 2, 2) + "\n";
    ASSERT_TRUE(loader.parse(oneFile(write(text)))) << loader.getErrors().toString();
    loader.calculateTables();
    const QuorMatrix<unsigned char>* j = loader.m_configData->getConvertedTable("j");
    ASSERT_NE(nullptr, j);
    EXPECT_EQ(15 + 15 * 3, j->get(15, 15));
    ASSERT_NE(nullptr, loader.m_configData->getConvertedTable("j_k"));
    EXPECT_EQ(2 + 15 * 2, loader.m_configData->getConvertedTable("j_k")->get(0, 15));
}

TEST_F(LoaderFixture, TablesThatCannotBeFittedAreLeftOut)
{
    // "f" always takes the big-table way and has no "f_r"; "b" of another size is never resampled;
    // the rpm curve "n" of 6 cells is resampled onto 8 bins from its own axis, which itself is not
    // stored. (A row of a table that is not fitted, "t" of 2 cells or an EEPROM area of 3 bytes, is refused
    // as a line of other cells than its table: see the table of line shapes below.)
    const std::string text = "#Version: 1.4.0\n#SerialNumber: v1_77\n"
                             "r[0]=01 02 03\nf[0]=" +
                             hexRow(12, 0, 1) + "\nb[0]=" + hexRow(16, 0, 1) + "\nb[r]=" + hexRow(16, 0, 1) +
                             "\nn[0]=0A 14 1E 28 32 3C\nn[r]=0A 14 1E 28 32 3C\n"
                             "eeprom_area[0]=AA BB CC " +
                             hexRow(13, 0xDD, 1) + "\n";
    ASSERT_TRUE(loader.parse(oneFile(write(text)))) << loader.getErrors().toString();
    STDataModelSerial model(description.getSymbolTable(), nullptr);
    ASSERT_TRUE(loader.load(&model));
    EXPECT_EQ(nullptr, loader.m_configData->getConvertedTable("f"));
    EXPECT_EQ(nullptr, loader.m_configData->getConvertedTable("b"));
    const QuorMatrix<unsigned char>* s = loader.m_configData->getConvertedTable("n");
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(8u, s->getColCount());
    EXPECT_EQ(0x3C, s->get(0, 7));
    EXPECT_EQ(nullptr, loader.m_configData->getConvertedTable("n_r"));
    const Symbol* eeprom = description.getSymbol("eeprom_area");
    ASSERT_NE(nullptr, eeprom);
    EXPECT_EQ(0xCC, model.getRawData(eeprom->m_pageNo, eeprom->m_offset + 2));
}

TEST_F(LoaderFixture, AnEepromAreaRowOfAnyWidthIsLoadedWhole)
{
    // The area's row is as wide as the description makes it (firmware 1.2.23: 64 bytes), wider than a
    // table matrix's 32 columns. Every byte the row gives lands; a row shorter than the area is refused
    // with its line and first cell missing, and nothing of it lands (a row longer than the area is refused:
    // see the cells' table below).
    struct Case
    {
        int areaBytes;
        int rowBytes;
    };
    const Case cases[] = {{16, 16}, {32, 32}, {64, 64}, {64, 32}, {64, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "area " << c.areaBytes << ", row " << c.rowBytes);
        FirmwareConfigLoader fresh;
        fresh.setLoadOptions(options);
        fresh.setDestinationFwInfo(&destination);
        MTConfigData area;
        fresh.setMTConfigData(&area);
        const std::string text =
            "#Version: 1.4.0\n#SerialNumber: v1_77\neeprom_area[0]=" + hexRow(c.rowBytes, 0x40, 1) + "\n";
        ASSERT_TRUE(fresh.parse(oneFile(write(text)))) << fresh.getErrors().toString();
        Symbol* eeprom = area.getSymbol("eeprom_area");
        ASSERT_NE(nullptr, eeprom);
        eeprom->m_shape[0] = c.areaBytes;
        eeprom->m_shape[1] = 1;
        STDataModelSerial model(area.getSymbolTable(), nullptr);
        const int page = eeprom->m_pageNo;
        const int at = eeprom->m_offset;
        for (int i = 0; i < 64; ++i)
            model.setRawData(0x01, page, at + i, ECU);
        if (c.rowBytes < c.areaBytes)
        {
            EXPECT_FALSE(fresh.load(&model));
            EXPECT_EQ(0, model.getDirtyCount()) << "bytes were written from a refused file";
            ASSERT_FALSE(fresh.getErrors().kept().empty());
            EXPECT_EQ(3, fresh.getErrors().kept().front().m_line);
            EXPECT_TRUE(fresh.getErrors().kept().front().m_text.Contains(wxString::Format(
                "cell %d of table line \"eeprom_area[0]\" is missing: the file gives %d of the "
                "%d bytes of the EEPROM area",
                c.rowBytes + 1, c.rowBytes, c.areaBytes)))
                << fresh.getErrors().toString();
            continue;
        }
        ASSERT_TRUE(fresh.load(&model));
        for (int i = 0; i < 64; ++i)
        {
            const int expected = i < std::min(c.areaBytes, c.rowBytes) ? 0x40 + i : 0x01;
            EXPECT_EQ(expected, model.getRawData(page, at + i)) << "byte " << i;
        }
        EXPECT_EQ(std::min(c.areaBytes, c.rowBytes) > 40, model.isDataDirty(page, at + 40))
            << "byte 40 is not among the bytes an upload sends";
    }
}

// A table line's cell is one byte of one or two hexadecimal digits (the writer's "%02X"; one digit reads
// as the page lines read it). Anything else is refused with the file, the line and the cell, as a page
// line's byte is, and nothing of the file reaches the image: a third digit is not cut to the first two, and
// a row longer than the 64-byte EEPROM area does not lose its last cell.
TEST_F(LoaderFixture, TableLineCellsThatAreNoByteOfTheirTableAreRefusedWithTheFileTheLineAndTheCell)
{
    struct Case
    {
        const char* what;
        std::string cell; // the area's 3rd cell; empty: the row is one cell too long
        ConfigReadError::Kind kind;
        const char* part;  // empty: the line is taken
        unsigned char got; // what the 3rd byte becomes when the line is taken
    };
    const Case cases[] = {
        {"three digits", "1FF", ConfigReadError::MALFORMED_NUMBER,
         "cell 3 \"1FF\" of table line \"eeprom_area[0]\"", 0},
        {"a byte and a digit over", "100", ConfigReadError::MALFORMED_NUMBER,
         "cell 3 \"100\" of table line \"eeprom_area[0]\"", 0},
        {"a sign", "-1", ConfigReadError::MALFORMED_NUMBER, "cell 3 \"-1\" of table line \"eeprom_area[0]\"",
         0},
        {"no hexadecimal digit", "5G", ConfigReadError::MALFORMED_NUMBER,
         "cell 3 \"5G\" of table line \"eeprom_area[0]\"", 0},
        {"one digit, as a page line takes it", "7", ConfigReadError::MALFORMED_NUMBER, "", 0x07},
        {"a row one cell longer than the area", "", ConfigReadError::OUT_OF_RANGE,
         "cell 65 \"7F\" of table line \"eeprom_area[0]\" is past the 64 bytes of the EEPROM area", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirmwareConfigLoader fresh;
        fresh.setLoadOptions(options);
        fresh.setDestinationFwInfo(&destination);
        MTConfigData area;
        fresh.setMTConfigData(&area);
        std::string row =
            c.cell.empty() ? hexRow(65, 0x3F, 1) : "11 22 " + c.cell + " " + hexRow(61, 0x44, 1);
        const std::string text =
            "#Version: 1.4.0\n#SerialNumber: v1_77\nrpm_limit=3C\neeprom_area[0]=" + row + "\n";
        const wxString path = write(text, "cells.quorcfg");
        // A file the reader refuses is never loaded; one it reads may still be refused by the load, which
        // then writes nothing.
        const bool read = fresh.parse(oneFile(path));
        bool loaded = false;
        std::vector<int> image;
        if (read)
        {
            Symbol* eeprom = area.getSymbol("eeprom_area");
            ASSERT_NE(nullptr, eeprom);
            eeprom->m_shape[0] = 64;
            eeprom->m_shape[1] = 1;
            STDataModelSerial model(area.getSymbolTable(), nullptr);
            for (int i = 0; i < 64; ++i)
                model.setRawData(0x01, eeprom->m_pageNo, eeprom->m_offset + i, ECU);
            loaded = fresh.load(&model);
            for (int i = 0; i < 64; ++i)
                image.push_back(model.getRawData(eeprom->m_pageNo, eeprom->m_offset + i));
        }
        if (*c.part == 0)
        {
            ASSERT_TRUE(loaded) << fresh.getErrors().toString();
            EXPECT_EQ(c.got, image[2]);
            continue;
        }
        EXPECT_FALSE(loaded);
        for (size_t i = 0; i < image.size(); ++i)
            EXPECT_EQ(0x01, image[i]) << "byte " << i << " was written from a refused file";
        ASSERT_FALSE(fresh.getErrors().kept().empty());
        const ConfigReadError& error = fresh.getErrors().kept().front();
        EXPECT_EQ(c.kind, error.m_kind) << error.toString();
        EXPECT_EQ(path, error.m_file);
        EXPECT_EQ(4, error.m_line) << error.toString();
        EXPECT_TRUE(error.m_text.Contains(c.part)) << error.toString();
    }
}

// A table line with more cells than its table: the cells past the row are no values of it, so the file is
// refused with the file, the line and the first cell past, and nothing of it reaches the image. A map, which
// is fitted onto the destination's axes, is judged by its own axis in the file and its axes by the map,
// whichever firmware or layout wrote it (a 16 x 16 map of the same firmware still fits a 12 x 12 ECU); a
// file of the destination's firmware is judged by the description's rows for its other tables ("h" rows of
// 8, the EEPROM area). Where the row was cut or left out without a word, a saved tune opened again lost the
// row's values and was told as a file that ends early.
TEST_F(LoaderFixture, ATableLineLongerThanItsTableIsRefusedWithTheFileTheLineAndTheCell)
{
    const std::string own = "#Version: 1.4.0\n#SerialNumber: v1_77\nrpm_limit=3C\n";
    std::vector<std::string> map;
    for (int r = 0; r < 16; ++r)
        map.push_back(wxString::Format("j[%X]=", r).ToStdString() + hexRow(16, r, 3));
    map.push_back("j[r]=" + hexRow(16, 10, 5));
    map.push_back("j[k]=" + hexRow(16, 20, 10));
    // The map with the line at `at` one cell longer, ending in 7F.
    const auto longer = [&map](size_t at) {
        std::vector<std::string> lines = map;
        lines[at] += " 7F";
        return lines;
    };
    std::vector<std::string> twelve;
    for (int r = 0; r < 12; ++r)
        twelve.push_back(wxString::Format("j[%X]=", r).ToStdString() + hexRow(12, r * 16, 1));
    twelve.push_back("j[r]=" + hexRow(12, 10, 5));
    twelve.push_back("j[k]=" + hexRow(12, 20, 10));
    twelve[3] += " 7F";
    std::vector<std::string> wide;
    for (int r = 0; r < 16; ++r)
        wide.push_back(wxString::Format("j[%X]=", r).ToStdString() + hexRow(33, 1, 1));
    wide.push_back("j[r]=" + hexRow(33, 10, 2));
    wide.push_back("j[k]=" + hexRow(16, 20, 10));
    struct Case
    {
        const char* what;
        std::string header;
        std::vector<std::string> lines;
        int line; // of the file, 1-based
        const char* part;
    };
    const std::vector<Case> cases = {
        {"an h row of 9",
         own,
         {"h[1]=01 02 03 04 05 06 07 08 7F"},
         4,
         "cell 9 \"7F\" of table line \"h[1]\" is past the 8 cells of a row of table h1"},
        {"the map's first row of 17", own, longer(0), 4,
         "cell 17 \"7F\" of table line \"j[0]\" is past the 16 cells of the file's axis j_r of table j"},
        {"a later row of the map of 17", own, longer(9), 13,
         "cell 17 \"7F\" of table line \"j[9]\" is past the 16 cells of the file's axis j_r of table j"},
        {"the map's rpm axis of 17", own, longer(16), 20,
         "cell 17 \"7F\" of table line \"j[r]\" is past the 16 cells of the columns of table j"},
        {"the map's load axis of 17", own, longer(17), 21,
         "cell 17 \"7F\" of table line \"j[k]\" is past the 16 cells of the rows of table j"},
        {"the EEPROM area of 17",
         own,
         {"eeprom_area[0]=" + hexRow(17, 0x6F, 1)},
         4,
         "cell 17 \"7F\" of table line \"eeprom_area[0]\" is past the 16 bytes of the EEPROM area"},
        {"a row of another firmware's 12 x 12 map of 13",
         "#Version: 1.2.0\n#SerialNumber: v1_77\nrpm_limit=3C\n", twelve, 7,
         "cell 13 \"7F\" of table line \"j[3]\" is past the 12 cells of the file's axis j_r of table j"},
        // Wider than a table of bytes holds a row, on an axis as wide: the fitting took the first 32 cells.
        {"a curve of 33 cells on its own axis of 33",
         own,
         {"n[0]=" + hexRow(33, 1, 1), "n[r]=" + hexRow(33, 10, 2)},
         4,
         "cell 33 \"21\" of table line \"n[0]\" is past the 32 cells a row of a table of bytes holds"},
        {"a curve of 33 cells on the common axis of 33",
         own,
         {"n[0]=" + hexRow(33, 1, 1), "r[0]=" + hexRow(33, 10, 2)},
         4,
         "cell 33 \"21\" of table line \"n[0]\" is past the 32 cells a row of a table of bytes holds"},
        {"a map of rows of 33 cells on its own axes", own, wide, 4,
         "cell 33 \"21\" of table line \"j[0]\" is past the 32 cells a row of a table of bytes holds"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Refused as it is read or as it is loaded; either way nothing of it is written.
        wxString path;
        ConfigReadErrors errors;
        EXPECT_FALSE(readAndLoad(c.header, c.lines, "long.quorcfg", path, errors));
        expectLineRefused(errors, path, c.line, c.part);
    }
}

// Every line kind the loader reads, one cell short or long, in a file of the destination's firmware, of
// another firmware and of none: the line is refused with the file, the line and the first cell missing or
// past the end, and nothing of the file reaches the image. Taken without a word, a row one cell short was
// dropped whole (its other cells lost), a page line of 15 bytes wrote its 15 and left the 16th as it was, a
// page line of 17 lost its 17th to the next line, and a one-byte value given two cells kept the first.
TEST_F(LoaderFixture, EveryLineWithOtherCellsThanWhatItNamesIsRefusedWithTheFileTheLineAndTheCell)
{
    const std::string own = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    const std::string other = "#Version: 1.3.0\n#SerialNumber: v1_77\n";
    const std::string none;
    // The map j (page 1 bytes 0 to FF) whole, by rows and axes or by place, 16 bytes a page line.
    std::vector<std::string> map, placed;
    for (int r = 0; r < 16; ++r)
    {
        map.push_back(wxString::Format("j[%X]=", r).ToStdString() + hexRow(16, r, 3));
        placed.push_back(wxString::Format("page1[%X]=", r * 16).ToStdString() + hexRow(16, r, 3));
    }
    map.push_back("j[r]=" + hexRow(16, 10, 5));
    map.push_back("j[k]=" + hexRow(16, 20, 10));
    // `lines` with line `at` changed by `change`.
    const auto with = [](std::vector<std::string> lines, size_t at,
                         const std::function<void(std::string&)>& change) {
        change(lines[at]);
        return lines;
    };
    const auto longer = [](std::string& line) { line += " AA"; };
    const auto shorter = [](std::string& line) { line.erase(line.rfind(' ')); };
    struct Case
    {
        const char* what;
        std::string header;
        std::vector<std::string> lines;
        int line;         // of the file, 1-based
        const char* part; // empty: the file is taken
        /// Of a file taken: what getLeftOut() tells of the line that lands on nothing; empty when it
        /// tells nothing.
        const char* told = "";
    };
    const auto twice = [](std::vector<std::string> lines, size_t at, const std::string& again) {
        lines.insert(lines.begin() + long(at), again);
        return lines;
    };
    const std::string h1 = "h[1]=" + hexRow(8, 1, 1);
    const std::string area = "eeprom_area[0]=" + hexRow(16, 1, 1);
    const std::vector<Case> cases = {
        // A line given twice, of every kind: the later one took the bytes without a word.
        {"a value given twice",
         own,
         {"rpm_limit=3C", "rpm_limit=3D"},
         4,
         "cell 1 \"3D\" of value line \"rpm_limit\" gives page 5 byte 0 again: value line \"rpm_limit\" "
         "(line 3) gives it"},
        {"a cell of a value given twice",
         own,
         {"ign_out[1]=7E", "rpm_limit=3C", "ign_out[1]=7F"},
         5,
         "cell 1 \"7F\" of value line \"ign_out[1]\" gives page 5 byte 3 again"},
        {"an h row given twice",
         own,
         {h1, "rpm_limit=3C", "h[1]=" + hexRow(8, 2, 1)},
         5,
         "cell 1 \"02\" of table line \"h[1]\" gives page 1 byte 1E4 again: table line \"h[1]\" (line 3) "
         "gives it"},
        {"a one-row table given twice",
         own,
         {"t[0]=01 02 03 04", "t[0]=01 02 03 05"},
         4,
         "cell 1 \"01\" of table line \"t[0]\" gives page 1 byte 190 again: table line \"t[0]\" (line 3) "
         "gives it"},
        {"a row of the map given twice", own, twice(map, 6, map[5]), 9,
         "table line \"j[5]\" gives row 5 of table j again: table line \"j[5]\" (line 8) gives it"},
        {"the map's axis given twice", own, twice(map, 17, map[16]), 20,
         "table line \"j[r]\" gives row 0 of table j_r again: table line \"j[r]\" (line 19) gives it"},
        {"the EEPROM area given twice",
         own,
         {area, area},
         4,
         "cell 1 \"01\" of table line \"eeprom_area[0]\" gives page 2 byte 0 again: table line "
         "\"eeprom_area[0]\" (line 3) gives it"},
        {"a name the header has not given twice",
         own,
         {"no_such=01", "no_such=02"},
         4,
         "value line \"no_such\" gives no_such again: value line \"no_such\" (line 3) gives it"},
        // A page line over a byte a named value gives: the page line's byte was taken over the value's.
        {"a page line over a named value",
         own,
         {"rpm_limit=3C", "page5[0]=40"},
         4,
         "cell 1 \"40\" of page line \"page5[0]\" gives page 5 byte 0, which value line \"rpm_limit\" "
         "(line 3) gives too"},
        {"a page line over a named value before it",
         own,
         {"page5[0]=40", "rpm_limit=3C"},
         3,
         "cell 1 \"40\" of page line \"page5[0]\" gives page 5 byte 0, which value line \"rpm_limit\" "
         "(line 4) gives too"},
        // Lines that land on no table of the description, and tables given in part, were dropped whole
        // while the load said it took everything.
        {"a table letter the firmware has no table of",
         own,
         {"q[0]=01 02 03 04"},
         0,
         "",
         "q[0] (line 3): firmware 1.4.0 has no table of that name"},
        {"a map given in fewer rows than it has",
         own,
         {"b[0]=" + hexRow(16, 1, 1), "b[r]=" + hexRow(16, 1, 1)},
         0,
         "",
         "b[0] (line 3): the file gives 1 of the 4 rows of table b, which is not taken"},
        {"a map of four rows on an axis of other bins than its own",
         own,
         {"b[0]=" + hexRow(12, 1, 1), "b[1]=" + hexRow(12, 1, 1), "b[2]=" + hexRow(12, 1, 1),
          "b[3]=" + hexRow(12, 1, 1), "b[r]=" + hexRow(12, 10, 10)},
         0,
         "",
         "b[0] (line 3): table b is not taken: the file gives 48 of its cells, and it is fitted only when "
         "given "
         "its 64"},
        {"an axis without its map",
         own,
         {"j[k]=" + hexRow(16, 20, 10)},
         0,
         "",
         "j[k] (line 3): an axis of table j, which is not taken"},
        {"a map without its load axis",
         own,
         {"l[0]=" + hexRow(8, 1, 1), "l[1]=" + hexRow(8, 1, 1), "l[2]=" + hexRow(8, 1, 1),
          "l[3]=" + hexRow(8, 1, 1), "l[4]=" + hexRow(8, 1, 1), "l[5]=" + hexRow(8, 1, 1),
          "l[6]=" + hexRow(8, 1, 1), "l[7]=" + hexRow(8, 1, 1), "l[r]=" + hexRow(8, 10, 10)},
         0,
         "",
         "l[0] (line 3): table l is not taken: the file gives no axis of it to fit it by"},
        // A page the description has no byte of, without pages declared, is left to the image's bounds, and
        // told once by its line, file and line number (each byte was told by its place alone).
        {"a page the firmware lacks",
         own,
         {"page40[0]=" + hexRow(16, 0x80, 1)},
         0,
         "",
         "page line \"page40[0]\" (line 3 of shape.quorcfg): the ECU has no page 40; 16 of its 16 byte(s) "
         "are not written"},
        // Blanks of any kind around and between cells read alike on every kind of line.
        {"tabs after the cells of every kind of line",
         own,
         {"rpm_limit=3C\t", "ign_out[1]=7E\t", "h[1]=01\t02\t03\t04\t05\t06\t07\t08\t",
          "t[0]=01 \t02\t 03\t04 \r", "eeprom_area[0]=" + hexRow(16, 1, 1) + "\t",
          "page1[180]=\t01\t02 03\t04 05\t06 07 08 09 0A 0B 0C"},
         0,
         ""},
        {"an h row one cell short",
         own,
         {"h[1]=01 02 03 04 05 06 07"},
         3,
         "cell 8 of table line \"h[1]\" is missing: the line gives 7 of the 8 cells of a row of table h1"},
        {"an h row one cell short, another firmware's",
         other,
         {"h[1]=01 02 03 04 05 06 07"},
         3,
         "cell 8 of table line \"h[1]\" is missing"},
        {"an h row one cell long, another firmware's",
         other,
         {"h[1]=01 02 03 04 05 06 07 08 AA"},
         3,
         "cell 9 \"AA\" of table line \"h[1]\" is past the 8 cells of a row of table h1"},
        {"an h row one cell long, no firmware line",
         none,
         {"h[1]=01 02 03 04 05 06 07 08 AA"},
         1,
         "cell 9 \"AA\" of table line \"h[1]\" is past the 8 cells of a row of table h1"},
        {"an h row one cell short, no firmware line",
         none,
         {"h[1]=01 02 03 04 05 06 07"},
         1,
         "cell 8 of table line \"h[1]\" is missing"},
        {"a row of the 16 x 16 map one cell short", own, with(map, 5, shorter), 8,
         "cell 16 of table line \"j[5]\" is missing: the line gives 15 of the 16 cells of the file's axis "
         "j_r of "
         "table j"},
        {"a row of the 16 x 16 map one cell long", own, with(map, 5, longer), 8,
         "cell 17 \"AA\" of table line \"j[5]\" is past the 16 cells of the file's axis j_r of table j"},
        {"a map of two rows, the second one cell short",
         own,
         {"j[0]=" + hexRow(16, 1, 1), "j[1]=" + hexRow(15, 1, 1), "j[r]=" + hexRow(16, 10, 5), "j[k]=14 1E"},
         4,
         "cell 16 of table line \"j[1]\" is missing: the line gives 15 of the 16 cells of the file's axis "
         "j_r of "
         "table j"},
        {"the map's load axis one cell short", own, with(map, 17, shorter), 20,
         "cell 16 of table line \"j[k]\" is missing: the line gives 15 of the 16 cells of the rows of table "
         "j"},
        {"a one-row table of 4 given 2",
         own,
         {"t[0]=01 02"},
         3,
         "cell 3 of table line \"t[0]\" is missing: the line gives 2 of the 4 cells of a row of table t"},
        // A curve of 8 given 6 cells on its own axis of 8: the axis agrees with the ECU's curve, the cells
        // are short. The axis's line was refused as past "the 6 cells of the columns of table n".
        {"a curve of 8 given 6 cells on its own axis of 8",
         own,
         {"n[0]=03 05 07 09 0B 0D", "n[r]=" + hexRow(8, 0x0A, 7)},
         3,
         "cell 7 of table line \"n[0]\" is missing: the line gives 6 of the 8 cells of the file's axis n_r "
         "of "
         "table n"},
        {"a curve of 8 given 6 cells on a common axis of 8",
         own,
         {"n[0]=03 05 07 09 0B 0D", "r[0]=" + hexRow(8, 0x0A, 7)},
         3,
         "cell 7 of table line \"n[0]\" is missing: the line gives 6 of the 8 cells of the file's axis r of "
         "table n"},
        {"the EEPROM area one byte short",
         own,
         {"eeprom_area[0]=" + hexRow(15, 1, 1)},
         3,
         "cell 16 of table line \"eeprom_area[0]\" is missing: the file gives 15 of the 16 bytes of the "
         "EEPROM "
         "area"},
        {"the EEPROM area one byte short, another firmware's",
         other,
         {"eeprom_area[0]=" + hexRow(15, 1, 1)},
         3,
         "cell 16 of table line \"eeprom_area[0]\" is missing"},
        {"a one-byte value given two cells",
         own,
         {"rpm_limit=00 AA"},
         3,
         "cell 2 \"AA\" of value line \"rpm_limit\" is past its value: rpm_limit is one byte"},
        {"a byte of a two-byte value given two cells",
         own,
         {"ign_out[1]=7E AA"},
         3,
         "cell 2 \"AA\" of value line \"ign_out[1]\" is past its value: ign_out[1] is one byte"},
        {"a page line one byte short", own, with(placed, 1, shorter), 4,
         "cell 16 of page line \"page1[10]\" is missing: the line ends inside j, and no line of the file "
         "gives "
         "its next byte, page 1 byte 1F (j[31]"},
        {"a page line one byte long, into the next line", own, with(placed, 0, longer), 3,
         "cell 17 \"AA\" of page line \"page1[0]\" is past the bytes it gives: page 1 byte 10 is given by "
         "page "
         "line \"page1[10]\" (line 4) too"},
        {"a page line one byte long, into the next value", own, with(placed, 15, longer), 18,
         "cell 17 \"AA\" of page line \"page1[F0]\" is past the 16 bytes a page line gives"},
        {"a page line one byte short at its start", own,
         with(placed, 1, [](std::string& line) { line = "page1[11]=" + line.substr(line.find('=') + 4); }), 4,
         "the byte before cell 1 of page line \"page1[11]\" is missing: the line begins inside j, and no "
         "line of "
         "the file gives page 1 byte 10 (j[16]"},
        // A file that ends early, or leaves whole lines out, gives fewer bytes: it is taken.
        {"whole page lines left out", own, {placed[0], placed[3], placed[4]}, 0, ""},
        {"a page line one byte long, into a gap between values",
         own,
         {"page1[180]=" + hexRow(13, 1, 1)},
         3,
         "cell 13 \"0D\" of page line \"page1[180]\" is past the values it gives: page 1 byte 18C holds no "
         "value "
         "of firmware 1.4.0"},
        {"a page line that begins inside a value",
         own,
         {"page1[181]=" + hexRow(11, 1, 1)},
         3,
         "the byte before cell 1 of page line \"page1[181]\" is missing: the line begins inside f, and no "
         "line of "
         "the file gives page 1 byte 180 (f[0]"},
        {"a page line given twice",
         own,
         {"page1[180]=" + hexRow(12, 1, 1), "page1[180]=" + hexRow(12, 2, 1)},
         4,
         "cell 1 \"02\" of page line \"page1[180]\" gives page 1 byte 180 again: page line \"page1[180]\" "
         "(line 3) "
         "gives it"},
        // A row past its table's rows was left out without a word.
        {"a second row of a one-row table",
         own,
         {"f[1]=" + hexRow(12, 1, 1)},
         3,
         "row 1 of table line \"f[1]\" is past the 1 row of table f"},
        {"a fifth row of a table of four",
         own,
         {"b[5]=" + hexRow(16, 1, 1)},
         3,
         "row 5 of table line \"b[5]\" is past the 4 rows of table b"},
        {"a row C of a table of four",
         own,
         {"b[C]=" + hexRow(16, 1, 1)},
         3,
         "row C of table line \"b[C]\" is past the 4 rows of table b"},
        {"an h row the description has no table of",
         own,
         {"h[99]=" + hexRow(8, 1, 1)},
         3,
         "row 99 of table line \"h[99]\" is no row of table h: the description's rows of it are 1"},
        {"an h row the description has no table of, another firmware's",
         other,
         {"h[2]=" + hexRow(8, 1, 1)},
         3,
         "row 2 of table line \"h[2]\" is no row of table h"},
        // The page line's bytes were taken over the table's without a word.
        {"a page line over the bytes of a table line",
         own,
         {"t[0]=01 02 03 04", "page1[190]=05 06 07 08"},
         4,
         "cell 1 \"05\" of page line \"page1[190]\" gives page 1 byte 190, which table line \"t[0]\" (line "
         "3) "
         "gives too"},
        // What the program writes is taken: whole rows, the map by place, a value and a whole area.
        {"whole lines", own, with(map, 0, [](std::string&) {}), 0, ""},
        {"the map by place", own, placed, 0, ""},
        {"whole values and the area",
         own,
         {"rpm_limit=3C", "ign_out[1]=7E", "t[0]=01 02 03 04", "eeprom_area[0]=" + hexRow(16, 1, 1)},
         0,
         ""},
        // Another firmware's page lines are left out whole, told, whatever their length.
        {"another firmware's page line of 15 bytes", other, with(placed, 1, shorter), 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxString path;
        ConfigReadErrors errors;
        wxArrayString leftOut;
        const bool loaded = readAndLoad(c.header, c.lines, "shape.quorcfg", path, errors, &leftOut);
        if (*c.part == 0)
        {
            EXPECT_TRUE(loaded) << errors.toString();
            // A file of the ECU's own firmware that is taken whole tells nothing.
            if (*c.told == 0)
            {
                if (c.header == own)
                    EXPECT_TRUE(leftOut.empty()) << wxJoin(leftOut, '\n');
                continue;
            }
            EXPECT_FALSE(leftOut.empty()) << "nothing told";
            if (!leftOut.empty())
                EXPECT_TRUE(leftOut[0].StartsWith(c.told)) << leftOut[0];
            continue;
        }
        EXPECT_FALSE(loaded);
        expectLineRefused(errors, path, c.line, c.part);
    }
}

// Files read together lay one over another, as a base configuration and a file of changes: a line of the
// later file replaces what a line of the earlier one gives (a value, a row, page bytes), the replaced line
// named with its file, while a byte given twice within one file stays refused. The second file's value was
// refused as given twice.
TEST_F(LoaderFixture, ALaterFileReplacesWhatAnEarlierOneGivesAndNamesIt)
{
    const std::string header = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    const wxString first = work.file("first.quorcfg"), second = work.file("second.quorcfg");
    struct Byte
    {
        int page, offset, value;
    };
    struct Case
    {
        const char* what;
        std::string first, second;
        std::vector<Byte> bytes; // of the image
        std::vector<wxString> replaced;
        int refusedLine = 0; // of the second file; 0: loaded
        const char* refusal = "";
    };
    const std::string h1 = "h[1]=" + hexRow(8, 1, 1);
    const std::vector<Case> cases = {
        {"a value",
         "rpm_limit=3C\n",
         "kpa_conf=22\nrpm_limit=3D\n",
         {{5, 0, 0x3D}},
         {"value line \"rpm_limit\" (line 4 of " + second +
          ") replaces value line \"rpm_limit\" (line 3 of " + first + ")"}},
        {"a table row",
         h1 + "\n",
         "h[1]=" + hexRow(8, 0x21, 1) + "\n",
         {{1, 0x1E4, 0x21}, {1, 0x1EB, 0x28}},
         {"table line \"h[1]\" (line 3 of " + second + ") replaces table line \"h[1]\" (line 3 of " + first +
          ")"}},
        {"page lines over page lines",
         "page1[0]=" + hexRow(16, 1, 1) + "\npage1[10]=" + hexRow(16, 0x11, 1) + "\n",
         "page1[8]=" + hexRow(16, 0x80, 1) + "\n",
         {{1, 7, 0x08}, {1, 8, 0x80}, {1, 0x17, 0x8F}, {1, 0x18, 0x19}},
         {"page line \"page1[8]\" (line 3 of " + second +
              ") replaces page 1 bytes 8 to F of page line "
              "\"page1[0]\" (line 3 of " +
              first + ")",
          "page line \"page1[8]\" (line 3 of " + second +
              ") replaces page 1 bytes 10 to 17 of page line "
              "\"page1[10]\" (line 4 of " +
              first + ")"}},
        {"a page line over a value",
         "rpm_limit=3C\n",
         "page5[0]=40\n",
         {{5, 0, 0x40}},
         {"page line \"page5[0]\" (line 3 of " + second +
          ") replaces page 5 byte 0 of value line "
          "\"rpm_limit\" (line 3 of " +
          first + ")"}},
        {"a value over a page line",
         "page5[0]=40\n",
         "rpm_limit=3D\n",
         {{5, 0, 0x3D}},
         {"value line \"rpm_limit\" (line 3 of " + second +
          ") replaces page 5 byte 0 of page line "
          "\"page5[0]\" (line 3 of " +
          first + ")"}},
        {"a value given twice within the later file",
         "rpm_limit=3C\n",
         "rpm_limit=3D\nrpm_limit=3E\n",
         {},
         {},
         4,
         "cell 1 \"3E\" of value line \"rpm_limit\" gives page 5 byte 0 again: value line \"rpm_limit\" "
         "(line 3) gives it"},
        {"page lines over each other within the later file",
         "rpm_limit=3C\n",
         "page1[180]=" + hexRow(12, 1, 1) + "\npage1[180]=" + hexRow(12, 2, 1) + "\n",
         {},
         {},
         4,
         "cell 1 \"02\" of page line \"page1[180]\" gives page 1 byte 180 again"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirmwareConfigLoader fresh;
        MTConfigData target;
        setUpLoader(fresh, target);
        wxArrayString files;
        files.Add(work.write("first.quorcfg", header + c.first));
        files.Add(work.write("second.quorcfg", header + c.second));
        ASSERT_TRUE(fresh.parse(files)) << fresh.getErrors().toString();
        STDataModelSerial model(target.getSymbolTable(), nullptr);
        const bool loaded = fresh.load(&model);
        if (c.refusedLine != 0)
        {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(0, model.getDirtyCount()) << "bytes were written from a refused file";
            ASSERT_FALSE(fresh.getErrors().kept().empty());
            const ConfigReadError& error = fresh.getErrors().kept().front();
            EXPECT_EQ(second, error.m_file);
            EXPECT_EQ(c.refusedLine, error.m_line);
            EXPECT_TRUE(error.m_text.Contains(c.refusal)) << error.toString();
            continue;
        }
        ASSERT_TRUE(loaded) << fresh.reasons();
        for (const Byte& byte : c.bytes)
            EXPECT_EQ(byte.value, model.getRawData(byte.page, byte.offset))
                << "page " << byte.page << " byte " << std::hex << byte.offset;
        EXPECT_EQ(c.replaced, std::vector<wxString>(fresh.getReplaced().begin(), fresh.getReplaced().end()));
    }
}

// A map given without an axis of its own was fitted on the first other axis the file gave, whatever its
// length (the map on 6 of its 16 bins, the ECU keeping the other 10), a curve was resampled from an axis
// longer than itself with zeros for the cells past its own, a map of the ECU's cells in another shape was
// taken row across row with its bins past or short of the ECU's, and the order of the lines decided
// whether a common axis was refused: each table is written only onto a place of its own size, judged by
// the description and the lines' shapes, and what is not is refused or told by its file and line.
TEST_F(LoaderFixture, EachTableAndAxisIsWrittenOnlyOntoAPlaceOfItsOwnSize)
{
    using Lines = std::vector<std::string>;
    Lines map; // b whole, 4 rows of 16
    for (int r = 0; r < 4; ++r)
        map.push_back(wxString::Format("b[%d]=", r).ToStdString() + hexRow(16, 0x40 + r * 16, 1));
    const auto join = [](Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto bytes = [](int count, int base, int step) {
        std::vector<int> cells;
        for (int i = 0; i < count; ++i)
            cells.push_back((base + i * step) & 0xFF);
        return cells;
    };
    std::vector<int> mapBytes;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 16; ++c)
            mapBytes.push_back(0x40 + r * 16 + c);
    const std::string six = "n[0]=03 05 07 09 0B 0D", sixBins = "n[r]=0A 11 18 1F 26 2D";
    const std::string curve8 = "n[0]=" + hexRow(8, 3, 2), bins8 = "n[r]=" + hexRow(8, 0x0A, 7);
    const std::string curve16 = "n[0]=" + hexRow(16, 3, 2), bins16 = "n[r]=" + hexRow(16, 0x0A, 7);
    const std::string common16 = "r[0]=" + hexRow(16, 0x0A, 7), shortCurve = "n[0]=03 04 05 06 07 08";
    // The map j (16 x 16 on 16 bins each) given as 8 rows of 32 cells on 32 and 8 bins.
    Lines wide;
    for (int r = 0; r < 8; ++r)
        wide.push_back(wxString::Format("j[%d]=", r).ToStdString() + hexRow(32, r * 32, 1));
    wide.push_back("j[r]=" + hexRow(32, 4, 4));
    wide.push_back("j[k]=" + hexRow(8, 0x10, 0x10));
    std::vector<int> wideMap, wideLoads;
    for (int r = 0; r < 16; ++r)
    {
        wideLoads.push_back(0x10 * (std::min(r, 7) + 1));
        for (int c = 0; c < 16; ++c)
            wideMap.push_back(std::min(r, 7) * 32 + 2 * c);
    }
    const std::vector<int> untouched;
    struct Told
    {
        size_t file;
        int line;
        const char* part;
    };
    struct Case
    {
        const char* what;
        std::vector<Lines> files;
        /// The ECU's bytes of each table after the load; none given: the ECU keeps its own.
        std::vector<std::pair<const char*, std::vector<int>>> written;
        /// Every line told, and nothing else.
        std::vector<Told> told;
        /// A file refused: the file, the line and the words.
        Told refused{0, 0, ""};
    };
    const char* const ownBins = "an axis of table n, which is taken on the ECU's own bins";
    // The map b not taken: each of its four rows told by its own line, the first at `first`.
    const auto rowsOfB = [](size_t file, int first, const char* part, std::vector<Told> more = {}) {
        std::vector<Told> told;
        for (int r = 0; r < 4; ++r)
            told.push_back(Told{file, first + r, part});
        told.insert(told.end(), more.begin(), more.end());
        return told;
    };
    const std::vector<Case> cases = {
        {"a map without its axis beside a curve of 6 on its own",
         {join({six, sixBins}, map)},
         {{"n", {3, 5, 7, 9, 0xB, 0xD, 0xD, 0xD}}, {"n_r", untouched}, {"b", untouched}, {"b_r", untouched}},
         rowsOfB(0, 5,
                 "table b is not taken: the file's axis n_r holds 6 bins, not one for each of the 16 columns "
                 "of table b",
                 {{0, 4, ownBins}})},
        // A curve of the ECU's length on its own axis of as many bins is written with its bins: its cells
        // were written onto the ECU's other bins, the file's told as not written.
        {"a map without its axis beside a curve of 8 on its own",
         {join({curve8, bins8}, map)},
         {{"n", bytes(8, 3, 2)}, {"n_r", bytes(8, 0x0A, 7)}, {"b", untouched}, {"b_r", untouched}},
         rowsOfB(0, 5, "the file's axis n_r holds 8 bins, not one for each of the 16 columns")},
        {"a map without its axis beside a curve of 16 on its own: the map takes it",
         {join({curve16, bins16}, map)},
         {{"n", bytes(8, 3, 4)}, {"n_r", untouched}, {"b", mapBytes}, {"b_r", bytes(16, 0x0A, 7)}},
         {}},
        {"a curve of 6 on the common axis of 16 the map takes (the invented zeros)",
         {join(map, {common16, shortCurve})},
         {{"n", untouched}, {"n_r", untouched}, {"b", mapBytes}, {"b_r", bytes(16, 0x0A, 7)}},
         {{0, 8,
           "table n is not taken: the file's axis r holds 16 bins, not one for each of the 6 columns of "
           "table n"}}},
        {"the common axis and the map in the first file, the curve in the second",
         {join(map, {common16}), {shortCurve}},
         {{"n", untouched}, {"n_r", untouched}, {"b", mapBytes}, {"b_r", bytes(16, 0x0A, 7)}},
         {{1, 3, "table n is not taken: the file's axis r holds 16 bins"}}},
        {"the curve in the first file, the common axis and the map in the second",
         {{shortCurve}, join(map, {common16})},
         {{"n", untouched}, {"n_r", untouched}, {"b", mapBytes}, {"b_r", bytes(16, 0x0A, 7)}},
         {{0, 3, "table n is not taken: the file's axis r holds 16 bins"}}},
        {"a curve of 8 on its own axis in the first file, the map in the second",
         {{curve8, bins8}, map},
         {{"n", bytes(8, 3, 2)}, {"n_r", bytes(8, 0x0A, 7)}, {"b", untouched}, {"b_r", untouched}},
         rowsOfB(1, 3, "the file's axis n_r holds 8 bins, not one for each of the 16 columns")},
        {"the map in the first file, a curve of 8 on its own axis in the second",
         {map, {curve8, bins8}},
         {{"n", bytes(8, 3, 2)}, {"n_r", bytes(8, 0x0A, 7)}, {"b", untouched}, {"b_r", untouched}},
         rowsOfB(0, 3, "the file's axis n_r holds 8 bins, not one for each of the 16 columns")},
        {"a curve of 8 on a common axis of 8",
         {{curve8, "r[0]=" + hexRow(8, 0x0A, 7)}},
         {{"n", bytes(8, 3, 2)}, {"n_r", bytes(8, 0x0A, 7)}, {"b", untouched}, {"b_r", untouched}},
         {}},
        {"a common axis of 6 the curve takes, the map given before it",
         {join(join({shortCurve}, map), {"r[0]=0A 11 18 1F 26 2D"})},
         {{"n", {3, 4, 5, 6, 7, 8, 8, 8}}, {"n_r", untouched}, {"b", untouched}, {"b_r", untouched}},
         rowsOfB(0, 4,
                 "table b is not taken: the file's axis r holds 6 bins, not one for each of the 16 columns",
                 {{0, 8, ownBins}})},
        {"a map of the ECU's cells in another shape, on its own axes",
         {wide},
         {{"j", wideMap}, {"j_r", bytes(16, 4, 8)}, {"j_k", wideLoads}},
         {}},
        {"a curve of 6 on a common axis of 16 that no map takes, in two files",
         {{shortCurve}, {common16}},
         {},
         {},
         {1, 3, "cell 7 \"34\" of table line \"r[0]\" is past the 6 cells of the columns of table n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxArrayString files = writeFiles(c.files, "fit");
        FirmwareConfigLoader fresh;
        MTConfigData target;
        setUpLoader(fresh, target);
        ASSERT_TRUE(fresh.parse(files)) << fresh.reasons();
        STDataModelSerial model(target.getSymbolTable(), nullptr);
        const bool loaded = fresh.judge().empty() && fresh.load(&model);
        if (*c.refused.part)
        {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(0, model.getDirtyCount()) << "bytes were written from a refused file";
            expectLineRefused(fresh.getErrors(), files[c.refused.file], c.refused.line, c.refused.part);
            continue;
        }
        EXPECT_TRUE(loaded) << fresh.reasons();
        if (!loaded)
            continue;
        for (const auto& table : c.written)
        {
            const Symbol* symbol = target.getSymbol(table.first);
            ASSERT_NE(nullptr, symbol) << table.first;
            // Each byte as the ECU then holds it, -1 for one the load did not write.
            std::vector<int> ecu;
            for (int i = 0; i < symbol->m_shape[0] * std::max(symbol->m_shape[1], 1); ++i)
            {
                const int page = symbol->m_pageNo, offset = symbol->m_offset + i;
                ecu.push_back(model.isDataDirty(page, offset) ? model.getRawData(page, offset) : -1);
            }
            const std::vector<int> expected =
                table.second.empty() ? std::vector<int>(ecu.size(), -1) : table.second;
            EXPECT_EQ(expected, ecu) << "table " << table.first << " (-1: the ECU keeps its byte)";
        }
        const wxArrayString& leftOut = fresh.getLeftOut();
        ASSERT_EQ(leftOut.size(), fresh.getLeftOutLines().size());
        EXPECT_EQ(c.told.size(), leftOut.size()) << wxJoin(leftOut, '\n');
        for (const Told& told : c.told)
        {
            bool found = false;
            for (size_t i = 0; i < leftOut.size(); ++i)
                found =
                    found || (fresh.getLeftOutLines()[i].file == files[told.file] &&
                              fresh.getLeftOutLines()[i].line == told.line && leftOut[i].Contains(told.part));
            EXPECT_TRUE(found) << "file " << told.file << " line " << told.line << ": " << told.part
                               << " in:\n"
                               << wxJoin(leftOut, '\n');
        }
    }
}

TEST_F(LoaderFixture, CommonAxesStandInForMissingOwnAxes)
{
    std::string text = "#Version: 1.4.0\n#SerialNumber: v1_77\nj[0]=01 02\nr[0]=0A 14\nk[0]=1E 28\n";
    ASSERT_TRUE(loader.parse(oneFile(write(text)))) << loader.getErrors().toString();
    const QuorMatrix<unsigned char>* x = loader.getXAxis(*loader.m_configData, "j");
    ASSERT_NE(nullptr, x);
    EXPECT_EQ(x, loader.m_configData->getTable("j_r"));
    EXPECT_EQ(0x14, x->get(0, 1));
    ASSERT_NE(nullptr, loader.m_configData->getTable("j_k"));
}

TEST_F(LoaderFixture, RefusedFilesGiveFalseWithTheReason)
{
    struct Case
    {
        const char* what;
        std::string text; // empty: no file at all
        ConfigReadError::Kind kind;
        const char* part;
    };
    const Case cases[] = {
        {"unreadable", "", ConfigReadError::UNREADABLE_FILE, "cannot be read"},
        {"other device", "#Version: 1.4.0\n#SerialNumber: r2.1_5\nrpm_limit=3C\n",
         ConfigReadError::OTHER_DEVICE, "device"},
        {"malformed hex", "#Version: 1.4.0\n#SerialNumber: v1_77\nrpm_limit=3Q\n",
         ConfigReadError::MALFORMED_NUMBER, "rpm_limit"},
    };
    for (const Case& c : cases)
    {
        FirmwareConfigLoader fresh;
        fresh.setLoadOptions(options);
        FirmwareInfo dest = destination;
        MTConfigData desc;
        fresh.setDestinationFwInfo(&dest);
        fresh.setMTConfigData(&desc);
        const wxString path = c.text.empty() ? work.file("none.quorcfg") : write(c.text, "case.quorcfg");
        EXPECT_FALSE(fresh.parse(oneFile(path))) << c.what;
        EXPECT_TRUE(hasError(fresh.getErrors(), c.kind, c.part))
            << c.what << ": " << fresh.getErrors().toString();
    }
}

// The file's own table layout and boost range come from its content only where it holds what they are read
// from (the map "j", the scalar "kpa_conf"); a file of a firmware that keeps neither has the options of its
// identity, so its load axes are read at the scale it was saved with (a normal-boost tune read as high boost
// showed its 200 kPa axis as 400).
TEST_F(LoaderFixture, TheFilesLayoutAndBoostComeFromItsContentOnlyWhereItHoldsThem)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool highBoost, twelveByTwelve;
    };
    const std::string normal =
        "#Version: 1.4.0\n#SerialNumber: v1_77\n#Signature: QUOR v1.4.0 16x14 kpa=2,1\n";
    const std::string high = "#Version: 1.4.0\n#SerialNumber: v1_77\n#Signature: QUOR v1.4.0 16x14 kpa=2,2\n";
    const Case cases[] = {
        {"normal boost by the signature, no kpa_conf, no j", normal + "rpm_limit=3C\n", false, false},
        {"high boost by the signature, no kpa_conf, no j", high + "rpm_limit=3C\n", true, false},
        {"kpa_conf 34 over a normal-boost signature", normal + "kpa_conf=22\n", true, false},
        {"kpa_conf 33 over a high-boost signature", high + "kpa_conf=21\n", false, false},
        {"a j of 12 columns over a 16x14 signature", normal + "j[0]=" + hexRow(12, 0, 1) + "\n", false, true},
        {"a j of 16 columns", normal + "j[0]=" + hexRow(16, 0, 1) + "\n", false, false},
    };
    for (const Case& c : cases)
    {
        FirmwareConfigLoader fresh;
        ASSERT_TRUE(fresh.parseCfg(oneFile(write(c.text, "case.quorcfg")))) << c.what;
        const BoolHash& params = fresh.m_cfgFwInfo.getDetectedParams();
        const auto flag = [&params](const char* name) {
            const auto it = params.find(name);
            return it != params.end() && it->second;
        };
        EXPECT_EQ(flag("HIGHBOOST"), c.highBoost) << c.what;
        EXPECT_EQ(flag("12X12"), c.twelveByTwelve) << c.what;
    }
}

TEST_F(LoaderFixture, AFirmwareWithoutDescriptionIsRefused)
{
    FirmwareInfo old = k7("1.0.0", "v1_77");
    loader.setDestinationFwInfo(&old);
    EXPECT_FALSE(loader.parse(oneFile(write(twelveByTwelve("v1_77")))));
    EXPECT_TRUE(hasError(loader.getErrors(), ConfigReadError::MISSING_PART, "no description"))
        << loader.getErrors().toString();
}

TEST_F(LoaderFixture, ValuesOverAByteAreRefusedAndNothingIsWritten)
{
    std::string text = twelveByTwelve("v1_77");
    text.replace(text.find("kpa_conf=22"), 11, "kpa_conf=1FF");
    ASSERT_TRUE(loader.parse(oneFile(write(text))));
    STDataModelSerial model(description.getSymbolTable(), nullptr);
    EXPECT_FALSE(loader.load(&model));
    EXPECT_TRUE(hasError(loader.getErrors(), ConfigReadError::OUT_OF_RANGE, "kpa_conf"));
    for (int page = 0; page < STDataModelSerial::PAGE_COUNT; ++page)
        EXPECT_FALSE(model.isPageDirty(page)) << page;
}

TEST_F(LoaderFixture, AlienConfigurations)
{
    struct Case
    {
        const char* fileSerial;
        const char* ecuSerial;
        bool alien;
    };
    const Case cases[] = {
        {"v1_77", "v1_77", false},
        {"v1_77", "v1_78", true},
        {"v1", "v1", true}, // neither names a number: nothing shows they are one ECU
    };
    for (const Case& c : cases)
    {
        FirmwareConfigLoader fresh;
        fresh.setLoadOptions(options);
        FirmwareInfo dest = k7("1.4.0", c.ecuSerial);
        MTConfigData desc;
        fresh.setDestinationFwInfo(&dest);
        fresh.setMTConfigData(&desc);
        ASSERT_TRUE(fresh.parse(oneFile(write(twelveByTwelve(c.fileSerial), "alien.quorcfg"))))
            << fresh.getErrors().toString();
        EXPECT_EQ(c.alien, fresh.isAlienConfig()) << c.fileSerial << " / " << c.ecuSerial;
    }
}

// Files read together (the project roads' Upload and Verify Config Files) are each placed and judged by
// their own header lines: a file's page lines only when it names the destination's firmware, and the files
// are the ECU's own only when each names its unit. The header of all of them was the last file's: a 1.3.0
// file's page lines were written by place into the 1.4.0 image when a 1.4.0 file followed it, the 1.4.0
// file's own dropped as "written for 1.3.0" in the other order, and a file of another unit passed for the
// ECU's own when one of the ECU's followed it.
TEST_F(LoaderFixture, FilesReadTogetherArePlacedAndJudgedEachByItsOwnHeader)
{
    // t (page 1, 190 to 193) given by a file of the destination's firmware, f (180 to 18B) by one of
    // another firmware or of none.
    const wxString own =
        write("#Version: 1.4.0\n#SerialNumber: v1_77\npage1[190]=05 06 07 08\n", "own.quorcfg");
    const std::string fBytes = "page1[180]=" + hexRow(12, 0x31, 1) + "\n";
    const wxString older = write("#Version: 1.3.0\n#SerialNumber: v1_77\n" + fBytes, "older.quorcfg");
    const wxString none = write(fBytes, "none.quorcfg");
    const wxString ownUnit = write("#Version: 1.4.0\n#SerialNumber: v1_77\nkpa_conf=22\n", "unit.quorcfg");
    const wxString otherUnit =
        write("#Version: 1.4.0\n#SerialNumber: v1_78\nrpm_limit=3C\n", "other.quorcfg");
    const auto files = [](std::initializer_list<wxString> paths) {
        wxArrayString list;
        for (const wxString& path : paths)
            list.Add(path);
        return list;
    };
    struct Case
    {
        const char* what;
        wxArrayString files;
        bool tWritten;
        /// What the load tells of f's page lines; empty where none is left out.
        wxString fTold;
        bool alien;
    };
    const Case cases[] = {
        {"1.4.0 alone", files({own}), true, "", false},
        {"1.3.0 alone", files({older}), false,
         "12 bytes of page lines: written for firmware 1.3.0, not 1.4.0", false},
        {"1.3.0 then 1.4.0", files({older, own}), true,
         "12 bytes of page lines: written for firmware 1.3.0, not 1.4.0 (" + older + ")", false},
        {"1.4.0 then 1.3.0", files({own, older}), true,
         "12 bytes of page lines: written for firmware 1.3.0, not 1.4.0 (" + older + ")", false},
        {"no firmware named, then 1.4.0", files({none, own}), true,
         "12 bytes of page lines: written for firmware (none named), not 1.4.0 (" + none + ")", true},
        {"another unit, then the ECU's", files({otherUnit, ownUnit}), false, "", true},
        {"the ECU's, then another unit", files({ownUnit, otherUnit}), false, "", true},
        {"two files of the ECU", files({ownUnit, own}), true, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MTConfigData target;
        FirmwareConfigLoader fresh;
        setUp(fresh, target);
        ASSERT_TRUE(fresh.parse(c.files)) << fresh.getErrors().toString();
        EXPECT_EQ("", fresh.judge());
        EXPECT_EQ(c.alien, fresh.isAlienConfig());
        STDataModelSerial model(target.getSymbolTable(), nullptr);
        ASSERT_TRUE(fresh.load(&model)) << fresh.getErrors().toString();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(c.tWritten, model.isDataDirty(1, 0x190 + i)) << "t cell " << i;
            if (c.tWritten)
                EXPECT_EQ(5 + i, model.getRawData(1, 0x190 + i)) << "t cell " << i;
        }
        for (int i = 0; i < 12; ++i)
            EXPECT_FALSE(model.isDataDirty(1, 0x180 + i))
                << "f cell " << i << " placed by another file's firmware";
        const wxArrayString& leftOut = fresh.getLeftOut();
        EXPECT_EQ(c.fTold.empty() ? wxNOT_FOUND : 0, leftOut.Index(c.fTold)) << wxJoin(leftOut, '\n');
    }
}

TEST_F(LoaderFixture, AConfigurationWithoutHeaderLoadsForTheCurrentFirmwareAsAnAlienOne)
{
    std::string text = twelveByTwelve("v1_77");
    text.erase(0, text.find("rpm_limit")); // no "#" lines
    ASSERT_TRUE(loader.parse(oneFile(write(text)))) << loader.getErrors().toString();
    EXPECT_EQ(destination.getFirmwareVersionText(), loader.m_cfgFwInfo.getFirmwareVersionText());
    EXPECT_EQ(destination.getSerialNumber(), loader.m_cfgFwInfo.getSerialNumber());
    // The identity is borrowed, not proven: the file's calibrations stay protected.
    EXPECT_TRUE(loader.isAlienConfig());
    STDataModelSerial model(description.getSymbolTable(), nullptr);
    ASSERT_TRUE(loader.load(&model)) << loader.getErrors().toString();
    EXPECT_NE(nullptr, loader.m_configData->getConvertedTable("j"));

    // The same loader reading a file with its header judges that file by its own identity.
    ASSERT_TRUE(loader.parse(oneFile(write(twelveByTwelve("v1_77"), "own.quorcfg"))));
    EXPECT_FALSE(loader.isAlienConfig());
}

TEST_F(LoaderFixture, MsqMapIsFittedLikeAnyOtherFileTable)
{
    std::string text = "<msq>\n<constant name=\"veTable\" rows=\"12\" cols=\"12\">\n";
    for (int r = 0; r < 12; ++r)
    {
        for (int c = 0; c < 12; ++c)
            text += std::to_string(r * 10 + c) + (c < 11 ? " " : "\n");
    }
    text += "</constant>\n<constant name=\"rpmBinsVE\">\n";
    for (int i = 0; i < 12; ++i)
        text += std::to_string(500 + i * 500) + ".0\n";
    text += "</constant>\n<constant name=\"mapBinsVE\">\n";
    for (int i = 0; i < 12; ++i)
        text += std::to_string(20 + i * 10) + "\n";
    text += "</constant>\n</msq>\n";
    ASSERT_TRUE(loader.parse(oneFile(write(text, "tune.msq")))) << loader.getErrors().toString();
    // An MSQ file names no ECU: its identity is borrowed, so the ECU's calibrations stay protected.
    EXPECT_TRUE(loader.isAlienConfig());
    loader.calculateTables();
    const QuorMatrix<unsigned char>* rpm = loader.m_configData->getConvertedTable("j_r");
    ASSERT_NE(nullptr, rpm);
    EXPECT_EQ(5, rpm->get(0, 0));
    EXPECT_EQ(60, rpm->get(0, 15));
    const QuorMatrix<unsigned char>* j = loader.m_configData->getConvertedTable("j");
    ASSERT_NE(nullptr, j);
    EXPECT_EQ(121, j->get(15, 15));
}

// A map of bytes keeps the low 8 bits of each number: one beyond a byte would reach the ECU as another value.
TEST_F(LoaderFixture, MsqMapValuesBeyondAByteAreRefusedForAMapOfBytes)
{
    const std::string axes = "<constant name=\"rpmBinsVE\">\n1000\n2000\n</constant>\n"
                             "<constant name=\"mapBinsVE\">\n40\n100\n</constant>\n</msq>\n";
    for (const char* value : {"300", "-1", "256.5"})
    {
        SCOPED_TRACE(value);
        FirmwareConfigLoader reader;
        MTConfigData target;
        reader.setLoadOptions(options);
        reader.setDestinationFwInfo(&destination);
        reader.setMTConfigData(&target);
        const std::string text =
            "<msq>\n<constant name=\"veTable\">\n1 2\n3 " + std::string(value) + "\n</constant>\n" + axes;
        EXPECT_FALSE(reader.parse(oneFile(write(text, "tune.msq"))));
        EXPECT_TRUE(hasError(reader.getErrors(), ConfigReadError::OUT_OF_RANGE, "(row 1, column 1)"))
            << reader.getErrors().toString();
    }
    // The byte's own limits are taken.
    const std::string limits = "<msq>\n<constant name=\"veTable\">\n0 255\n255 0\n</constant>\n" + axes;
    ASSERT_TRUE(loader.parse(oneFile(write(limits, "tune.msq")))) << loader.getErrors().toString();
}

// An MSQ map's rows are placed by its own axes: a row of fewer values than its rpm axis has bins was filled
// with zeros, one of more cut, and rows past its load axis's dropped, under a load that succeeded.
TEST_F(LoaderFixture, MsqMapRowsOfOtherValuesThanTheirAxesHaveBinsAreRefused)
{
    const std::string axes = "<constant name=\"rpmBinsVE\">\n1000\n2000\n</constant>\n"
                             "<constant name=\"mapBinsVE\">\n40\n100\n</constant>\n</msq>\n";
    const struct
    {
        const char* rows;
        const char* refused; ///< empty: taken
    } cases[] = {
        {"1 2\n3\n", "row 1 of the map has 1 values, and its rpm axis 2 bins"},
        {"1 2\n3 4 5\n", "row 1 of the map has 3 values, and its rpm axis 2 bins"},
        {"1 2\n3 4\n5 6\n", "the map has 3 rows, and its load axis 2 bins"},
        {"1 2\n3 4\n", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rows);
        FirmwareConfigLoader reader;
        MTConfigData target;
        setUpLoader(reader, target);
        const wxString path =
            write("<msq>\n<constant name=\"veTable\">\n" + std::string(c.rows) + "</constant>\n" + axes,
                  "tune.msq");
        if (!*c.refused)
        {
            ASSERT_TRUE(reader.parse(oneFile(path))) << reader.reasons();
            STDataModelSerial model(target.getSymbolTable(), nullptr);
            EXPECT_TRUE(reader.load(&model)) << reader.reasons();
            EXPECT_NE(nullptr, reader.m_configData->getConvertedTable("j"));
            continue;
        }
        EXPECT_FALSE(reader.parse(oneFile(path)));
        EXPECT_TRUE(hasError(reader.getErrors(), ConfigReadError::OUT_OF_RANGE, c.refused))
            << reader.reasons();
    }
}

TEST_F(LoaderFixture, LambdaMapIsConvertedWhenTheDescriptionKeepsItConverted)
{
    std::string text = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
    for (int r = 0; r < 8; ++r)
        text += "l[" + std::to_string(r) + "]=" + hexRow(8, 0x64, 0) + "\n";
    text += "l[r]=" + hexRow(8, 10, 10) + "\nl[k]=" + hexRow(8, 20, 20) + "\n";
    ASSERT_TRUE(loader.parse(oneFile(write(text)))) << loader.getErrors().toString();
    ASSERT_FALSE(description.isRawLambdaUsed());
    loader.calculateTables();
    const QuorMatrix<unsigned char>* l = loader.m_configData->getConvertedTable("l");
    ASSERT_NE(nullptr, l);
    QuorMatrix<unsigned char> expected(8, 8, 0x64);
    QuorMatrixHelper::convertLambda(expected);
    EXPECT_NE(0x64, expected.get(0, 0));
    EXPECT_EQ(expected.get(7, 7), l->get(7, 7));
    EXPECT_EQ(expected.get(0, 0), l->get(0, 0));
}

namespace {
// Firmware 1.4.1 keeps values wider than a byte: a 16-bit table "w" of 18 columns (36 bytes a row) with its
// 16-bit axis, a signed 16-bit curve "s" of 20 values and a 16-bit fuel map "veTable" (also named "j") with
// byte axes.
struct WideLoaderFixture : public LoaderFixture
{
    WideLoaderFixture() : model(source.getSymbolTable(), nullptr)
    {
        destination = k7("1.4.1", "v1_77");
        EXPECT_TRUE(MTConfigHelper::parseMTConfigData(destination, &source, false, options));
        for (unsigned r = 0; r < 2; ++r)
            for (unsigned c = 0; c < 18; ++c)
                set("w", r, c, 1000 * r + 3000 + 257 * c);
        for (unsigned c = 0; c < 18; ++c)
            set("w_r", 0, c, 500 + 400 * c);
        for (unsigned c = 0; c < 20; ++c)
            set("s", 0, c, -4000.5 + 417 * c);
        for (unsigned c = 0; c < 8; ++c)
            set("veTable", c / 4, c % 4, 25.5 + 30.1 * c);
        for (unsigned c = 0; c < 4; ++c)
            set("rpmBinsVE", 0, c, 1000 + 1000 * c);
        set("mapBinsVE", 0, 0, 40);
        set("mapBinsVE", 0, 1, 100);
    }

    const Symbol& symbol(const wxString& name)
    {
        const Symbol* s = source.getSymbol(name);
        EXPECT_NE(nullptr, s) << name;
        static Symbol none;
        return s ? *s : none;
    }
    void set(const wxString& name, unsigned row, unsigned col, double value)
    {
        model.setModelData(symbol(name), row, col, value);
    }
    /// Every byte the symbol occupies in the image.
    std::vector<int> bytesOf(STDataModelSerial& image, const wxString& name)
    {
        const Symbol& s = symbol(name);
        const int count = (s.m_order ? s.m_shape[0] * s.m_shape[1] : 1) * s.elementSize();
        std::vector<int> bytes;
        for (int i = 0; i < count; ++i)
            bytes.push_back(image.getRawData(s.m_pageNo, s.m_offset + i));
        return bytes;
    }

    MTConfigData source;
    STDataModelSerial model;
};

// The bytes configuration text holds for a table row: each value most significant byte first.
std::string wideRow(const std::vector<unsigned>& values)
{
    std::string text;
    for (unsigned v : values)
    {
        char cell[8];
        snprintf(cell, sizeof cell, "%s%02X %02X", text.empty() ? "" : " ", (v >> 8) & 0xFF, v & 0xFF);
        text += cell;
    }
    return text;
}

std::vector<unsigned> counting(unsigned count, unsigned base)
{
    std::vector<unsigned> values;
    for (unsigned i = 0; i < count; ++i)
        values.push_back(base + 300 * i);
    return values;
}
} // namespace

// The configuration text writes a 16-bit row of 18 columns as 36 bytes: the whole row comes back, axis and
// signed curve too, where the first 32 bytes used to be kept and the rest dropped.
TEST_F(WideLoaderFixture, WideTablesOfTextComeBackWholeWhateverTheirWidth)
{
    const wxString path = work.file("wide.quorcfg");
    STDataIOQuorCfg writer(&model);
    ASSERT_TRUE(writer.saveTo("#Version: 1.4.1\n#SerialNumber: v1_77", SymbolArray(), &source.getSymbolMgr(),
                              path, false));
    ASSERT_TRUE(loader.parse(oneFile(path))) << loader.getErrors().toString();
    STDataModelSerial loaded(description.getSymbolTable(), nullptr);
    ASSERT_TRUE(loader.load(&loaded)) << loader.getErrors().toString();
    for (const char* name : {"w", "w_r", "s"})
        EXPECT_EQ(bytesOf(loaded, name), bytesOf(model, name)) << name;
    EXPECT_DOUBLE_EQ(loaded.getViewerData(symbol("w"), 1, 17), 1000 + 3000 + 257 * 17);
    EXPECT_DOUBLE_EQ(loaded.getViewerData(symbol("s"), 0, 19), -4000.5 + 417 * 19);

    // The table import reads the same values.
    std::unique_ptr<QuorMatrix<double>> user(loader.getUserTable("w"));
    ASSERT_NE(nullptr, user);
    ASSERT_EQ(2u, user->getRowCount());
    ASSERT_EQ(18u, user->getColCount());
    EXPECT_DOUBLE_EQ(4000 + 257 * 17, user->get(1, 17));
    std::unique_ptr<QuorMatrix<double>> axis(loader.getUserTable("w_r"));
    ASSERT_NE(nullptr, axis);
    EXPECT_DOUBLE_EQ(500 + 400 * 17, axis->get(17));
}

// A 16-bit table of more columns than a matrix holds (36 values a row) is handed back by the table import's
// two readers, the file's tables and its page lines, whole or not at all with its reason: both used to build
// a matrix of at most 32 columns and hand back the table's first 32 values as if they were all of it.
TEST_F(WideLoaderFixture, ATableWiderThanAMatrixIsRefusedWithItsReasonNotHandedBackInPart)
{
    const wxString path = work.file("wide.quorcfg");
    STDataIOQuorCfg writer(&model);
    ASSERT_TRUE(writer.saveTo("#Version: 1.4.1\n#SerialNumber: v1_77", SymbolArray(), &source.getSymbolMgr(),
                              path, false));
    ASSERT_TRUE(loader.parse(oneFile(path))) << loader.getErrors().toString();
    STDataModelSerial loaded(description.getSymbolTable(), nullptr);
    ASSERT_TRUE(loader.load(&loaded)) << loader.getErrors().toString();
    // The table's 72 bytes as one row of 36 values.
    Symbol* w = description.getSymbol("w");
    ASSERT_NE(nullptr, w);
    w->m_shape[0] = 36;
    w->m_shape[1] = 1;
    const wxString reason = "table 'w' is 36 x 1 values, more than a table of 32 x 32 holds";
    wxString why;
    std::unique_ptr<QuorMatrix<double>> table(loader.getUserTable("w", &why));
    EXPECT_EQ(nullptr, table) << "a part of the table was handed back: " << (table ? table->size() : 0u);
    EXPECT_EQ(reason, why);
    EXPECT_EQ(reason, FirmwareConfigLoader::matrixMisfit(*w));

    // The same bytes by place.
    FirmwareConfigLoader byPlace;
    MTConfigData target;
    byPlace.setLoadOptions(options);
    byPlace.setDestinationFwInfo(&destination);
    byPlace.setMTConfigData(&target);
    std::string text = "#Version: 1.4.1\n#SerialNumber: v1_77\npage1[0]=";
    for (int i = 0; i < 72; ++i)
        text += wxString::Format("%s%02X", i ? " " : "", (i * 7) & 0xFF).ToStdString();
    ASSERT_TRUE(byPlace.parse(oneFile(write(text + "\n", "placed.quorcfg"))))
        << byPlace.getErrors().toString();
    why.clear();
    std::unique_ptr<QuorMatrix<double>> placed(byPlace.getPageLineTable(*w, &why));
    EXPECT_EQ(nullptr, placed) << "a part of the table was handed back: " << (placed ? placed->size() : 0u);
    EXPECT_EQ(reason, why);
}

// Page lines that give a table in part (one of its lines left out) hand back no table, and say how much of
// it they give: the table editor's import took the axes alone, and the grid kept its cells without a word.
TEST_F(WideLoaderFixture, PageLinesThatGiveATableInPartSayHowMuchOfIt)
{
    const auto line = [](int offset, int count) {
        std::string text = wxString::Format("page1[%X]=", offset).ToStdString();
        for (int i = 0; i < count; ++i)
            text += wxString::Format("%s%02X", i ? " " : "", (offset + i) & 0xFF).ToStdString();
        return text + "\n";
    };
    struct Case
    {
        const char* what;
        std::string lines;
        const char* why; // empty: the table comes back whole, or nothing is said of it
        bool whole;
    };
    const Case cases[] = {
        {"the second page line left out", line(0, 16) + line(0x20, 16) + line(0x30, 16) + line(0x40, 8),
         "the file's page lines give 28 of the 36 cells of table w: no line gives page 1 byte 10", false},
        {"the last page line left out", line(0, 16) + line(0x10, 16) + line(0x20, 16) + line(0x30, 16),
         "the file's page lines give 32 of the 36 cells of table w: no line gives page 1 byte 40", false},
        {"half of a cell given",
         line(0, 16) + line(0x10, 16) + line(0x20, 16) + line(0x30, 16) + line(0x40, 7),
         "the file's page lines give 35 of the 36 cells of table w: no line gives page 1 byte 47", false},
        {"none of it given", line(0x60, 8), "", false},
        {"all of it given", line(0, 16) + line(0x10, 16) + line(0x20, 16) + line(0x30, 16) + line(0x40, 8),
         "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirmwareConfigLoader reader;
        MTConfigData target;
        reader.setLoadOptions(options);
        reader.setDestinationFwInfo(&destination);
        reader.setMTConfigData(&target);
        ASSERT_TRUE(reader.parse(oneFile(write("#Version: 1.4.1\n#SerialNumber: v1_77\n" + c.lines))))
            << reader.getErrors().toString();
        const Symbol* w = target.getSymbol("w");
        ASSERT_NE(nullptr, w);
        wxString why;
        std::unique_ptr<QuorMatrix<double>> table(reader.getPageLineTable(*w, &why));
        EXPECT_EQ(c.whole, table != nullptr);
        EXPECT_EQ(wxString(c.why), why);
        EXPECT_EQ(wxString(c.why), reader.pageLinesPart(*w));
    }
}

TEST_F(WideLoaderFixture, WideTableRowsThatAreNotWholeAreRefusedAndNothingIsWritten)
{
    const std::string header = "#Version: 1.4.1\n#SerialNumber: v1_77\nrpm_limit=3C\n";
    const std::string whole = "w[0]=" + wideRow(counting(18, 100)) + "\n";
    struct Case
    {
        const char* what;
        std::string lines;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"a row one value short", whole + "w[1]=" + wideRow(counting(17, 7)) + "\n",
         "cell 35 of table line \"w[1]\" is missing: the line gives 34 of the 36 cells of a row of table w"},
        {"a row one value long", whole + "w[1]=" + wideRow(counting(19, 7)) + "\n",
         "cell 37 \"15\" of table line \"w[1]\" is past the 36 cells of a row of table w"},
        {"a row one byte short", whole + "w[1]=" + wideRow(counting(18, 7)).substr(3) + "\n",
         "cell 36 of table line \"w[1]\" is missing: the line gives 35 of the 36 cells"},
        {"a missing row", whole, "the file has 1 rows"},
        {"a row between others missing", whole + "w[2]=" + wideRow(counting(18, 7)) + "\n",
         "the file has 3 rows"},
        {"an axis one value short",
         whole + "w[1]=" + wideRow(counting(18, 7)) + "\nw[r]=" + wideRow(counting(17, 7)) + "\n",
         "cell 35 of table line \"w[r]\" is missing: the line gives 34 of the 36 cells of a row of table "
         "w_r"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirmwareConfigLoader reader;
        MTConfigData target;
        reader.setLoadOptions(options);
        reader.setDestinationFwInfo(&destination);
        reader.setMTConfigData(&target);
        ASSERT_TRUE(reader.parse(oneFile(write(header + c.lines)))) << reader.getErrors().toString();
        STDataModelSerial image(target.getSymbolTable(), nullptr);
        EXPECT_FALSE(reader.load(&image));
        EXPECT_TRUE(hasError(reader.getErrors(), ConfigReadError::OUT_OF_RANGE, c.error))
            << reader.getErrors().toString();
        EXPECT_EQ(0, image.getDirtyCount());
    }

    // A row longer than any table row (32 values of 4 bytes) is refused as it is read.
    ASSERT_FALSE(loader.parse(oneFile(write(header + "w[0]=" + hexRow(129, 1, 1) + "\n"))));
    EXPECT_TRUE(hasError(loader.getErrors(), ConfigReadError::OUT_OF_RANGE, "holds 129 bytes"))
        << loader.getErrors().toString();
}

// The MSQ writer writes the map's physical values with the decimals their step needs; the import gives the
// 16-bit map all its bytes again, where only their low bytes used to be taken. Nothing but the map and its
// axes is read: the other tables of the same file stay as they were.
TEST_F(WideLoaderFixture, AWideMapComesBackWholeFromTheProgramsOwnMsqExport)
{
    VEZADescriptor layout;
    layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
    const wxString path = work.file("wide.msq");
    STDataIOMSQ writer(&source.getSymbolMgr(), &layout, oneFile(path));
    writer.setModel(&model);
    ASSERT_TRUE(writer.writeAllData()) << writer.getError();
    ASSERT_TRUE(TempDir::read(path).find("<constant name=\"w\"") != std::string::npos);

    ASSERT_TRUE(loader.parse(oneFile(path))) << loader.getErrors().toString();
    STDataModelSerial loaded(description.getSymbolTable(), nullptr);
    ASSERT_TRUE(loader.load(&loaded)) << loader.getErrors().toString();
    for (const char* name : {"veTable", "rpmBinsVE", "mapBinsVE"})
        EXPECT_EQ(bytesOf(loaded, name), bytesOf(model, name)) << name;
    EXPECT_NEAR(25.5 + 30.1 * 7, loaded.getViewerData(symbol("veTable"), 1, 3), 1e-9);
    EXPECT_NEAR(25.5, loaded.getViewerData(symbol("veTable"), 0, 0), 1e-9);
    for (const char* name : {"w", "w_r", "s"})
        EXPECT_EQ(bytesOf(loaded, name), std::vector<int>(bytesOf(model, name).size(), 0)) << name;

    // The table import of the 16-bit map takes the file's values.
    std::unique_ptr<QuorMatrix<double>> map(loader.getUserTable(symbol("veTable").m_alias));
    ASSERT_NE(nullptr, map);
    EXPECT_NEAR(25.5 + 30.1 * 7, map->get(1, 3), 1e-9);
}

TEST_F(WideLoaderFixture, MsqMapValuesTheMapCannotHoldAreRefusedAndNothingIsWritten)
{
    const auto file = [](const std::string& rows, const char* rpm = "     4000\n") {
        return "<msq>\n <page number=\"1\">\n"
               "  <constant name=\"veTable\" rows=\"2\" cols=\"4\" offset=\"148\">\n" +
               rows +
               "     </constant>\n"
               "  <constant name=\"rpmBinsVE\" rows=\"4\" offset=\"164\">\n     1000\n     2000\n"
               "     3000\n" +
               rpm +
               "     </constant>\n"
               "  <constant name=\"mapBinsVE\" rows=\"2\" offset=\"168\">\n     40\n     100\n"
               "     </constant>\n </page>\n</msq>\n";
    };
    struct Case
    {
        const char* what;
        std::string rows;
        const char* error; // empty: loads
        const char* rpm = "     4000\n";
    };
    const std::vector<Case> cases = {
        {"an rpm axis of other bins than the map's columns", "     300.0 25.5 1 0.0\n     1 2 3 4\n",
         "row 0 of the map has 4 values, and its rpm axis 3 bins", ""},
        {"a value beyond 16 bits", "     300.0 25.5 6553.6 0.0\n     1 2 3 4\n",
         "value 6553.6 (row 0, column 2) does not fit its 2-byte type"},
        {"a negative value", "     300.0 25.5 1 0.0\n     1 2 -0.1 4\n", "value -0.1 (row 1, column 2)"},
        {"a row one value short", "     300.0 25.5 1 0.0\n     1 2 3\n", "row 1 holds 3 values, 4 expected"},
        {"a missing row", "     300.0 25.5 1 0.0\n", "the file has 1 rows"},
        {"the limits themselves", "     300.0 6553.5 0 0.0\n     1 2 3 4\n", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FirmwareConfigLoader reader;
        MTConfigData target;
        reader.setLoadOptions(options);
        reader.setDestinationFwInfo(&destination);
        reader.setMTConfigData(&target);
        const bool parsed = reader.parse(oneFile(write(file(c.rows, c.rpm), "tune.msq")));
        STDataModelSerial image(target.getSymbolTable(), nullptr);
        if (*c.error)
        {
            EXPECT_FALSE(parsed);
            EXPECT_FALSE(reader.load(&image));
            EXPECT_TRUE(hasError(reader.getErrors(), ConfigReadError::OUT_OF_RANGE, c.error))
                << reader.getErrors().toString();
            EXPECT_EQ(0, image.getDirtyCount());
            continue;
        }
        ASSERT_TRUE(parsed) << reader.getErrors().toString();
        ASSERT_TRUE(reader.load(&image)) << reader.getErrors().toString();
        // 300.0 % is raw 3000 and 6553.5 % raw 65535, beyond a byte: whole in both bytes.
        EXPECT_DOUBLE_EQ(300.0, image.getViewerData(*target.getSymbol("veTable"), 0, 0));
        EXPECT_DOUBLE_EQ(6553.5, image.getViewerData(*target.getSymbol("veTable"), 0, 1));
    }
}

TEST_F(LoaderFixture, LinesTheLoadWouldNotWriteAreRefusedOrTold)
{
    // Each of these lines was passed over, or its table written in part, while the load said it took
    // everything the file holds: the reader refuses a table line it cannot read as a row, and the load
    // tells what it does not write.
    struct Case
    {
        const char* what;
        const char* version;
        std::vector<std::string> lines;
        /// A part of the reader's refusal; empty when the file is read.
        const char* refused;
        /// The start of what getLeftOut() tells of the file read.
        const char* told;
    };
    const std::string b = "b[r]=" + hexRow(16, 6, 1);
    const std::vector<Case> cases = {
        {"a table line with a second \"=\"",
         "1.4.0",
         {"t[0]=01 02=03 04"},
         "\"t[0]=01 02=03 04\" is no table line: one \"=\" parts a row's name from its cells",
         ""},
        {"a table line whose name goes on past its row",
         "1.4.0",
         {"t[0]x=01 02 03 04"},
         "table line \"t[0]x\" names no row: a row is named as \"t[0]\"",
         ""},
        // A one-character key without an index is row 0 of the table without a name, which the firmware
        // has not; it was taken for the missing axis of a table the file gives.
        {"a table line without its row",
         "1.4.0",
         {"h[1]=" + hexRow(8, 1, 1), "t=01 02 03 04"},
         "",
         "t (line 4): firmware 1.4.0 has no table of that name"},
        {"the EEPROM area without its row",
         "1.4.0",
         {"t[0]=01 02 03 04", "eeprom_area=" + hexRow(16, 1, 1)},
         "",
         "eeprom_area (line 4): firmware 1.4.0 has no table of that name"},
        {"a value line naming a table",
         "1.4.0",
         {"h1=05"},
         "",
         "h1 (line 3): a table of firmware 1.4.0, given by table lines, not by one value"},
        // A curve of its bins' length takes its own axis with it
        // (EachTableAndAxisIsWrittenOnlyOntoAPlaceOfItsOwnSize); a shorter one is resampled onto the ECU's
        // bins.
        {"a curve's own axis, the curve of 6 resampled onto the ECU's bins",
         "1.4.0",
         {"n[0]=" + hexRow(6, 1, 1), "n[r]=" + hexRow(6, 7, 1)},
         "",
         "n[r] (line 4): an axis of table n, which is taken on the ECU's own bins: the file's bins are not "
         "written"},
        {"a map given with a row left out between its rows",
         "1.4.0",
         {"b[0]=" + hexRow(16, 1, 1), "b[2]=" + hexRow(16, 2, 1), "b[3]=" + hexRow(16, 3, 1), b},
         "",
         "b[0] (line 3): the file gives 3 of the 4 rows of table b, which is not taken"},
        {"a two-row map given one row, on its axis",
         "1.4.2",
         {"z[0]=" + hexRow(16, 1, 1), "r[0]=" + hexRow(12, 5, 5)},
         "",
         "z[0] (line 3): the file gives 1 of the 2 rows of table z, which is not taken"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        destination = k7(c.version, "v1_77");
        const std::string header = std::string("#Version: ") + c.version + "\n#SerialNumber: v1_77\n";
        wxString path;
        ConfigReadErrors errors;
        wxArrayString leftOut;
        const bool loaded = readAndLoad(header, c.lines, "lines.quorcfg", path, errors, &leftOut);
        if (*c.refused)
        {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(hasError(errors, ConfigReadError::BAD_LINE, c.refused)) << errors.toString();
            EXPECT_TRUE(errors.toString().Contains("lines.quorcfg:3:")) << errors.toString();
            continue;
        }
        EXPECT_TRUE(loaded) << errors.toString();
        bool said = false;
        for (const wxString& entry : leftOut)
            said = said || entry.StartsWith(c.told);
        EXPECT_TRUE(said) << wxJoin(leftOut, '\n');
    }
}

TEST_F(LoaderFixture, EachLeftOutEntryNamesItsFileAndLine)
{
    // The entries quote the file's names, so their words cannot say which line they tell: a name that
    // holds "(line 3)" would. Each entry names its line apart from its words.
    const wxString first =
        write("#Version: 1.4.0\n#SerialNumber: v1_77\nrpm_limit=3C\nqq(line 2)=05\n", "a.quorcfg");
    const wxString second = write("#Version: 1.4.0\n#SerialNumber: v1_77\n\nq[0]=01 02 03 04\n"
                                  "page40[0]=" +
                                      hexRow(16, 0x80, 1) + "\n",
                                  "b.quorcfg");
    wxArrayString files;
    files.Add(first);
    files.Add(second);
    ASSERT_TRUE(loader.parse(files)) << loader.reasons();
    STDataModelSerial model(description.getSymbolTable(), nullptr);
    ASSERT_TRUE(loader.load(&model)) << loader.reasons();
    const struct
    {
        const char* entry;
        wxString file;
        int line;
    } expected[] = {
        {"qq(line 2) (line 4 of ", first, 4},
        {"q[0] (line 4 of ", second, 4},
        {"page line \"page40[0]\" (line 5 of b.quorcfg): the ECU has no page 40", second, 5},
    };
    ASSERT_EQ(loader.getLeftOut().size(), loader.getLeftOutLines().size());
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.entry);
        bool found = false;
        for (size_t i = 0; i < loader.getLeftOut().size(); ++i)
            if (loader.getLeftOut()[i].StartsWith(e.entry))
            {
                found = true;
                EXPECT_EQ(e.file, loader.getLeftOutLines()[i].file);
                EXPECT_EQ(e.line, loader.getLeftOutLines()[i].line);
            }
        EXPECT_TRUE(found) << wxJoin(loader.getLeftOut(), '\n');
    }
    // The page lines of a file of another firmware are left out together, by no one line.
    const wxString other =
        write("#Version: 1.2.23\n#SerialNumber: v1_77\npage1[180]=" + hexRow(12, 1, 1) + "\n", "c.quorcfg");
    FirmwareConfigLoader fresh;
    MTConfigData target;
    setUpLoader(fresh, target);
    ASSERT_TRUE(fresh.parse(wxArrayString(1, other))) << fresh.reasons();
    STDataModelSerial again(target.getSymbolTable(), nullptr);
    ASSERT_TRUE(fresh.load(&again)) << fresh.reasons();
    ASSERT_EQ(1u, fresh.getLeftOut().size()) << wxJoin(fresh.getLeftOut(), '\n');
    ASSERT_EQ(1u, fresh.getLeftOutLines().size());
    EXPECT_TRUE(fresh.getLeftOut()[0].Contains("bytes of page lines: written for firmware 1.2.23"));
    EXPECT_EQ(0, fresh.getLeftOutLines()[0].line);
}

// A table the load takes nothing of was told once, by the line of its first row: a row given before it,
// or one a later file gives again, was left out without a word. Each line of such a table is told by its
// own file and line, with the words its first row's line has.
TEST_F(LoaderFixture, EveryRowLineOfATableNotTakenIsToldByItsOwnLine)
{
    using Lines = std::vector<std::string>;
    struct Told
    {
        size_t file;
        int line;
        std::string entry;
    };
    struct Case
    {
        const char* what;
        std::vector<Lines> files;
        /// Every entry getLeftOut() holds, in its order.
        std::vector<Told> told;
    };
    const std::string row = hexRow(16, 1, 1);
    const char* const unknown = "firmware 1.4.0 has no table of that name";
    const char* const part = "the file gives 3 of the 4 rows of table b, which is not taken";
    const std::vector<Case> cases = {
        {"a table the firmware has not, its rows out of order",
         {{"q[2]=01", "q[0]=01"}},
         {{0, 3, std::string("q[2] (line 3): ") + unknown},
          {0, 4, std::string("q[0] (line 4): ") + unknown}}},
        {"a table of a name of no letter, its rows out of order",
         {{"%[2]=01", "%[0]=01"}},
         {{0, 3, std::string("%[2] (line 3): ") + unknown},
          {0, 4, std::string("%[0] (line 4): ") + unknown}}},
        {"a row of a table the firmware has not, given again by a later file",
         {{"q[0]=01 02", "q[1]=03 04"}, {"q[0]=05 06"}},
         {{0, 3, "q[0] (line 3 of "}, {0, 4, "q[1] (line 4 of "}, {1, 3, "q[0] (line 3 of "}}},
        {"a map given 3 of its 4 rows out of order, on its axis",
         {{"b[3]=" + row, "b[0]=" + row, "b[2]=" + row, "b[r]=" + row}},
         {{0, 3, "b[3] (line 3): " + std::string(part)},
          {0, 4, "b[0] (line 4): " + std::string(part)},
          {0, 5, "b[2] (line 5): " + std::string(part)},
          {0, 6, "b[r] (line 6): an axis of table b, which is not taken"}}},
        {"a map given 3 of its 4 rows over two files",
         {{"b[0]=" + row, "b[1]=" + row}, {"b[2]=" + row}},
         {{0, 3, "b[0] (line 3 of "}, {0, 4, "b[1] (line 4 of "}, {1, 3, "b[2] (line 3 of "}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxArrayString files = writeFiles(c.files, "rows");
        FirmwareConfigLoader fresh;
        MTConfigData target;
        setUpLoader(fresh, target);
        ASSERT_TRUE(fresh.parse(files)) << fresh.reasons();
        ASSERT_TRUE(fresh.judge().empty()) << fresh.reasons();
        STDataModelSerial model(target.getSymbolTable(), nullptr);
        ASSERT_TRUE(fresh.load(&model)) << fresh.reasons();
        const wxArrayString& leftOut = fresh.getLeftOut();
        ASSERT_EQ(leftOut.size(), fresh.getLeftOutLines().size());
        EXPECT_EQ(c.told.size(), leftOut.size()) << wxJoin(leftOut, '\n');
        for (size_t i = 0; i < c.told.size() && i < leftOut.size(); ++i)
        {
            EXPECT_EQ(files[c.told[i].file], fresh.getLeftOutLines()[i].file) << leftOut[i];
            EXPECT_EQ(c.told[i].line, fresh.getLeftOutLines()[i].line) << leftOut[i];
            EXPECT_TRUE(leftOut[i].StartsWith(c.told[i].entry)) << leftOut[i];
        }
        EXPECT_EQ(0, model.getDirtyCount()) << "a byte of a table not taken was written";
    }
}

TEST_F(LoaderFixture, AValueLineThatReachesNoByteIsToldInEveryFileThatGivesIt)
{
    // A later file's line replaces no value of such a name: the earlier file's line was told by none.
    for (const char* line : {"mistyped=01", "h1=05"})
    {
        SCOPED_TRACE(line);
        const std::string header = "#Version: 1.4.0\n#SerialNumber: v1_77\n";
        const wxString first = write(header + "rpm_limit=3C\n" + line + "\n", "a.quorcfg");
        const wxString second = write(header + line + "\n", "b.quorcfg");
        FirmwareConfigLoader fresh;
        MTConfigData target;
        setUpLoader(fresh, target);
        wxArrayString files;
        files.Add(first);
        files.Add(second);
        ASSERT_TRUE(fresh.parse(files)) << fresh.reasons();
        STDataModelSerial model(target.getSymbolTable(), nullptr);
        ASSERT_TRUE(fresh.load(&model)) << fresh.reasons();
        std::set<std::pair<std::string, int>> told;
        for (size_t i = 0; i < fresh.getLeftOutLines().size(); ++i)
            told.emplace(fresh.getLeftOutLines()[i].file.ToStdString(), fresh.getLeftOutLines()[i].line);
        EXPECT_EQ(
            (std::set<std::pair<std::string, int>>{{first.ToStdString(), 4}, {second.ToStdString(), 3}}),
            told)
            << wxJoin(fresh.getLeftOut(), '\n');
        EXPECT_TRUE(wxJoin(fresh.getLeftOut(), '\n').Contains("(line 4 of " + first + ")"))
            << wxJoin(fresh.getLeftOut(), '\n');
    }
}
