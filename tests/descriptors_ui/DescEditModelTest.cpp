// The edit model of a log graph descriptor profile over a store filled in memory: every structural change
// as one row of a table, written as the lanes and entries it leaves (id@ordernum), with the ids it records
// for the save.
#include "descriptors/ui/MVG_DescManager.h"

#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/MultiValueGraphException.h"
#include "tests/widgets/RealtimeTestSupport.h"

#include <gtest/gtest.h>

#include <wx/tokenzr.h>

#include <functional>

namespace {

// "100@1[101@1,102@2:flag]|200@2" - lanes by '|', each "id@ordernum" with its entries in brackets, an
// entry's ":type" after it.
std::unique_ptr<MultiGraphDesc> Parse(const wxString& layout)
{
    auto desc = std::make_unique<MultiGraphDesc>();
    desc->m_id = 1;
    wxStringTokenizer lanes(layout, "|");
    while (lanes.HasMoreTokens())
    {
        const wxString lane = lanes.GetNextToken();
        MultiGraphDescNode node;
        const wxString head = lane.BeforeFirst('[');
        long id = 0, order = 0;
        head.BeforeFirst('@').ToLong(&id);
        head.AfterFirst('@').ToLong(&order);
        node.m_props["id"] = id;
        node.m_props["ordernum"] = order;
        node.m_props["profile_id"] = 1L;
        node.m_props["flagdisplayratio"] = 0.5;
        wxStringTokenizer entries(lane.AfterFirst('[').BeforeLast(']'), ",");
        while (entries.HasMoreTokens())
        {
            const wxString text = entries.GetNextToken();
            wxVariantHash entry;
            long entryId = 0, entryOrder = 0;
            text.BeforeFirst('@').ToLong(&entryId);
            text.AfterFirst('@').BeforeFirst(':').ToLong(&entryOrder);
            entry["id"] = entryId;
            entry["node_id"] = id;
            entry["ordernum"] = entryOrder;
            entry["name"] = wxString::Format("s%ld", entryId);
            if (text.Contains(":"))
                entry["type"] = text.AfterFirst(':');
            node.m_symbols.push_back(entry);
        }
        desc->m_nodes.push_back(node);
    }
    return desc;
}

std::string Layout(const MultiGraphDesc& desc)
{
    std::string out;
    for (const MultiGraphDescNode& node : desc.m_nodes)
    {
        if (!out.empty())
            out += "|";
        out += std::to_string(MVG_LongOf(node.m_props, "id")) + "@" +
               std::to_string(MVG_LongOf(node.m_props, "ordernum"));
        if (node.m_symbols.empty())
            continue;
        out += "[";
        for (size_t i = 0; i < node.m_symbols.size(); ++i)
            out += (i ? "," : "") + std::to_string(MVG_LongOf(node.m_symbols[i], "id")) + "@" +
                   std::to_string(MVG_LongOf(node.m_symbols[i], "ordernum"));
        out += "]";
    }
    return out;
}

std::string Ids(const std::vector<int>& ids)
{
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

wxVariantHash Entry(MultiGraphDesc& desc, long id)
{
    for (MultiGraphDescNode& node : desc.m_nodes)
        for (wxVariantHash& entry : node.m_symbols)
            if (MVG_LongOf(entry, "id") == id)
                return entry;
    return wxVariantHash();
}

wxVariantHash Typed(const char* type)
{
    wxVariantHash symbol;
    symbol["name"] = "new";
    if (type)
        symbol["type"] = type;
    return symbol;
}

} // namespace

TEST(DescEditModel, StructuralChangesLeaveTheLanesInOrder)
{
    struct Case
    {
        const char* what;
        const char* before;
        // The operation's result: 1 true or a new item, 0 false or none, -1 the symbol limit thrown.
        std::function<bool(MVG_DescManager&)> op;
        int result;
        const char* after;
        const char* deletedNodes;
        const char* deletedSymbols;
    };
    auto entry = [](long id) {
        return [id](MVG_DescManager& m) -> wxVariantHash { return Entry(m.Desc(), id); };
    };
    const Case cases[] = {
        {"insert after the last lane appends", "100@1|200@2",
         [](auto& m) { return m.InsertNode(200, 4) != nullptr; }, 1, "100@1|200@2|-1@3", "", ""},
        {"insert before the first lane", "100@1|200@2",
         [](auto& m) { return m.InsertNode(100, 5) != nullptr; }, 1, "-1@1|100@2|200@3", "", ""},
        {"insert after a middle lane", "100@1|200@2|300@3",
         [](auto& m) { return m.InsertNode(200, 4) != nullptr; }, 1, "100@1|200@2|-1@3|300@4", "", ""},
        {"insert with another code", "100@1", [](auto& m) { return m.InsertNode(100, 3) != nullptr; }, 0,
         "100@1", "", ""},
        {"insert at an unknown lane", "100@1", [](auto& m) { return m.InsertNode(999, 4) != nullptr; }, 0,
         "100@1", "", ""},
        {"append to an empty profile", "", [](auto& m) { return m.AppendNode() != nullptr; }, 1, "-1@1", "",
         ""},
        {"first lane up wraps to the end", "100@1|200@2|300@3", [](auto& m) { return m.SlideNodeTo(100, 2); },
         1, "200@1|300@2|100@3", "", ""},
        {"last lane down wraps to the top", "100@1|200@2|300@3",
         [](auto& m) { return m.SlideNodeTo(300, 3); }, 1, "300@1|100@2|200@3", "", ""},
        {"middle lane down", "100@1|200@2|300@3", [](auto& m) { return m.SlideNodeTo(200, 3); }, 1,
         "100@1|300@2|200@3", "", ""},
        // The shipped profiles number from 0 and may have gaps: the places in the array decide.
        {"lanes numbered from 0", "100@0|200@1|300@2", [](auto& m) { return m.SlideNodeTo(100, 2); }, 1,
         "200@1|300@2|100@3", "", ""},
        {"lanes with a gap", "100@1|200@3|300@4", [](auto& m) { return m.SlideNodeTo(200, 2); }, 1,
         "200@1|100@2|300@3", "", ""},
        {"lane move with another code", "100@1|200@2", [](auto& m) { return m.SlideNodeTo(100, 0); }, 0,
         "100@1|200@2", "", ""},
        {"first entry left wraps to the end", "100@1[1@1,2@2,3@3]",
         [entry](auto& m) { return m.SlideSymbolTo(entry(1)(m), 0); }, 1, "100@1[2@1,3@2,1@3]", "", ""},
        {"last entry right wraps to the front", "100@1[1@1,2@2,3@3]",
         [entry](auto& m) { return m.SlideSymbolTo(entry(3)(m), 1); }, 1, "100@1[3@1,1@2,2@3]", "", ""},
        {"a lone entry stays", "100@1[1@1]", [entry](auto& m) { return m.SlideSymbolTo(entry(1)(m), 1); }, 1,
         "100@1[1@1]", "", ""},
        {"entries with a gap", "100@1[1@1,2@3]", [entry](auto& m) { return m.SlideSymbolTo(entry(2)(m), 0); },
         1, "100@1[2@1,1@2]", "", ""},
        {"entries stay in their lane", "100@1[1@1]|200@2[2@1]",
         [entry](auto& m) { return m.SlideSymbolTo(entry(2)(m), 0); }, 1, "100@1[1@1]|200@2[2@1]", "", ""},
        {"remove a saved lane", "100@1[1@1]|200@2", [](auto& m) { return m.RemoveNode(100); }, 1, "200@1",
         "100", ""},
        {"remove an unsaved lane", "100@1|-3@2", [](auto& m) { return m.RemoveNode(-3); }, 1, "100@1", "-3",
         ""},
        {"remove an unknown lane", "100@1", [](auto& m) { return m.RemoveNode(7); }, 0, "100@1", "", ""},
        {"remove an entry", "100@1[1@1,2@2,3@3]",
         [entry](auto& m) { return m.RemoveSymbolDesc(entry(2)(m)); }, 1, "100@1[1@1,3@2]", "", "2"},
        {"four non-flags refuse a fifth", "100@1[1@1,2@2:x,3@3,4@4]",
         [](auto& m) { return m.AddSymbol(100, Typed(nullptr)) != nullptr; }, -1, "100@1[1@1,2@2,3@3,4@4]",
         "", ""},
        {"four non-flags take a flag", "100@1[1@1,2@2,3@3,4@4]",
         [](auto& m) { return m.AddSymbol(100, Typed("flag")) != nullptr; }, 1, "100@1[1@1,2@2,3@3,4@4,-1@5]",
         "", ""},
        {"three non-flags and flags take one more", "100@1[1@1:flag,2@2,3@3:flag,4@4,5@5]",
         [](auto& m) { return m.AddSymbol(100, Typed("")) != nullptr; }, 1, "100@1[1@1,2@2,3@3,4@4,5@5,-1@6]",
         "", ""},
        {"a flag type is case-sensitive", "100@1[1@1:Flag,2@2,3@3,4@4]",
         [](auto& m) { return m.AddSymbol(100, Typed(nullptr)) != nullptr; }, -1, "100@1[1@1,2@2,3@3,4@4]",
         "", ""},
        {"add to an unknown lane", "100@1", [](auto& m) { return m.AddSymbol(5, Typed(nullptr)) != nullptr; },
         0, "100@1", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MultiGraphDescManager store;
        store.AddDesc(Parse(c.before));
        MVG_DescManager model(nullptr, 1, &store);
        int result = 0;
        try
        {
            result = c.op(model) ? 1 : 0;
        }
        catch (const MultiValueGraphException& e)
        {
            EXPECT_EQ(e.getCode(), MultiValueGraphException::MVGE_SYMBOL_LIMIT_REACHED);
            result = -1;
        }
        EXPECT_EQ(result, c.result);
        MultiGraphDesc& desc = *store.FindMultiGraphDesc(1);
        EXPECT_EQ(Layout(desc), c.after);
        EXPECT_EQ(Ids(desc.m_deletedNodeIds), c.deletedNodes);
        EXPECT_EQ(Ids(desc.m_deletedSymbolIds), c.deletedSymbols);
    }
}

TEST(DescEditModel, NewItemsTakeTheirLaneAndTheCallersBagStaysAsItWas)
{
    MultiGraphDescManager store;
    store.AddDesc(Parse("100@1|200@2"));
    MVG_DescManager model(nullptr, 1, &store);
    MultiGraphDescNode* inserted = model.InsertNode(100, 4);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(MVG_LongOf(inserted->m_props, "profile_id"), 1);
    EXPECT_DOUBLE_EQ(inserted->m_props["flagdisplayratio"].GetDouble(), 0.5);
    EXPECT_EQ(inserted->m_props.count("title"), 0u);
    MultiGraphDescNode* appended = model.AppendNode();
    EXPECT_DOUBLE_EQ(appended->m_props["flagdisplayratio"].GetDouble(), 0.0);

    wxVariantHash copied;
    copied["id"] = 55L;
    copied["node_id"] = 100L;
    copied["name"] = "rpm";
    copied["color"] = "#FF0000";
    wxVariantHash* pasted = model.AddSymbol(200, copied);
    ASSERT_NE(pasted, nullptr);
    EXPECT_LT(MVG_LongOf(*pasted, "id"), 0);
    EXPECT_EQ(MVG_LongOf(*pasted, "node_id"), 200);
    EXPECT_EQ((*pasted)["color"].GetString(), "#FF0000");
    EXPECT_EQ(MVG_LongOf(copied, "id"), 55);
    EXPECT_TRUE(model.CheckSymbolLimit(999) == false);
}

TEST(DescEditModel, TheProposedSymbolIsTheFirstByTitleNotShownYet)
{
    widgetstest::FakeDescStore descs;
    descs.index("rpm", "rpm", "Engine speed", "Engine");
    descs.index("map", "map", "Absolute pressure", "Engine");
    descs.index("tps", "tps", "Throttle", "Engine");
    MultiGraphDescManager store;
    store.AddDesc(Parse("100@1[1@1]"));
    MVG_DescManager model(&descs, 1, &store);
    MultiGraphDesc& desc = *store.FindMultiGraphDesc(1);
    desc.m_nodes[0].m_symbols[0]["name"] = "map";
    EXPECT_EQ(model.GetUnusedSymbolname(), "rpm");
    desc.m_nodes[0].m_symbols[0]["name"] = "rpm";
    EXPECT_EQ(model.GetUnusedSymbolname(), "map");
    model.AddSymbol(100, [] {
        wxVariantHash s;
        s["name"] = "map";
        return s;
    }());
    model.AddSymbol(100, [] {
        wxVariantHash s;
        s["name"] = "tps";
        return s;
    }());
    EXPECT_EQ(model.GetUnusedSymbolname(), "");
}
