// Own settings of placed gauges in "GaugesSettings.db": table creation from the first bag, the type
// map, round trips, codes for missing tables and rows, awkward names and values.
#include "DescriptorStoreSupport.h"

#include <gtest/gtest.h>
#include <wx/colour.h>

using namespace descstest;

namespace {

class GaugeSettings : public ::testing::Test, public StoreFixture
{
protected:
    wxString ColumnType(const wxString& table, const wxString& column)
    {
        wxSQLite3Database db;
        db.Open(store->m_settingsFileName);
        wxSQLite3ResultSet rows =
            db.ExecuteQuery("pragma table_info(" + wxSqliteHelper::QuoteIdentifier(table) + ")");
        while (rows.NextRow())
            if (rows.GetString("name") == column)
                return rows.GetString("type").Lower();
        return "missing";
    }
};

TEST_F(GaugeSettings, FirstSaveCreatesTypedTableAndValuesComeBack)
{
    wxVariantHash bag;
    bag["visible"] = true;
    bag["length"] = 2.0;
    bag["count"] = 7L;
    bag["label"] = wxString("it's \"quoted\"; drop table x");
    bag["digits"] = wxString("0042");
    wxVariant colour;
    colour << wxColour(255, 128, 0);
    bag["color"] = colour;
    bag["list"] = wxVariant(wxArrayString());

    EXPECT_EQ(store->SaveGaugeSettings("GPS route", 5, bag), 0);
    const std::pair<const char*, const char*> types[] = {
        {"gauge_id", "integer"},   {"visible", "boolean"},    {"length", "float"}, {"count", "integer"},
        {"label", "varchar(255)"}, {"color", "varchar(255)"}, {"list", "unknown"}};
    for (const auto& t : types)
        EXPECT_EQ(ColumnType("GPS route", t.first), t.second) << t.first;

    wxVariantHash read;
    read["untouched"] = 9L;
    ASSERT_EQ(store->GetGaugeSettings("GPS route", 5, read), 0);
    EXPECT_EQ(read["visible"].GetType(), "long");
    EXPECT_EQ(read["visible"].GetLong(), 1);
    EXPECT_EQ(read["length"].GetType(), "double");
    EXPECT_DOUBLE_EQ(read["length"].GetDouble(), 2.0);
    EXPECT_EQ(read["count"].GetLong(), 7);
    EXPECT_EQ(read["label"].GetString(), "it's \"quoted\"; drop table x");
    EXPECT_EQ(read["digits"].GetString(), "0042");
    wxColour back;
    back << read["color"];
    EXPECT_EQ(back, wxColour(255, 128, 0));
    EXPECT_EQ(read["gauge_id"].GetLong(), 5);
    EXPECT_EQ(read["untouched"].GetLong(), 9);

    // Saving the bag read back (with its "gauge_id") updates the same single row.
    read["count"] = 8L;
    EXPECT_EQ(store->SaveGaugeSettings("GPS route", 5, read), 0);
    wxVariantHash again;
    ASSERT_EQ(store->GetGaugeSettings("GPS route", 5, again), 0);
    EXPECT_EQ(again["count"].GetLong(), 8);
    EXPECT_EQ(again["gauge_id"].GetLong(), 5);
}

TEST_F(GaugeSettings, CodesAndUntouchedBags)
{
    wxVariantHash bag;
    bag["a"] = 1L;
    EXPECT_EQ(store->SaveGaugeSettings("Graph", 0, bag), -1);
    EXPECT_EQ(store->SaveGaugeSettings("Graph", -4, bag), -1);
    wxVariantHash empty;
    EXPECT_EQ(store->SaveGaugeSettings("Graph", 3, empty), -1); // no table to make from nothing

    wxVariantHash read;
    read["a"] = 42L;
    EXPECT_EQ(store->GetGaugeSettings("Graph", 3, read), -2);
    EXPECT_EQ(store->SaveGaugeSettings("Graph", 3, bag), 0);
    EXPECT_EQ(store->GetGaugeSettings("Graph", 4, read), -3);
    EXPECT_EQ(read["a"].GetLong(), 42);
    EXPECT_EQ(read.size(), 1u);

    // A table without the gauge's row gets one holding only the id.
    EXPECT_EQ(store->SaveGaugeSettings("Graph", 4, empty), 0);
    EXPECT_EQ(store->GetGaugeSettings("Graph", 4, read), 0);
    EXPECT_EQ(read["a"].GetLong(), 42); // NULL column leaves the caller's value

    // A column added by one gauge reads NULL for the others.
    wxVariantHash more;
    more["b"] = 2.5;
    EXPECT_EQ(store->SaveGaugeSettings("Graph", 3, more), 0);
    wxVariantHash other;
    other["b"] = 7.0;
    EXPECT_EQ(store->GetGaugeSettings("Graph", 4, other), 0);
    EXPECT_DOUBLE_EQ(other["b"].GetDouble(), 7.0);

    GaugeDescManagerSQL::s_showMessage = nullptr;
}

TEST(GaugeSettingsCodec, ColourTexts)
{
    const std::pair<const char*, bool> cases[] = {{"@wxColor@#ff8000", true},
                                                  {"@wxColor@", true},
                                                  {"@wxColor@garbage", true},
                                                  {"plain", false},
                                                  {"", false}};
    for (const auto& c : cases)
    {
        const wxVariant value = GaugeDescManagerSQL::DecodeSetting(c.first);
        EXPECT_EQ(value.GetType() == "wxColour", c.second) << c.first;
        if (!c.second)
        {
            EXPECT_EQ(value.GetString(), c.first);
        }
        // Written back, a colour text that named no colour stays one that names none.
        if (c.second)
        {
            wxColour decoded;
            decoded << value;
            if (!decoded.IsOk())
                EXPECT_EQ(GaugeDescManagerSQL::EncodeSetting(value), "@wxColor@") << c.first;
        }
    }
    wxVariant colour;
    colour << wxColour(1, 2, 255);
    EXPECT_EQ(GaugeDescManagerSQL::EncodeSetting(colour), "@wxColor@#0102ff");
}

} // namespace
