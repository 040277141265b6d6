// Message catalogue: reading good and broken catalogue files, placeholders, lookups through the
// service registry, and the catalogue delivered with the program.
#include "common/QuorMessage.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

const wxString DataDir = QUOR_TEST_DATA_DIR "/catalogue/";
const wxString ShippedCatalogue = QUOR_TEST_DATA_DIR "/../../../resources/config/QuorErrorMessages.xml";

// A configuration folder holding `bytes` as the catalogue file, and a log file to check.
struct CatalogueFolder
{
    // Parse is given no path and reads from the DH_CONFIG folder, so that is pointed at the
    // temporary folder, which also takes the log. An instance must exist before Parse is called
    // and outlive the checks of the log.
    explicit CatalogueFolder(const std::string& bytes)
    {
        dir.write("QuorErrorMessages.xml", bytes);
        DirHelper::SetPath(DH_CONFIG, dir.path());
        Logger::initLog(dir.file("test.log"));
    }
    std::string log() const { return TempDir::read(dir.file("test.log")); }

    // Declared before dir, so it is constructed before the constructor's body changes the path,
    // and destroyed after the temporary folder.
    DirHelper::Scope folders;
    TempDir dir;
};

StringHash hashOf(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    StringHash h;
    for (const auto& e : entries)
        h[e.first] = e.second;
    return h;
}

} // namespace

TEST(QuorMessage, ReadsTheMessagesOfACatalogue)
{
    CatalogueFolder folder(TempDir::read(DataDir + "good.xml"));
    QuorMessageHashClass catalogue;
    ASSERT_TRUE(QuorMessageHashHelper::Parse(catalogue));
    EXPECT_NE(folder.log().find("QuorMessageHashHelper 1"), std::string::npos);

    struct Case
    {
        const char* name;
        QuorMessageType type;
        const char* message;
        const char* html;
    };
    // Finding these seven names in a catalogue of size seven proves that no further entry was
    // loaded. An empty name is a valid key, and a type that is not recognised loads as MSG_UNKNOWN
    // instead of dropping the message.
    const Case cases[] = {
        {"plain", MSG_WARNING, "Plain $filename text", "<b>Escaped</b> $filename html"},
        {"cdata", MSG_INFO, "m", "<b>Bold</b> in CDATA"},
        {"dup", MSG_ERROR, "second", "second"},
        {"case", MSG_UNKNOWN, "type differs in case", "x"},
        {"markup", MSG_ERROR, "html as elements", ""},
        {"empty", MSG_UNKNOWN, "", ""},
        {"", MSG_UNKNOWN, "", ""},
    };
    EXPECT_EQ(catalogue.size(), std::size(cases));
    EXPECT_EQ(catalogue.count("skipped"), 0u);
    for (const Case& c : cases)
    {
        auto it = catalogue.find(c.name);
        ASSERT_NE(it, catalogue.end()) << c.name;
        EXPECT_EQ(it->second->m_name, c.name);
        EXPECT_EQ(it->second->m_type, c.type) << c.name;
        EXPECT_EQ(it->second->m_message, c.message) << c.name;
        EXPECT_EQ(it->second->m_html, c.html) << c.name;
    }
}

TEST(QuorMessage, BrokenCataloguesLoadNothingAndAreLogged)
{
    std::string deep = "<ErrorMessages>";
    // These elements are opened and not closed, and must end in a plain refusal; a parser that
    // recursed for each level could exhaust the stack. The '>' inside the attribute value does not
    // end the tag, so a scan that counts levels has to respect quotes.
    for (int i = 0; i < 200000; ++i)
        deep += "<a x='>'>";
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The NUL case passes its length, 15 + 1 + 16 = 32, because a string built from the bare
    // literal would stop at the NUL. The oversized case holds MaxFileSize spaces plus 31
    // characters of tags, which puts it 31 bytes over the limit.
    const Case cases[] = {
        {"root name in other case", TempDir::read(DataDir + "wrong_root_case.xml")},
        {"truncated", TempDir::read(DataDir + "truncated.xml")},
        {"entity declarations", TempDir::read(DataDir + "doctype.xml")},
        {"no messages", TempDir::read(DataDir + "no_messages.xml")},
        {"empty file", ""},
        {"NUL byte", std::string("<ErrorMessages>\0</ErrorMessages>", 32)},
        {"deep nesting", deep},
        {"oversized",
         "<ErrorMessages>" + std::string(QuorMessageHashHelper::MaxFileSize, ' ') + "</ErrorMessages>"},
    };
    for (const Case& c : cases)
    {
        CatalogueFolder folder(c.bytes);
        QuorMessageHashClass catalogue;
        EXPECT_FALSE(QuorMessageHashHelper::Parse(catalogue)) << c.what;
        EXPECT_TRUE(catalogue.empty()) << c.what;
        // A catalogue without messages is refused too, but no log text is required for it. The
        // std::string makes this compare characters, not pointers.
        if (std::string(c.what) != "no messages")
        {
            EXPECT_NE(folder.log().find("message catalogue"), std::string::npos) << c.what;
        }
    }

    // CatalogueFolder would write the file, so the missing-file case sets up its folder by hand.
    DirHelper::Scope folders;
    TempDir dir;
    DirHelper::SetPath(DH_CONFIG, dir.path());
    QuorMessageHashClass catalogue;
    EXPECT_FALSE(QuorMessageHashHelper::Parse(catalogue)) << "missing file";
}

TEST(QuorMessage, ScreenReportsTheLineOfARefusedDocument)
{
    const std::string text = "<ErrorMessages>\n<!-- a > comment -->\n<![CDATA[ <x> ]]>\n<!DOCTYPE x>\n";
    QuorMessageHashClass catalogue;
    wxString error;
    EXPECT_FALSE(QuorMessageHashHelper::ParseData(catalogue, text.data(), text.size(), error));
    EXPECT_TRUE(error.StartsWith("line 4:")) << error;
}

TEST(QuorMessage, PlaceholdersAreFilledOnceFromTheOriginalText)
{
    struct Case
    {
        const char* text;
        StringHash values;
        const char* expected;
    };
    // A placeholder is $, a key and a space, and the space stays; at the end of the text or before
    // a full stop nothing is replaced. The longest matching key wins: with "a" and "a b" known,
    // "$a b c" becomes "2 c". Inserted values are not scanned again: where a is "$b ", the
    // inserted $b stays and only the one in the original text turns into B. The empty key follows
    // the same rule, so a $ before a space is replaced but a final one is not.
    const Case cases[] = {
        {"Open $filename now", hashOf({{"filename", "a.db"}}), "Open a.db now"},
        {"Open $filename", hashOf({{"filename", "a.db"}}), "Open $filename"},
        {"Open $filename.", hashOf({{"filename", "a.db"}}), "Open $filename."},
        {"$f and $f twice", hashOf({{"f", "x"}}), "x and x twice"},
        {"no key $other here", hashOf({{"f", "x"}}), "no key $other here"},
        {"$file of $filename x", hashOf({{"file", "F"}, {"filename", "N"}}), "F of N x"},
        {"$a b c", hashOf({{"a", "1"}, {"a b", "2"}}), "2 c"},
        {"$a then $b end", hashOf({{"a", "$b "}, {"b", "B"}}), "$b  then B end"},
        {"$b then $a end", hashOf({{"a", "$b "}, {"b", "B"}}), "B then $b  end"},
        {"100% $v done", hashOf({{"v", "%s"}}), "100% %s done"},
        {"$$v x", hashOf({{"v", "1"}}), "$1 x"},
        {"$", hashOf({{"", "E"}}), "$"},
        {"a $ b", hashOf({{"", "E"}}), "a E b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuorMessage::fillPlaceholders(c.text, c.values), c.expected) << c.text;

    QuorMessage m(MSG_INFO, "n", "plain $v here", "html $v here");
    // A null table is refused and leaves the text alone. Each of the two calls fills only its own
    // field, so a message needs both.
    EXPECT_FALSE(m.parseHtmlTemplates(nullptr));
    EXPECT_EQ(m.m_html, "html $v here");
    StringHash v = hashOf({{"v", "V"}});
    EXPECT_TRUE(m.parseHtmlTemplates(&v));
    EXPECT_EQ(m.m_html, "html V here");
    EXPECT_EQ(m.m_message, "plain $v here");
    EXPECT_TRUE(m.parseMessageTemplates(v));
    EXPECT_EQ(m.m_message, "plain V here");

    // A value is plain text: markup's characters in it are text in the html, as they are in the message.
    QuorMessage named(MSG_INFO, "n", "file $v here", "<b>file</b> $v here");
    StringHash file = hashOf({{"v", "R&D <new> 'a'.db"}});
    // Copied before filling, because filling replaces $v in the text and a second fill would find
    // nothing to replace.
    QuorMessage asHtml = named;
    // The value is escaped on its way into the html: the ampersand and angle brackets become
    // entities, while apostrophes stay. The message takes the same value unescaped.
    named.parseHtmlTemplatesWithTexts(&file);
    named.parseMessageTemplates(file);
    EXPECT_EQ(named.m_html, "<b>file</b> R&amp;D &lt;new&gt; 'a'.db here");
    EXPECT_EQ(named.m_message, "file R&D <new> 'a'.db here");
    // A caller's own markup (a link it wrote) is filled in as markup.
    StringHash link = hashOf({{"v", "<a href=\"x\">R&amp;D</a>"}});
    // parseHtmlTemplates inserts the value as it is; escaping here would show the link's tags as
    // text and escape its entity twice.
    asHtml.parseHtmlTemplates(&link);
    EXPECT_EQ(asHtml.m_html, "<b>file</b> <a href=\"x\">R&amp;D</a> here");
}

TEST(QuorMessage, TypeFromString)
{
    // Matching is exact: a capital letter or a trailing space gives MSG_UNKNOWN.
    const std::pair<const char*, QuorMessageType> cases[] = {
        {"warning", MSG_WARNING}, {"error", MSG_ERROR}, {"info", MSG_INFO},
        {"Error", MSG_UNKNOWN},   {"", MSG_UNKNOWN},    {"error ", MSG_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuorMessage::getTypeFromString(c.first), c.second) << c.first;
}

TEST(QuorMessage, LookupsGiveFilledCopiesOrBuiltInErrors)
{
    CatalogueFolder folder(TempDir::read(DataDir + "good.xml"));
    QuorContextHelper::Scope registry;

    // Asked before initObject has created the catalogue, the lookup returns a built-in error
    // message instead of failing.
    QuorMessage none = QuorMessageHashHelper::GetQuorMsg("plain", nullptr);
    EXPECT_EQ(none.m_type, MSG_ERROR);
    EXPECT_EQ(none.m_name, "n/a");
    EXPECT_EQ(none.m_message, "Msg handler not found!");
    EXPECT_EQ(none.m_html, "<b>Message handler error!</b>");

    auto* catalogue =
        dynamic_cast<QuorMessageHashClass*>(QuorContextHelper::initObject("QuorMessageHashClass"));
    ASSERT_NE(catalogue, nullptr);
    // Parsing fills the registered object itself, the one GetQuorMsg looks in; a separate local
    // catalogue would not be seen.
    ASSERT_TRUE(QuorMessageHashHelper::Parse(*catalogue));

    StringHash values = hashOf({{"filename", "a.db"}});
    QuorMessage filled = QuorMessageHashHelper::GetQuorMsg("plain", &values);
    EXPECT_EQ(filled.m_type, MSG_WARNING);
    EXPECT_EQ(filled.m_html, "<b>Escaped</b> a.db html");
    EXPECT_EQ(filled.m_message, "Plain a.db text") << "the plain text is filled as well";
    // The lookup fills a copy. The stored entry must keep its placeholders, or the next caller
    // would get this caller's a.db.
    EXPECT_EQ((*catalogue)["plain"]->m_html, "<b>Escaped</b> $filename html");

    StringHash empty;
    EXPECT_EQ(QuorMessageHashHelper::GetQuorMsg("plain", &empty).m_html, "<b>Escaped</b> $filename html");
    EXPECT_EQ(QuorMessageHashHelper::GetQuorMsg("plain", nullptr).m_html, "<b>Escaped</b> $filename html");

    // Names are case-sensitive, so "Plain" misses "plain". The handler exists this time, hence the
    // different message text, and the name asked for goes into the log.
    QuorMessage unknown = QuorMessageHashHelper::GetQuorMsg("Plain", &values);
    EXPECT_EQ(unknown.m_type, MSG_ERROR);
    EXPECT_EQ(unknown.m_name, "n/a");
    EXPECT_EQ(unknown.m_message, "Msg name not found!");
    EXPECT_EQ(unknown.m_html, "<b>Message handler error!</b><br>Msg name not found!");
    EXPECT_NE(folder.log().find("QuorMessageHashHelper::GetQuorMsg error, not found: name=Plain"),
              std::string::npos);
}

TEST(QuorMessage, ABrokenCatalogueLeavesTheBuiltInMessagesServing)
{
    CatalogueFolder folder(TempDir::read(DataDir + "truncated.xml"));
    QuorContextHelper::Scope registry;
    auto* catalogue =
        dynamic_cast<QuorMessageHashClass*>(QuorContextHelper::initObject("QuorMessageHashClass"));
    ASSERT_NE(catalogue, nullptr);
    EXPECT_FALSE(QuorMessageHashHelper::Parse(*catalogue));
    // The failed Parse leaves the registered catalogue without entries, so the answer is that for
    // an unknown name, not that for an absent handler.
    QuorMessage m = QuorMessageHashHelper::GetQuorMsg("ecu_not_found_1", nullptr);
    EXPECT_EQ(m.m_message, "Msg name not found!");
    EXPECT_EQ(m.m_type, MSG_ERROR);
}

TEST(QuorMessage, DeliveredCatalogueHoldsEveryAskedMessageWithItsPlaceholders)
{
    CatalogueFolder folder(TempDir::read(ShippedCatalogue));
    QuorMessageHashClass catalogue;
    ASSERT_TRUE(QuorMessageHashHelper::Parse(catalogue));

    // Each key is listed with the placeholders its texts may use; one that is not listed stays
    // unfilled and fails the search for $ below.
    const std::pair<const char*, std::vector<const char*>> asked[] = {
        {"config_not_found_str", {}},
        {"header_not_found", {"firmware_version"}},
        {"header_not_found_str", {"firmware_version"}},
        {"online_save_config_str", {"firmware_version"}},
        {"offline_save_config_str", {"firmware_version"}},
        {"ecu_not_found_1", {}},
        {"ecu_not_locked", {}},
        {"bluw_welcome_page", {}},
        {"fuw_welcome_page", {}},
        {"boot_mode_detected", {}},
        {"tf_mode_detected", {}},
        {"zelta_sflood_steps", {}},
        {"theme_file_error", {}},
        {"db_file_bad_ext", {"filename", "type"}},
        {"db_file_not_exists", {"filename"}},
        {"db_table_error_1", {"file", "table"}},
        {"symbol_not_found_1", {"symbol"}},
        {"gdesc_not_found_1", {}},
        {"gdesc_not_found_2", {"descname", "gauge_id"}},
        {"QuorGaugeDescDialogNote", {}},
    };
    for (const auto& [key, placeholders] : asked)
    {
        auto it = catalogue.find(key);
        ASSERT_NE(it, catalogue.end()) << key;
        QuorMessage m = *it->second;
        EXPECT_FALSE(m.m_html.empty()) << key;
        EXPECT_FALSE(m.m_message.empty()) << key;
        EXPECT_NE(m.m_type, MSG_UNKNOWN) << key;
        StringHash values;
        for (const char* p : placeholders)
            values[p] = "VALUE";
        m.parseHtmlTemplates(&values);
        m.parseMessageTemplates(values);
        // A $ that remains is a placeholder that is not listed or has no space after it, as in
        // "$filename.", which filling passes over. It also means that these texts cannot contain a
        // literal dollar sign.
        EXPECT_EQ(m.m_html.Find('$'), wxNOT_FOUND) << key << ": " << m.m_html;
        EXPECT_EQ(m.m_message.Find('$'), wxNOT_FOUND) << key << ": " << m.m_message;
        if (!placeholders.empty())
        {
            EXPECT_TRUE(m.m_html.Contains("VALUE ")) << key;
        }
    }
}

TEST(QuorMessage, CatalogueHtmlIsShownAsPlainText)
{
    // Line breaks in the result come from the tags: br, list items, headings and paragraphs
    // separate lines, while line ends and indentation between tags vanish. Neighbouring breaks
    // merge, so the end of one paragraph and the start of the next give a single break, and none
    // is left at the end. Escaped angle brackets become characters and must not be dropped as a
    // tag. References that give no character, such as &#0;, are kept as written.
    const struct
    {
        const char* html;
        const char* plain;
    } cases[] = {
        {"<b>Boot mode detected.</b><br>The ECU answers.", "Boot mode detected.\nThe ECU answers."},
        {"plain", "plain"},
        // A numbered list keeps its steps apart, however the catalogue's source is laid out.
        {"<b>Reviving the display</b><ol><li>Power the display off.</li><li>Hold its button down.</li>\n    "
         "<li>Power it on while holding the button.</li><li>Release the button and start the "
         "upload.</li></ol>",
         "Reviving the display\n1. Power the display off.\n2. Hold its button down.\n3. Power it on while "
         "holding the button.\n4. Release the button and start the upload."},
        {"Check:<ul>\n  <li>the cable</li>\n  <li>the power</li>\n</ul>Then retry.",
         "Check:\n- the cable\n- the power\nThen retry."},
        {"<p>One.</p><p>Two.</p>", "One.\nTwo."},
        // A heading is a line of its own, not glued to the text after it.
        {"<h3>Bootloader upgrade</h3>This wizard upgrades the bootloader.<br>\n    Keep the ECU powered.",
         "Bootloader upgrade\nThis wizard upgrades the bootloader.\nKeep the ECU powered."},
        // The box is text: the markup's entities are read, not shown.
        {"The ECU&#39;s port &amp; its &lt;cable&gt; &quot;A&quot;", "The ECU's port & its <cable> \"A\""},
        {"R&D; a & b &unknown; &#0; &#xZZ;", "R&D; a & b &unknown; &#0; &#xZZ;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainCatalogueText(c.html), c.plain) << c.html;
}
