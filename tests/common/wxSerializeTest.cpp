// The versioned binary serializer: golden bytes, reading back, object skipping and every error.
#include "common/wxSerialize.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

Bytes written(wxMemoryOutputStream& out)
{
    Bytes b(out.GetSize());
    out.CopyTo(b.data(), b.size());
    return b;
}

// Four bytes for the length of the header text, here 0, then four for the version, here 1, both
// with the high byte first.
const Bytes EmptyHeaderV1 = {0, 0, 0, 0, 0, 0, 0, 1};

Bytes withHeader(const Bytes& records, const Bytes& header = EmptyHeaderV1)
{
    Bytes b = header;
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

// A reader over bytes that it keeps alive for as long as the serializer uses them.
struct Reader
{
    explicit Reader(const Bytes& bytes, unsigned int version = 0, const wxString& header = "")
        : data(bytes), stream(data.data(), data.size()), ser(stream, version, header)
    {
    }
    // Members are built in the order of declaration: the stream points into this copy of the
    // bytes, and the serializer uses the stream. Reordering them would hand out something not yet
    // constructed.
    Bytes data;
    wxMemoryInputStream stream;
    wxSerialize ser;
};
} // namespace

TEST(wxSerialize, WritesGoldenBytesForEveryRecordKind)
{
    struct Case
    {
        const char* name;
        std::function<void(wxSerialize&)> write;
        Bytes bytes;
    };
    // The buffer and the list are captured by reference below and must live until the cases have
    // run.
    wxMemoryBuffer raw;
    raw.AppendByte(0xAA);
    raw.AppendByte(0x55);
    wxArrayString list;
    list.Add("A");
    list.Add("");
    // A record is a tag byte and its payload, high byte first. Ints name their width, and a size
    // or point gives it once for both numbers. Strings count UTF-16 units, not characters: U+1F600
    // is the pair D83D DE00 and counts 2. List items have a length but no tag of their own. In the
    // date the month counts from 0, so December is 11; 07 EA is 2026 and 01 2C is 300
    // milliseconds.
    const std::vector<Case> cases = {
        {"int", [](wxSerialize& s) { s.WriteInt(5); }, {0x69, 4, 0, 0, 0, 5}},
        {"negative int", [](wxSerialize& s) { s << -2; }, {0x69, 4, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"bool", [](wxSerialize& s) { s << true; }, {0x62, 1}},
        {"string", [](wxSerialize& s) { s << wxString("AB"); }, {0x73, 0, 0, 0, 2, 0, 0x41, 0, 0x42}},
        {"string beyond U+FFFF",
         [](wxSerialize& s) { s << wxString(wxUniChar(0x1F600)); },
         {0x73, 0, 0, 0, 2, 0xD8, 0x3D, 0xDE, 0x00}},
        {"null text", [](wxSerialize& s) { s << static_cast<const wchar_t*>(nullptr); }, {0x73, 0, 0, 0, 0}},
        {"empty object",
         [](wxSerialize& s) {
             s.EnterObject();
             s.LeaveObject();
         },
         {0x3C, 0x3E}},
        {"uint8", [](wxSerialize& s) { s << static_cast<unsigned char>(7); }, {0x63, 7}},
        {"uint16", [](wxSerialize& s) { s << static_cast<unsigned short>(0x1234); }, {0x77, 0x12, 0x34}},
        {"uint32", [](wxSerialize& s) { s << 0x01020304u; }, {0x6C, 1, 2, 3, 4}},
        {"uint64", [](wxSerialize& s) { s << 0x0102030405060708ull; }, {0x71, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"size", [](wxSerialize& s) { s << wxSize(3, -1); }, {0x49, 4, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"point", [](wxSerialize& s) { s << wxPoint(1, 2); }, {0x49, 4, 0, 0, 0, 1, 0, 0, 0, 2}},
        {"double", [](wxSerialize& s) { s << 1.0; }, {0x64, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"list", [&](wxSerialize& s) { s << list; }, {0x61, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0x41, 0, 0, 0, 0}},
        {"date",
         [](wxSerialize& s) { s << wxDateTime(24, wxDateTime::Dec, 2026, 13, 14, 15, 300); },
         {0x74, 24, 11, 0x07, 0xEA, 13, 14, 15, 0x01, 0x2C}},
        {"data record", [&](wxSerialize& s) { s.Write(raw); }, {0x72, 0, 0, 0, 2, 0xAA, 0x55}},
    };
    for (const Case& c : cases)
    {
        wxMemoryOutputStream out;
        // The constructor already writes header text and version, which is why the expected bytes
        // start with them.
        wxSerialize ser(out, 1, "");
        c.write(ser);
        EXPECT_TRUE(ser.IsOk()) << c.name;
        EXPECT_EQ(written(out), withHeader(c.bytes)) << c.name;
    }
}

TEST(wxSerialize, HeaderTextAndVersionStartTheStream)
{
    wxMemoryOutputStream out;
    wxSerialize ser(out, 0x0102, "Hi");
    // The text length 2 counts UTF-16 units, so four bytes of text follow; version 0x0102 then
    // fills four bytes.
    EXPECT_EQ(written(out), (Bytes{0, 0, 0, 2, 0, 'H', 0, 'i', 0, 0, 1, 2}));
}

TEST(wxSerialize, ReadsBackWhatItWrote)
{
    wxMemoryOutputStream out;
    {
        wxSerialize w(out, 2, "rtla");
        wxArrayString list;
        list.Add("one");
        // One letter of a single UTF-16 unit and one character that needs two, so lengths in
        // characters and in units differ.
        list.Add(wxString::FromUTF8("\xC3\xA4\xF0\x9F\x98\x80"));
        wxMemoryBuffer raw;
        raw.AppendData("xyz", 3);
        // 200, 65000 and 4000000000 lie above the signed range of their width, so a sign slip on
        // reading would change them.
        w << true << static_cast<unsigned char>(200) << static_cast<unsigned short>(65000) << 4000000000u
          << 0xFFFFFFFFFFFFFFFFull << -123456 << wxString("text") << list << -2.5
          << wxDateTime(1, wxDateTime::Jan, 2000, 0, 0, 0, 999) << wxSize(640, 480) << wxPoint(-3, 4);
        w.Write(raw);
        ASSERT_TRUE(w.IsOk());
    }
    Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    Reader r(bytes, 2, "rtla");
    bool b = false;
    unsigned char u8 = 0;
    unsigned short u16 = 0;
    unsigned int u32 = 0;
    unsigned long long u64 = 0;
    int i = 0;
    wxString s;
    wxArrayString list;
    double d = 0;
    wxDateTime dt;
    wxSize size;
    wxPoint point;
    wxMemoryBuffer raw;
    // Has to repeat the order of writing exactly, since every read expects its own tag next.
    r.ser >> b >> u8 >> u16 >> u32 >> u64 >> i >> s >> list >> d >> dt >> size >> point;
    EXPECT_TRUE(r.ser.Read(raw));
    // An error stays set once it has happened, so one check covers the whole chain.
    ASSERT_TRUE(r.ser.IsOk()) << r.ser.GetErrorText();
    EXPECT_EQ(r.ser.GetVersion(), 2u);
    EXPECT_TRUE(b);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(u16, 65000);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(u64, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(i, -123456);
    EXPECT_EQ(s, "text");
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list[1], wxString::FromUTF8("\xC3\xA4\xF0\x9F\x98\x80"));
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(dt, wxDateTime(1, wxDateTime::Jan, 2000, 0, 0, 0, 999));
    EXPECT_EQ(size, wxSize(640, 480));
    EXPECT_EQ(point, wxPoint(-3, 4));
    ASSERT_EQ(raw.GetDataLen(), 3u);
    EXPECT_EQ(std::string(static_cast<char*>(raw.GetData()), 3), "xyz");
    // Nothing is left over: the reads took as many bytes as the writes produced.
    EXPECT_TRUE(r.ser.Eof());
}

TEST(wxSerialize, IntSizeBytesOneTwoFourEightAreReadAndOthersRefused)
{
    struct Case
    {
        Bytes record;
        bool ok;
        int value;
    };
    // One and two bytes are read as unsigned, so FF is 255 and not -1. Four bytes give the signed
    // value. Of eight bytes the lower four are kept: 12345678 00000009 gives 9. Widths 0 and 3 are
    // errors.
    const std::vector<Case> cases = {
        {{0x69, 1, 0xFF}, true, 255},
        {{0x69, 2, 0xFF, 0xFF}, true, 65535},
        {{0x69, 4, 0xFF, 0xFF, 0xFF, 0xFF}, true, -1},
        {{0x69, 8, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 9}, true, 9},
        {{0x69, 3, 0, 0, 1}, false, 0},
        {{0x69, 0}, false, 0},
    };
    for (const Case& c : cases)
    {
        Reader r(withHeader(c.record));
        // A value no case expects, to show that a refused read leaves the caller's variable alone.
        int v = -77;
        EXPECT_EQ(r.ser.ReadInt(v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -77);
        EXPECT_EQ(r.ser.GetErrorText(),
                  c.ok ? wxString()
                       : "Cannot read back 'int' value because it's of unknown size (need 1, 2, 4 or 8)");
    }
    // The width 2 holds for both numbers, and both are read as unsigned: 00 07 is 7, FF FE is
    // 65534.
    Reader pair(withHeader({0x49, 2, 0, 7, 0xFF, 0xFE}));
    wxSize size;
    pair.ser >> size;
    EXPECT_EQ(size, wxSize(7, 65534));
}

TEST(wxSerialize, ReportsEveryErrorWithItsMessageAndCode)
{
    struct Case
    {
        const char* name;
        Bytes stream;
        unsigned int version;
        wxString header;
        // Null where the constructor already fails on the header or version, so no further call is
        // needed.
        std::function<void(wxSerialize&)> act;
        int code;
        wxString message;
    };
    // Code -1 means the stream ended too early, -2 covers the other errors. The cut header
    // promises three units, six bytes, and has only one unit.
    const std::vector<Case> cases = {
        {"empty stream", {}, 0, "", nullptr, -1, "End of stream error while reading!"},
        {"header cut short", {0, 0, 0, 3, 0, 'a'}, 0, "", nullptr, -1, "End of stream error while reading!"},
        {"wrong header",
         {0, 0, 0, 1, 0, 'x', 0, 0, 0, 1},
         0,
         "y",
         nullptr,
         -2,
         "Wrong header in start of stream, expected header 'y and got 'x'"},
        {"no version", {0, 0, 0, 0, 0, 0}, 0, "", nullptr, -1, "End of stream error while reading!"},
        {"newer version",
         {0, 0, 0, 0, 0, 0, 0, 4},
         3,
         "",
         nullptr,
         -2,
         "Bad version in stream: this reader knows versions up to 3 but the stream has version 4"},
        {"type mismatch", withHeader({0x69, 4, 0, 0, 0, 1}), 0, "",
         [](wxSerialize& s) {
             wxString t;
             s.ReadString(t);
         },
         -2, "Expected chunk item of type 'string' but got type 'i'"},
        {"unprintable tag", withHeader({0x01}), 0, "",
         [](wxSerialize& s) {
             // The tag 0x01 cannot be printed, so the message shows it in hex where others show
             // the letter.
             int i;
             s.ReadInt(i);
         },
         -2, "Expected chunk item of type 'i' but got type '0x01'"},
        {"read past the end", withHeader({}), 0, "",
         [](wxSerialize& s) {
             int i;
             s.ReadInt(i);
         },
         -1, "End of stream error while reading!"},
        {"write on a reader", withHeader({}), 0, "", [](wxSerialize& s) { s.WriteInt(1); }, -2,
         "Cannot write while in read mode!"},
        {"unknown tag while skipping", withHeader({0x3C, 0x7A, 0x3E}), 0, "",
         [](wxSerialize& s) {
             s.EnterObject();
             // Skipping needs the length of every record it passes. An unknown tag gives none, so
             // the reader has to stop with an error.
             s.LeaveObject();
         },
         -2, "Unknown 'z' header in stream"},
        {"end marker while entering", withHeader({0x69, 4, 0, 0, 0, 1, 0x3E}), 0, "",
         [](wxSerialize& s) { s.EnterObject(); }, -2,
         "Sync Error: Illegal LeaveObject() header encountered, expected EnterObject()"},
        {"leave below level 0", withHeader({0x3E}), 0, "", [](wxSerialize& s) { s.LeaveObject(); }, -2,
         "Sync Error: Level dropped below 0, too much LeaveObject() calls ?"},
        {"impossible date", withHeader({0x74, 31, 1, 0x07, 0xEA, 0, 0, 0, 0, 0}), 0, "",
         [](wxSerialize& s) {
             // Months count from 0, so the bytes 31 and 1 mean 31 February.
             wxDateTime d;
             s.ReadDateTime(d);
         },
         -2, "Invalid date and time in stream"},
    };
    for (const Case& c : cases)
    {
        Reader r(c.stream, c.version, c.header);
        if (c.act)
            c.act(r.ser);
        EXPECT_EQ(r.ser.GetErrorCode(), c.code) << c.name;
        EXPECT_EQ(r.ser.GetErrorText(), c.message) << c.name;
        // After an error every further read is refused and leaves its variable as it was.
        int i = 42;
        EXPECT_FALSE(r.ser.ReadInt(i)) << c.name;
        EXPECT_EQ(i, 42) << c.name;
    }
}

TEST(wxSerialize, WriterErrors)
{
    wxMemoryOutputStream out;
    wxSerialize ser(out, 1, "");
    int i = 0;
    EXPECT_FALSE(ser.ReadInt(i));
    EXPECT_EQ(ser.GetErrorText(), "Cannot read while in write mode!");
    // Writing would be right for this serializer, but the earlier error blocks it as well.
    EXPECT_FALSE(ser.WriteInt(1));

    wxMemoryOutputStream out2;
    wxSerialize ser2(out2, 1, "");
    ser2.EnterObject();
    ser2.LeaveObject();
    // The surplus call fails before it writes: the output below holds a single end marker.
    EXPECT_FALSE(ser2.LeaveObject());
    EXPECT_EQ(ser2.GetErrorText(), "Sync Error: Level dropped below 0, too much LeaveObject() calls ?");
    EXPECT_EQ(written(out2), withHeader({0x3C, 0x3E}));
}

TEST(wxSerialize, VersionZeroAcceptsAnyAndNonZeroAcceptsOlder)
{
    const Bytes v4 = {0, 0, 0, 0, 0, 0, 0, 4};
    const Bytes v2 = {0, 0, 0, 0, 0, 0, 0, 2};
    EXPECT_TRUE(Reader(v4, 0).ser.IsOk());
    // Reports the version found in the stream, not the 0 the reader was given.
    EXPECT_EQ(Reader(v4, 0).ser.GetVersion(), 4u);
    EXPECT_FALSE(Reader(v4, 3).ser.IsOk());
    EXPECT_TRUE(Reader(v2, 3).ser.IsOk());
}

TEST(wxSerialize, ReaderExpectingMoreThanTheObjectHoldsStopsAtItsEnd)
{
    // An object with the ints 1 and 2, followed by a bool. The third ReadInt meets the end marker
    // 3E: it returns false and keeps c at -1, but sets no error. LeaveObject then still works and
    // the bool after the object is read normally. So a reader can ask for more fields than an
    // older writer stored.
    Reader r(withHeader({0x3C, 0x69, 4, 0, 0, 0, 1, 0x69, 4, 0, 0, 0, 2, 0x3E, 0x62, 1}));
    int a = 0, b = 0, c = -1;
    EXPECT_TRUE(r.ser.EnterObject());
    EXPECT_TRUE(r.ser.ReadInt(a));
    EXPECT_TRUE(r.ser.ReadInt(b));
    EXPECT_FALSE(r.ser.ReadInt(c));
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r.ser.GetErrorCode(), 0);
    EXPECT_TRUE(r.ser.LeaveObject());
    bool after = false;
    EXPECT_TRUE(r.ser.ReadBool(after));
    EXPECT_TRUE(after);
    // Every record was read, so leaving the object had nothing to pass over.
    EXPECT_FALSE(r.ser.IsDataSkipped());
}

TEST(wxSerialize, ObjectAtTheVeryEndOfTheStreamLeavesCleanly)
{
    Reader r(withHeader({0x3C, 0x69, 4, 0, 0, 0, 1, 0x3E}));
    int a = 0, b = 0;
    EXPECT_TRUE(r.ser.EnterObject());
    EXPECT_TRUE(r.ser.ReadInt(a));
    EXPECT_FALSE(r.ser.ReadInt(b));
    // The failed read has already met the end marker, and no byte follows it. Leaving must not
    // look for another one, or it would report the end of the stream.
    EXPECT_TRUE(r.ser.LeaveObject());
    EXPECT_EQ(r.ser.GetErrorCode(), 0);
}

TEST(wxSerialize, LeaveObjectSkipsUnreadRecordsAndNestedObjects)
{
    wxMemoryOutputStream out;
    {
        wxSerialize w(out, 1, "");
        wxArrayString list;
        list.Add("x");
        wxMemoryBuffer raw;
        raw.AppendData("abc", 3);
        w.EnterObject();
        w << 1 << 2 << 3;
        w.EnterObject();
        // Mixes kinds with fixed, counted and nested lengths, since each is skipped by its own
        // rule. The values are never read back, so the current time does no harm.
        w << wxString("inner") << list << 1.5 << wxDateTime::Now() << wxSize(1, 2) << true;
        w.Write(raw);
        w.LeaveObject();
        w.LeaveObject();
        w << 99;
    }
    Bytes bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    Reader r(bytes);
    int first = 0, next = 0;
    EXPECT_TRUE(r.ser.EnterObject());
    EXPECT_TRUE(r.ser.ReadInt(first));
    // Only the 1 has been read. Leaving passes over 2, 3 and the whole inner object, whose end
    // marker must not be taken for the outer one; otherwise the next read would not find 99.
    EXPECT_TRUE(r.ser.LeaveObject());
    EXPECT_TRUE(r.ser.IsDataSkipped());
    EXPECT_TRUE(r.ser.ReadInt(next));
    EXPECT_EQ(next, 99);
}

TEST(wxSerialize, EnterObjectSkipsRecordsBeforeTheStartMarker)
{
    // A bool and the string "q" stand before the start marker. EnterObject passes over both and
    // notes that data was skipped.
    Reader r(withHeader({0x62, 1, 0x73, 0, 0, 0, 1, 0, 'q', 0x3C, 0x69, 1, 7, 0x3E}));
    int v = 0;
    EXPECT_TRUE(r.ser.EnterObject());
    EXPECT_TRUE(r.ser.IsDataSkipped());
    EXPECT_TRUE(r.ser.ReadInt(v));
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(r.ser.LeaveObject());
}

TEST(wxSerialize, ForgedLengthsEndInTheEndOfStreamError)
{
    // A string of 0x7FFFFFFF units, a list of 0xFFFFFFFF items and a block of 0xFFFFFFF0 bytes,
    // each with only a few bytes behind it.
    const std::vector<Bytes> records = {
        {0x73, 0x7F, 0xFF, 0xFF, 0xFF, 0, 'a'},
        {0x61, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
        {0x72, 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3},
    };
    for (const Bytes& rec : records)
    {
        Reader r(withHeader(rec));
        wxString s;
        wxArrayString list;
        wxMemoryBuffer raw;
        if (rec[0] == 0x73)
            EXPECT_FALSE(r.ser.ReadString(s));
        else if (rec[0] == 0x61)
            EXPECT_FALSE(r.ser.ReadArrayString(list));
        else
            EXPECT_TRUE(r.ser.Read(raw));
        EXPECT_EQ(r.ser.GetErrorCode(), -1);
        EXPECT_EQ(r.ser.GetErrorText(), "End of stream error while reading!");
        // The three bytes that did arrive are not handed out as if they were the block.
        EXPECT_EQ(raw.GetDataLen(), 0u);
    }
}

TEST(wxSerialize, ForgedLengthOnAStreamOfUnknownLengthCostsOnlyWhatArrives)
{
    // A stream that cannot tell its length: the reader must still fail without a huge allocation.
    class Unsized : public wxMemoryInputStream
    {
    public:
        using wxMemoryInputStream::wxMemoryInputStream;
        // wxInvalidOffset is the toolkit's answer for an unknown length, so the claimed size
        // cannot be checked against the stream beforehand.
        wxFileOffset GetLength() const override { return wxInvalidOffset; }
    };
    Bytes bytes = withHeader({0x72, 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3});
    Unsized in(bytes.data(), bytes.size());
    wxSerialize ser(in, 0, "");
    wxMemoryBuffer raw;
    // Read returns true here too; the failure shows in the error code and the empty buffer.
    EXPECT_TRUE(ser.Read(raw));
    EXPECT_EQ(ser.GetErrorCode(), -1);
    EXPECT_EQ(raw.GetDataLen(), 0u);
}

TEST(wxSerialize, TagNames)
{
    // Known tags have a name. Others appear as their character or in hex: '<' stands for itself,
    // while 0x2F is given in hex although it is a printable slash.
    EXPECT_EQ(wxSerialize::GetHeaderName('w'), "16bits uint");
    EXPECT_EQ(wxSerialize::GetHeaderName('<'), "<");
    EXPECT_EQ(wxSerialize::GetHeaderName(0x80), "0x80");
    EXPECT_EQ(wxSerialize::GetHeaderName(0x2F), "0x2F");
    EXPECT_EQ(wxSerialize::GetLibVersionString(), "wxSerialize v1.1");
}

TEST(wxSerialize, StreamsThatAreNotInOrder)
{
    class FailingOutput : public wxOutputStream
    {
    protected:
        // Takes no bytes and marks the stream as failed, and that state stays on the stream.
        size_t OnSysWrite(const void*, size_t) override
        {
            m_lasterror = wxSTREAM_WRITE_ERROR;
            return 0;
        }
    };
    FailingOutput out;
    wxSerialize first(out, 1, "");
    EXPECT_EQ(first.GetErrorText(), "Cannot write version and/or header information to stream");
    // The stream is still in error from the first attempt, so this constructor refuses it before
    // writing, with a different message.
    wxSerialize second(out, 1, "");
    EXPECT_EQ(second.GetErrorText(), "Bad output stream");
    EXPECT_FALSE(second.WriteInt(1));

    const char one = 1;
    wxMemoryInputStream in(&one, 1);
    char sink[4];
    // The first read takes the only byte and the second finds nothing, so the stream is at its end
    // before the serializer sees it. That is a bad stream with code -2, unlike a fresh empty
    // stream, which gives -1.
    in.Read(sink, 4);
    in.Read(sink, 4);
    wxSerialize reader(in, 0, "");
    EXPECT_EQ(reader.GetErrorText(), "Bad input stream");
    EXPECT_EQ(reader.GetErrorCode(), -2);
}

TEST(wxSerialize, ReadErrorsOfTheDeviceNameWhatCouldNotBeRead)
{
    // Delivers `good` bytes, then fails like a broken device rather than ending.
    class BrokenInput : public wxInputStream
    {
    public:
        BrokenInput(const Bytes& bytes, size_t good) : m_bytes(bytes), m_good(good) {}

    protected:
        size_t OnSysRead(void* buffer, size_t size) override
        {
            // A read error instead of an end of file: the serializer answers the two with
            // different messages and codes.
            if (m_pos >= m_good)
            {
                m_lasterror = wxSTREAM_READ_ERROR;
                return 0;
            }
            // Hands out what is left up to the limit, so a request can be met in part before the
            // next one fails.
            size_t n = std::min(size, m_good - m_pos);
            std::memcpy(buffer, m_bytes.data() + m_pos, n);
            m_pos += n;
            return n;
        }

    private:
        Bytes m_bytes;
        size_t m_good;
        size_t m_pos = 0;
    };
    const Bytes stream = {0, 0, 0, 1, 0, 'h', 0, 0, 0, 1};
    // Breaks after 2 bytes, within the four of the header's length.
    BrokenInput noHeader(stream, 2);
    wxSerialize first(noHeader, 0, "h");
    EXPECT_EQ(first.GetErrorText(), "No valid header found in stream but expected header 'h'");
    // The length and the one-letter text take 6 bytes and are read in full; the seventh is the
    // first of four version bytes, so only the version is missing.
    BrokenInput noVersion(stream, 7);
    wxSerialize second(noVersion, 0, "h");
    EXPECT_EQ(second.GetErrorText(), "No version information found in stream");
    EXPECT_EQ(second.GetErrorCode(), -2);
}
