// The map tiles: "maps.xml" into servers and layers, the tile names and addresses, the loaders on their
// workers against the local web test server, and the tile manager with its disk cache.
#include "common/DirHelper.h"
#include "gps/ui/MapDesc.h"
#include "gps/ui/MapTileManager.h"
#include "gps/ui/TileLoaders.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "web/HttpClient.h"

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <chrono>

namespace {
// Registers the PNG, JPEG and GIF handlers that wxImage needs before it can read or write those
// types. The list of handlers belongs to the whole process and several tests call this, so each
// type is looked up first and a second call adds nothing. wxImage takes ownership of what is
// added, which is why nothing is deleted here.
void handlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
}

// Gives the bytes that a file of this type would hold, without going through the disk. The handler
// of the type has to be registered already, so tests call handlers() first.
std::string encoded(const wxImage& image, wxBitmapType type)
{
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    // The string gets its full length before the copy, because CopyTo fills memory that must
    // already be there. With the length counted, NUL bytes inside the picture survive.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

// Builds a layer by hand from the three fields that tiles are named and fetched by; the others
// keep their defaults. This goes round the parser and its checks, so a test can use a template
// that is too short, and the cache folder is taken as written with no placeholder replaced.
std::shared_ptr<MapLayerDesc> layer(const wxString& urlTemplate, const wxString& cacheDir,
                                    wxBitmapType type = wxBITMAP_TYPE_PNG)
{
    auto l = std::make_shared<MapLayerDesc>();
    l->m_urlTemplate = urlTemplate;
    l->m_cacheDir = cacheDir;
    l->m_imageType = type;
    return l;
}
} // namespace

// Moves the program's folders into a temp folder, so that expected paths can be worked out from
// m_dir. "docs" is what %quordocuments% resolves to and "prog" what %quordeskdir% resolves to. The
// config folder is the temp folder itself, where "maps.xml" is written.
class MapsXml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DirHelper::SetPath(DH_WORKDIR_BASE, m_dir.file("docs"));
        DirHelper::SetPath(DH_PROGRAM, m_dir.file("prog"));
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
    }
    // The source is set on the class and not on an object, so one installed by a test would
    // otherwise still be in place for the tests after it.
    void TearDown() override { MapDesc::SetSource(nullptr); }
    // Declared before m_dirs and so destroyed after it: the folder still exists when the scope
    // ends.
    TempDir m_dir;
    DirHelper::Scope m_dirs;
};

// One document shows what is kept and what is dropped. A layer whose image type is written "PNG"
// instead of "wxBITMAP_TYPE_PNG" goes, while its server stays. A server left without a usable
// layer goes as a whole, and the unknown element between the servers is passed over. That leaves A
// with one layer and B with three.
TEST_F(MapsXml, ServersLayersIdsAndShow)
{
    std::vector<MapServerDesc> servers;
    wxString error;
    ASSERT_TRUE(MapDesc::ParseBytes(R"(<?xml version="1.0"?>
<MapsConfig>
  <MapServer title="A" url="http://a.example">
    <Layer title="roads" server="http://a.example/%zoom/%x/%y.png" cachedir="%quordocuments%/tiles/a"
           imagetype="wxBITMAP_TYPE_PNG" avgtilesize="15000"/>
    <Layer title="no type" server="http://a.example/%zoom/%x/%y.png" cachedir="x/y" imagetype="PNG"/>
  </MapServer>
  <Other/>
  <MapServer title="empty"><Layer title="bad"/></MapServer>
  <MapServer title="B">
    <Layer title="hidden" server="http://b.example/%zoom/%x/%y.jpg" cachedir="c" show="yes"
           imagetype="wxBITMAP_TYPE_JPEG"/>
    <Layer title="two" server="http://b.example/%zoom/%x/%y.jpg" cachedir="c" show="2"
           imagetype="wxBITMAP_TYPE_JPEG"/>
    <Layer title="zero" server="http://b.example/%zoom/%x/%y.jpg" cachedir="c" show="0"
           imagetype="wxBITMAP_TYPE_JPEG"/>
  </MapServer>
</MapsConfig>)",
                                    "maps.xml", servers, &error))
        << error;
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].m_title, "A");
    EXPECT_EQ(servers[0].m_url, "http://a.example");
    ASSERT_EQ(servers[0].m_layers.size(), 1u);
    // Layer ids run on from one server to the next: "roads" has 1 and "hidden" has 2, so the
    // dropped layer between them used up no number.
    EXPECT_EQ(servers[0].m_layers[0].m_id, 1);
    EXPECT_EQ(servers[0].m_layers[0].m_avgTileSize, 15000u);
    EXPECT_EQ(servers[0].m_layers[0].m_cacheDir, m_dir.file("docs") + "/tiles/a");
    ASSERT_EQ(servers[1].m_layers.size(), 3u);
    EXPECT_EQ(servers[1].m_layers[0].m_id, 2);
    // What counts is a number other than zero: "2" shows the layer, "0" hides it, and the word
    // "yes" hides it too.
    EXPECT_FALSE(servers[1].m_layers[0].m_show);
    EXPECT_TRUE(servers[1].m_layers[1].m_show);
    EXPECT_FALSE(servers[1].m_layers[2].m_show);
    EXPECT_NE(servers[0].m_id, servers[1].m_id);
}

// Each bad document is tried in two ways: ParseBytes has to fail with an error that begins with
// the path it was given, and a reload through the file source has to leave the earlier list alone.
// The good file is therefore written and loaded before the loop.
TEST_F(MapsXml, BadFilesFailWithFileAndLineAndKeepTheList)
{
    const wxString path =
        m_dir.write("maps.xml", "<MapsConfig><MapServer title=\"S\"><Layer server="
                                "\"http://s.example/%zoom/%x/%y.png\" cachedir=\"%quordocuments%/s\" "
                                "imagetype=\"wxBITMAP_TYPE_PNG\"/></MapServer></MapsConfig>");
    MapDesc::InstallFileSource();
    ASSERT_EQ(MapDesc::GetServers(true).size(), 1u);
    std::string thousands = "<MapsConfig><MapServer>";
    // The loop runs up to and including MaxLayers, so the document holds one layer more than is
    // accepted. Each layer ends its own line of the text.
    for (int i = 0; i <= MapDesc::MaxLayers; ++i)
        thousands += "<Layer server=\"http://s.example/%zoom/%x/%y.png\" cachedir=\"cc\" "
                     "imagetype=\"wxBITMAP_TYPE_PNG\"/>\n";
    thousands += "</MapServer></MapsConfig>";
    const struct
    {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"<MapsConfig><MapServer>", ""},
        {"", ""},
        {"<?xml version=\"1.0\"?>\n\n<Maps/>", "line 3"},
        {thousands, "line"},
        {"<MapsConfig><MapServer title=\"x\"><Layer server=\"a\"/></MapServer></MapsConfig>", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        std::vector<MapServerDesc> servers;
        wxString error;
        const bool ok = MapDesc::ParseBytes(c.bytes, path, servers, &error);
        if (!c.why)
        {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(servers.empty());
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.StartsWith(path)) << error;
        EXPECT_TRUE(error.Contains(c.why)) << error;
        // The bad text replaces the good file on disk, so the one server still counted below can
        // come from nowhere but the list loaded before the loop.
        m_dir.write("maps.xml", c.bytes);
        EXPECT_EQ(MapDesc::GetServers(true).size(), 1u) << "the previous list stays";
    }
}

// A folder is accepted when it begins with a known placeholder and is still below that folder once
// its dots are resolved. "%quordocuments%/a/../b" goes up one step from "a" and ends as docs +
// "/b", while "/../../etc" ends outside and gives the fallback. An absolute path, a backslash or a
// second slash after the placeholder, and a placeholder with nothing behind it give the fallback
// as well.
TEST_F(MapsXml, CacheFolders)
{
    const wxString docs = m_dir.file("docs");
    const wxString fallback = docs + "/gpscache";
    const struct
    {
        const char* folderText;
        wxString expected;
    } cases[] = {
        {"%quordocuments%/tiles/osm", docs + "/tiles/osm"},
        {"%quordeskdir%/maps", m_dir.file("prog") + "/maps"},
        {"/var/tiles", fallback},
        {"%quordocuments%/", fallback},
        {"%quordocuments%\\tiles", fallback},
        {"%quordocuments%/../../etc", fallback},
        {"%quordocuments%/a/../b", docs + "/b"},
        {"%quordocuments%//abs", fallback},
        {"", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapDesc::GetCacheDir(c.folderText), c.expected) << c.folderText;
}

TEST(TileDescTest, NamesAddressesAndValidity)
{
    auto png = layer("http://t.example/%zoom/%x/%y.png", "/c");
    // The constructor takes x, y and then zoom, but the text, the address and the cache path put
    // zoom first: (3, 5, 4) becomes "4/3/5".
    TileDesc tile(3, 5, 4, png);
    EXPECT_EQ(tile.GetAsString(), "4/3/5");
    EXPECT_TRUE(tile.GetWebLink().EndsWith("4/3/5.png"));
    EXPECT_EQ(tile.GetCachePath(), "/c/4/3/5.png");
    // A placeholder is replaced at its first place only. With x = 3 the first %x becomes 3 and the
    // second stays as text.
    EXPECT_EQ(TileDesc(3, 5, 4, layer("http://t/%x/%x/%y", "/c")).GetWebLink(), "http://t/3/%x/5");
    // BMP stands for a type that has no tile extension. The text it gives is compared letter by
    // letter, so its spelling is part of what is fixed here.
    const struct
    {
        wxBitmapType type;
        const char* ext;
    } exts[] = {{wxBITMAP_TYPE_GIF, "gif"},
                {wxBITMAP_TYPE_PNG, "png"},
                {wxBITMAP_TYPE_JPEG, "jpg"},
                {wxBITMAP_TYPE_BMP, "unkown_image"}};
    for (const auto& e : exts)
        EXPECT_EQ(TileDesc(0, 0, 0, layer("http://t.example/x", "/c", e.type)).GetExt(), e.ext);
    EXPECT_EQ(TileDesc().GetExt(), "");
    // The limits from both sides: zoom 18 passes and 19 does not, and a negative x is refused. The
    // template must be longer than ten characters: "0123456789" fails and one more character
    // passes, even with no placeholder in it.
    EXPECT_TRUE(TileDesc(0, 0, 18, png).IsOk());
    EXPECT_FALSE(TileDesc(0, 0, 19, png).IsOk());
    EXPECT_FALSE(TileDesc(-1, 0, 3, png).IsOk());
    EXPECT_FALSE(TileDesc(0, 0, 3, layer("0123456789", "/c")).IsOk());
    EXPECT_TRUE(TileDesc(0, 0, 3, layer("0123456789a", "/c")).IsOk());
    // Descriptions without a layer are not equal, not even to each other. With layers, the
    // contents are compared and not the pointers: the same template with another cache folder is
    // still the same tile, but another image type makes it a different one.
    EXPECT_FALSE(TileDesc() == TileDesc());
    EXPECT_TRUE(TileDesc(1, 2, 3, png) == TileDesc(1, 2, 3, layer(png->m_urlTemplate, "/other")));
    EXPECT_FALSE(TileDesc(1, 2, 3, png) ==
                 TileDesc(1, 2, 3, layer(png->m_urlTemplate, "/c", wxBITMAP_TYPE_JPEG)));
}

TEST(TileImageTest, OnlyBoundedImagesOfTheLayersTypeDecode)
{
    handlers();
    // Width and height differ so that a ReadSize that swapped them would be noticed.
    wxImage small(4, 3);
    const std::string png = encoded(small, wxBITMAP_TYPE_PNG);
    const std::string jpeg = encoded(small, wxBITMAP_TYPE_JPEG);
    int w = 0, h = 0;
    ASSERT_TRUE(TileImage::ReadSize(png, wxBITMAP_TYPE_PNG, w, h));
    EXPECT_EQ(wxSize(w, h), wxSize(4, 3));
    ASSERT_TRUE(TileImage::ReadSize(jpeg, wxBITMAP_TYPE_JPEG, w, h));
    EXPECT_EQ(wxSize(w, h), wxSize(4, 3));
    wxImage out;
    EXPECT_TRUE(TileImage::Decode(png, wxBITMAP_TYPE_PNG, out));
    // The bytes are a good picture here; what is wrong is the type. A tile must be of the type its
    // layer names, whichever other handlers could read it.
    EXPECT_FALSE(TileImage::Decode(png, wxBITMAP_TYPE_JPEG, out));
    EXPECT_FALSE(TileImage::Decode(jpeg, wxBITMAP_TYPE_PNG, out));
    EXPECT_FALSE(TileImage::Decode("<html>", wxBITMAP_TYPE_PNG, out));
    // A header that claims a huge picture is refused before decoding.
    std::string huge = png;
    // Bytes 16 to 19 of a PNG hold its width, high byte first, so 0x40 in byte 18 claims 0x4000 =
    // 16384 pixels. The data behind the header is still that of the 4 by 3 picture.
    huge[16] = 0, huge[17] = 0, huge[18] = 0x40, huge[19] = 0;
    EXPECT_FALSE(TileImage::Decode(huge, wxBITMAP_TYPE_PNG, out));
    // The picture at the front is complete; the padding takes the total to MaxBytes plus the
    // length of the PNG, which is over the limit.
    EXPECT_FALSE(TileImage::Decode(png + std::string(TileImage::MaxBytes, '\0'), wxBITMAP_TYPE_PNG, out));
    // A GIF whose small screen holds a frame 4000 pixels wide, and one cut before its trailer.
    const std::string gifHead("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    const std::string wide = gifHead + std::string("\x2c\0\0\0\0\xa0\x0f\x01\0\0\x02\x02\x44\x01\0\x3b", 16);
    EXPECT_FALSE(TileImage::Decode(wide, wxBITMAP_TYPE_GIF, out));
    const std::string cut = gifHead + std::string("\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    EXPECT_FALSE(TileImage::Decode(cut, wxBITMAP_TYPE_GIF, out));
    // A complete GIF of one pixel, which has to decode. The two failures after it each change a
    // single byte of this one, so that byte is the cause.
    const std::string whole("GIF89a\x01\x00\x01\x00\x80\x00\x00\0\0\0\xff\xff\xff"
                            "\x2c\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0\x3b",
                            35);
    EXPECT_TRUE(TileImage::Decode(whole, wxBITMAP_TYPE_GIF, out));
    // Its data with a code beyond the table, and cut inside the frame.
    std::string badCode = whole;
    // Index 31 is the first byte of compressed data: 13 bytes of head, 6 of palette, 10 of frame
    // header, then the code size and the block length. Codes are three bits, lowest first, so 0x3c
    // gives 4, the clear code, and then 7, while a freshly cleared table ends at 5.
    badCode[31] = '\x3c';
    EXPECT_FALSE(TileImage::Decode(badCode, wxBITMAP_TYPE_GIF, out));
    std::string empty = whole;
    empty[31] = '\x2c'; // the clear code, then the end before any pixel
    EXPECT_FALSE(TileImage::Decode(empty, wxBITMAP_TYPE_GIF, out));

    // A four-colour GIF 3 pixels wide and 5 high, interlaced: its rows come as 0, 4, 2, 1, 3 and land where
    // they belong. The codes are three bits wide, a clear code before every pair of pixels.
    const unsigned char palette[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // An interlaced GIF sends every eighth row from 0, every eighth from 4, every fourth from 2
    // and every second from 1. With five rows that gives 0, then 4, then 2, then 1 and 3.
    const int rowsSent[5] = {0, 4, 2, 1, 3};
    std::vector<int> codes;
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 3; ++x)
        {
            const int at = r * 3 + x;
            // Codes 0 to 3 are the colours, 4 clears the table and 5 ends the data. Clearing
            // before each even pixel keeps the table too small to need four-bit codes, which the
            // fixed width of the packing below relies on. The 15 pixels give 8 clears, 15 colours
            // and one end, 24 codes in all.
            if (at % 2 == 0)
                codes.push_back(4);
            codes.push_back((x + rowsSent[r]) % 4);
        }
    codes.push_back(5);
    std::string data;
    unsigned bits = 0, held = 0;
    for (int code : codes)
    {
        // Each code goes in above the bits still held, and whole bytes leave from the bottom. The
        // first three codes are 4, 0 and 1: 4 + (0 << 3) + (1 << 6) = 0x44 is written, and one bit
        // is carried over.
        bits |= unsigned(code) << held;
        held += 3;
        for (; held >= 8; held -= 8, bits >>= 8)
            data += char(bits & 0xFF);
    }
    // Writes a last, partly filled byte. For this picture 24 codes of three bits are exactly nine
    // bytes, so nothing is left over; another size can leave some bits.
    if (held > 0)
        data += char(bits & 0xFF);
    std::string interlaced("GIF89a\x03\x00\x05\x00\x81\x00\x00", 13);
    for (const auto& c : palette)
        interlaced.append(reinterpret_cast<const char*>(c), 3);
    interlaced += std::string("\x2c\0\0\0\0\x03\0\x05\0\x40\x02", 11);
    // The length of a data block is a single byte, so this holds for up to 255 bytes of data. Here
    // it is 9.
    interlaced += char(data.size());
    interlaced += data;
    interlaced += std::string("\0\x3b", 2);
    ASSERT_TRUE(TileImage::Decode(interlaced, wxBITMAP_TYPE_GIF, out));
    ASSERT_EQ(out.GetSize(), wxSize(3, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Row y must show the colours made for row y. If the rows stayed in the order sent,
            // the second would hold those of row 4 and begin with palette[0] instead of
            // palette[1].
            const unsigned char* c = palette[(x + y) % 4];
            ASSERT_EQ(wxColour(out.GetRed(x, y), out.GetGreen(x, y), out.GetBlue(x, y)),
                      wxColour(c[0], c[1], c[2]))
                << x << "," << y;
        }
}

namespace {
/// Collects the results a manager hands over.
class Results : public wxEvtHandler
{
public:
    // The events reach this handler through the event loop, so bags grows while a test is inside
    // runEventLoopUntil.
    Results()
    {
        Bind(EVT_DOWNLOADING_STATUS, [this](DownloadingStatusEvent& e) { bags.push_back(e.GetValues()); });
    }
    // In order of arrival, which depends on which worker ends first. Tests therefore find a bag by
    // its "name" or "filepath" and not by its index.
    std::vector<wxVariantHash> bags;
};

wxVariantHash webQuery(const wxString& url)
{
    wxVariantHash q;
    q["url_desc"] << URLDesc(url);
    q["imagetype"] = static_cast<long>(wxBITMAP_TYPE_PNG);
    // The name travels through the loader and comes back with the result. Using the address makes
    // it unique for each query.
    q["name"] = url;
    return q;
}

wxString text(const wxVariantHash& bag, const char* key)
{
    auto f = bag.find(key);
    return f == bag.end() ? wxString() : f->second.GetString();
}

// A missing key gives -1, which differs from each type and code the tests expect, so an absent
// value fails the comparison instead of passing as zero.
long number(const wxVariantHash& bag, const char* key)
{
    auto f = bag.find(key);
    return f == bag.end() ? -1 : f->second.GetLong();
}
} // namespace

TEST(ContentLoaders, WebAndFileResults)
{
    handlers();
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    TempDir dir;
    Results results;
    ContentLoaderManager web(0, new ImageContentLoaderCurl, &results, 3, 10);
    ContentLoaderManager files(1, new ImageContentLoaderFile, &results, 3, 10);
    // The pairs of type and code that a caller has to tell apart. Code 200 alone is not enough: an
    // empty body is still type 1 but brings no image, while junk and an oversized body give 3. The
    // errors 404 and 403 have types of their own, 2 and 6.
    const struct
    {
        const char* mode;
        long type;
        long code;
        bool image;
    } cases[] = {{"ok", 1, 200, true},     {"404", 2, 404, false},  {"403", 6, 403, false},
                 {"empty", 1, 200, false}, {"junk", 3, 200, false}, {"big", 3, 200, false}};
    for (const auto& c : cases)
        web.AddQuery(webQuery(server.base() + "/tiles/" + c.mode + "/1/2/3.png"));
    wxVariantHash missing;
    missing["filepath"] = dir.file("none.png");
    files.AddQuery(missing);
    wxVariantHash junk;
    junk["filepath"] = dir.write("junk.png", "not an image");
    files.AddQuery(junk);
    // Web and file workers run side by side, so the test waits for the full number, six web
    // results and two file results, before it looks at any of them.
    ASSERT_TRUE(runEventLoopUntil([&] { return results.bags.size() == std::size(cases) + 2; }, 30000));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const wxString url = server.base() + "/tiles/" + c.mode + "/1/2/3.png";
        auto found = std::find_if(results.bags.begin(), results.bags.end(),
                                  [&](const wxVariantHash& b) { return text(b, "name") == url; });
        ASSERT_NE(found, results.bags.end());
        EXPECT_EQ(number(*found, "resultType"), c.type);
        EXPECT_EQ(number(*found, "resultCode"), c.code);
        EXPECT_EQ(found->count("image") > 0, c.image);
    }
    auto typeOf = [&](const wxString& path) {
        for (const auto& b : results.bags)
            if (text(b, "filepath") == path)
                return number(b, "resultType");
        // Means that no result names this file, as opposed to the -1 of number() for a result
        // without a type.
        return -2L;
    };
    EXPECT_EQ(typeOf(dir.file("none.png")), 5);
    EXPECT_EQ(typeOf(dir.file("junk.png")), 3);
}

TEST(ContentLoaders, AnHttpsLayerNeverFallsToPlainHttpWhileAnHttpLayerOfTheUsersIsFetched)
{
    handlers();
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    // The three addresses ask for different tiles, 3, 4 and 5, so that the server's log can tell
    // the cases apart afterwards.
    const struct
    {
        const char* name;
        wxString url;
        long type;
    } cases[] = {
        {"an https layer", server.secureBase() + "/tiles/ok/1/2/3.png", 1},
        {"an https layer redirected to http", server.secureBase() + "/redirecthttp/tiles/ok/1/2/4.png", 2},
        {"an http layer the user added", server.base() + "/tiles/ok/1/2/5.png", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HttpClient client;
        client.setCaFile(server.caFile());
        wxVariantHash query = webQuery(c.url);
        // Load is called directly, with no manager or worker, and writes its result into the query
        // it was given.
        ASSERT_TRUE(ImageContentLoaderCurl().Load(query, client));
        // Compares success with failure and not the exact type, so the redirected case may end
        // with any type but 1. The real value is printed if the check fails.
        EXPECT_EQ(number(query, "resultType") == 1, c.type == 1) << number(query, "resultType");
        EXPECT_EQ(query.count("image") > 0, c.type == 1);
    }
    HttpClient client;
    // The log is the proof that no plain request left the client: tile 4 must be absent. Finding
    // tile 5 shows that plain requests are recorded, so the absence means something.
    const HttpResult log = client.get(URLDesc(server.base() + "/_log"));
    EXPECT_EQ(log.body.find("GET /tiles/ok/1/2/4.png"), std::string::npos) << "the plain server was asked";
    EXPECT_NE(log.body.find("GET /tiles/ok/1/2/5.png"), std::string::npos) << log.body;
}

TEST(ContentLoaders, AtMostThreeWorkersAndIncompleteQueriesEndUnreported)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    Results results;
    ContentLoaderManager web(0, new ImageContentLoaderCurl, &results, 3, 10);
    size_t most = 0;
    for (int i = 0; i < 10; ++i)
        web.AddQuery(webQuery(server.base() + wxString::Format("/tiles/ok/5/%d/1.png", i)));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            // The count is sampled at each check of the condition, while the loop runs, because it
            // has dropped again once all results are in.
            most = std::max(most, web.WorkerCount());
            return results.bags.size() == 10;
        },
        30000));
    EXPECT_LE(most, 3u);
    // Guards the check above: a maximum of 0 would also be "at most 3", but would mean that no
    // worker was ever seen.
    EXPECT_GE(most, 1u);
    // Without "url_desc" a query runs once and then m_maxTries more times, and nobody hears of it.
    wxVariantHash nothing;
    nothing["x"] = 1L;
    // The ten downloads above are already in this count, so the runs of the incomplete query are
    // measured as a difference.
    const int before = web.StartedCount();
    web.AddQuery(nothing);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            // All three conditions are needed. The count shows that the last try has started, and
            // an empty queue without workers shows that it has ended with none to follow.
            return web.StartedCount() == before + web.m_maxTries + 1 && web.QueuedCount() == 0 &&
                   web.WorkerCount() == 0;
        },
        20000));
    EXPECT_EQ(results.bags.size(), 10u);
}

TEST(ContentLoaders, ARunPastItsTimeOutIsCancelledNotRetriedAndNotReported)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    Results results;
    ContentLoaderManager web(0, new ImageContentLoaderCurl, &results, 3, 10);
    // Below the transfer's own one-second stall limit, so that the sweep ends the run.
    web.m_timeout = 800;
    web.AddQuery(webQuery(server.base() + "/tiles/stall/1/1/1.png"));
    // Waits for the worker to appear before waiting for it to go. Without this step the next wait
    // could be satisfied before the run had begun.
    ASSERT_TRUE(runEventLoopUntil([&] { return web.WorkerCount() == 1; }, 10000));
    ASSERT_TRUE(runEventLoopUntil([&] { return web.WorkerCount() == 0; }, 10000));
    // Whatever the cancelled run posted is handled by now.
    runEventLoopUntil([] { return false; }, 300);
    // A retry would show in one of these two: waiting in the queue, or as a second start.
    EXPECT_EQ(web.QueuedCount(), 0u);
    EXPECT_EQ(web.StartedCount(), 1);
    EXPECT_TRUE(results.bags.empty());
}

// The fixture is itself the observer that the manager notifies. GoogleTest builds a new one for
// each test, so the manager begins with no tiles requested and none started.
class TileManagerTest : public ::testing::Test, public ObserverBase
{
protected:
    void SetUp() override
    {
        handlers();
        ASSERT_TRUE(m_server.ok());
        m_manager.m_observers.Add(this);
    }
    void notify(wxVariantHash& bag) override
    {
        // Here << reads from the bag into the object on its left, the opposite of filling a query
        // in webQuery.
        TileDesc tile;
        tile << bag["tile"];
        wxImage image;
        image << bag["image"];
        m_got.push_back({tile, image});
    }
    WebTestServer m_server;
    TempDir m_dir;
    // Declared after the server and the folder, so it is destroyed while both still exist.
    MapTileManager m_manager;
    std::vector<std::pair<TileDesc, wxImage>> m_got;
};

TEST_F(TileManagerTest, DownloadsOnceCachesTheBytesAndServesFromDisk)
{
    auto l = layer(m_server.base() + "/tiles/ok/%zoom/%x/%y.png", m_dir.file("osm"));
    const TileDesc tile(2264, 1432, 12, l);
    // One download must come of these three requests. The second repeats a tile already asked for,
    // and the third has zoom 19, which IsOk refuses.
    m_manager.Request(tile, true);
    m_manager.Request(tile, true);
    m_manager.Request(TileDesc(0, 0, 19, l), true);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_got.size() == 1; }, 20000));
    const wxString cached = m_dir.file("osm/12/2264/1432.png");
    ASSERT_TRUE(wxFileName::FileExists(cached));
    // The probe pixel names the tile: (z, x, y) modulo 256.
    EXPECT_EQ(m_got[0].second.GetRed(0, 0), 12);
    // The remainders are 216 for x = 2264 and 152 for y = 1432. Swapped coordinates would give
    // other colours.
    EXPECT_EQ(m_got[0].second.GetGreen(0, 0), 2264 % 256);
    EXPECT_EQ(m_got[0].second.GetBlue(0, 0), 1432 % 256);
    // Not requested again until forgotten; then it comes from the disk (a file the server would not give).
    m_manager.Request(tile, true);
    // Blue is 255 here but 152 in the served tile, so the colour tells the disk from the server.
    // The file is replaced before Forget, so that the next request finds the new one.
    wxImage blue(1, 1);
    blue.SetRGB(0, 0, 0, 0, 255);
    m_dir.write("osm/12/2264/1432.png", encoded(blue, wxBITMAP_TYPE_PNG));
    m_manager.Forget(tile);
    m_manager.Request(tile, true);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_got.size() == 2; }, 20000));
    EXPECT_EQ(m_got[1].second.GetBlue(0, 0), 255);
    EXPECT_EQ(m_manager.GetWebManager()->StartedCount(), 1);
}

TEST_F(TileManagerTest, EmptyOrBrokenCacheFilesAreDownloadedAgain)
{
    auto l = layer(m_server.base() + "/tiles/ok/%zoom/%x/%y.png", m_dir.file("osm"));
    // The paths are those of the two tiles requested below: zoom 3, then x, then y.
    m_dir.write("osm/3/1/2.png", "");
    m_dir.write("osm/3/2/2.png", "garbage");
    m_manager.Request(TileDesc(1, 2, 3, l), true);
    m_manager.Request(TileDesc(2, 2, 3, l), true);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_got.size() == 2; }, 20000));
    for (const char* name : {"osm/3/1/2.png", "osm/3/2/2.png"})
    {
        wxImage back;
        // The files are read as soon as both results are in, so the good bytes must be on disk by
        // the time the observer is told.
        const std::string bytes = TempDir::read(m_dir.file(name));
        EXPECT_TRUE(TileImage::Decode(bytes, wxBITMAP_TYPE_PNG, back)) << name;
    }
}

TEST_F(TileManagerTest, SubstituteImagesForHttpErrorsAreNotCached)
{
    // Different sizes make the two substitutes recognisable by width: 8 for error 404 and 16 for
    // 403.
    wxImage notFound(8, 8), forbidden(16, 16);
    m_manager.SetErrorImage(404, notFound);
    m_manager.SetErrorImage(403, forbidden);
    auto missing = layer(m_server.base() + "/tiles/404/%zoom/%x/%y.png", m_dir.file("a"));
    auto denied = layer(m_server.base() + "/tiles/403/%zoom/%x/%y.png", m_dir.file("b"));
    m_manager.Request(TileDesc(1, 1, 2, missing), true);
    m_manager.Request(TileDesc(1, 1, 2, denied), true);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_got.size() == 2; }, 20000));
    for (const auto& got : m_got)
        EXPECT_EQ(got.second.GetWidth(), got.first.m_layer == missing ? 8 : 16);
    // Not even the folder of zoom 2 may appear, so a file under any name in it is ruled out too.
    EXPECT_FALSE(wxFileName::DirExists(m_dir.file("a/2")));
    EXPECT_FALSE(wxFileName::DirExists(m_dir.file("b/2")));
}

TEST(TileManagerJpeg, AJpegTileIsCachedAsJpg)
{
    handlers();
    TempDir dir;
    // A JPEG server: the test server's work folder answers "/served/<name>".
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    wxImage green(32, 32);
    green.SetRGB(wxRect(0, 0, 32, 32), 0, 200, 0);
    server.writeWorkFile("served-tile.jpg", encoded(green, wxBITMAP_TYPE_JPEG));
    MapTileManager manager;
    // The placeholders stand behind the question mark: the address contains the tile's numbers,
    // but the server gives the same picture whatever they are.
    auto l = layer(server.base() + "/served/tile.jpg?%zoom/%x/%y", dir.file("jpg"), wxBITMAP_TYPE_JPEG);
    struct Got : ObserverBase
    {
        int count = 0;
        void notify(wxVariantHash&) override { ++count; }
    } got;
    manager.m_observers.Add(&got);
    manager.Request(TileDesc(5, 6, 7, l), true);
    ASSERT_TRUE(runEventLoopUntil([&] { return got.count == 1; }, 20000));
    EXPECT_TRUE(wxFileName::FileExists(dir.file("jpg/7/5/6.jpg")));
}

TEST(TileManagerStall, DestroyingDuringAStalledDownloadReturnsSoonWithNoThreadLeft)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    TempDir dir;
    // Taken before the manager exists, so this is the number of threads to come back to once it is
    // gone.
    const int threadsBefore = ProcessBase::s_threadCount;
    // Held by pointer so that its destruction happens at a chosen moment and can be timed.
    auto manager = std::make_unique<MapTileManager>();
    auto l = layer(server.base() + "/tiles/stall/%zoom/%x/%y.png", dir.file("s"));
    manager->Request(TileDesc(1, 1, 3, l), true);
    ASSERT_TRUE(runEventLoopUntil([&] { return manager->GetWebManager()->WorkerCount() == 1; }, 10000));
    // Destroyed while the server holds the download stalled, not before it was asked.
    ASSERT_TRUE(runEventLoopUntil([&] { return server.stalledAnswers() == 1; }, 20000));
    const auto start = std::chrono::steady_clock::now();
    manager.reset();
    // The download is still stalled at this point, so the destructor has to break it off and
    // cannot wait for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // The worker has left the job's code; its thread's own teardown follows at once.
    EXPECT_TRUE(runEventLoopUntil([&] { return ProcessBase::s_threadCount == threadsBefore; }, 20000));
}
