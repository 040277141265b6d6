// The packed firing-order byte, the three label layouts, the order choice that keeps an invalid byte, and
// the window-less viewer that feeds the program-wide firing-order state from a real data manager.
#include "dialogs/outputs/RealCylinderOrder.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/CylinderOrders.h"
#include "data/STDataIO.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "tests/data/ModelFixtures.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

using namespace RealCylinderOrder;

// Pins how one byte carries a firing order and its rotation: the high four bits hold the list
// position less one, the low four the rotation, 255 means no order, and 240 to 254 are invalid.
// The later tests build on that coding. The label functions take a position and a rotation, the
// choice loads a byte and gives one back, and the viewer reads the byte from a configuration page
// and publishes the result in the state behind CylinderOrders.
TEST(RealCylinderOrder, DecodeAndEncode)
{
    struct Case
    {
        int byte;
        int position, rotation;
        bool invalid;
    };
    const Case cases[] = {
        {255, 0, 0, false}, {0x00, 1, 0, false}, {0x21, 3, 1, false}, {0xEF, 15, 15, false},
        {240, 0, 0, true},  {0xF3, 0, 3, true},  {254, 0, 14, true},
    };
    for (const Case& c : cases)
    {
        const Decoded d = decode(static_cast<unsigned char>(c.byte));
        EXPECT_EQ(d.position, c.position) << c.byte;
        EXPECT_EQ(d.rotation, c.rotation) << c.byte;
        EXPECT_EQ(d.invalid, c.invalid) << c.byte;
        if (!c.invalid)
        {
            EXPECT_EQ(encode(d.position, d.rotation), c.byte) << c.byte;
        }
    }
    EXPECT_EQ(encode(0, 5), 255);
    // The second argument is the highest rotation, and both directions wrap within 0 to 3: left
    // from 0 gives 3, right from 3 gives 0.
    EXPECT_EQ(rotateLeft(0, 3), 3);
    EXPECT_EQ(rotateRight(3, 3), 0);
    EXPECT_EQ(rotateRight(1, 3), 2);
}

TEST(RealCylinderOrder, LabelsOfTheThreeLayouts)
{
    using V = std::vector<wxString>;
    // Rotation 1 turns 1-3-4-2 into 3-4-2-1. The injector layout holds that from slot 0 on, the
    // matrix layout holds it reversed, and the ignition layout spreads it over slots 0, 5, 6 and
    // 7.
    EXPECT_EQ(ignitionLabels(1, "1-3-4-2", 1, 3), (V{"3", "x", "x", "x", "x", "4", "2", "1"}));
    EXPECT_EQ(matrixLabels(1, "1-3-4-2", 1, 3), (V{"1", "2", "4", "3", "x", "x", "x", "x"}));
    EXPECT_EQ(injectorLabels(1, "1-3-4-2", 1), (V{"3", "4", "2", "1", "x", "x", "x", "x"}));
    const V none(8, "x");
    EXPECT_EQ(ignitionLabels(0, "1-3-4-2", 1, 3), none);
    EXPECT_EQ(matrixLabels(0, "", 0, 3), none);
    EXPECT_EQ(injectorLabels(0, "1-3-4-2", 0), none);
    // No tokens: the labels that would take one keep their text (empty entries).
    EXPECT_EQ(ignitionLabels(1, "", 0, 1), (V{"", "x", "x", "x", "x", "x", "x", ""}));
    EXPECT_EQ(injectorLabels(1, "", 0), none);
}

TEST(RealCylinderOrder, ChoiceKeepsAnInvalidByteUntilTheUserChooses)
{
    CylinderOrders::Scope orders;
    Choice choice;
    choice.load(0x21, 3);
    EXPECT_EQ(choice.entries()[choice.selection()], "1-3-2-4");
    EXPECT_EQ(choice.rotation(), 1);
    EXPECT_EQ(choice.byteToStore(), 0x21);
    // Two turns left take the rotation from 1 to 0 and then round to 3, so 0x21 becomes 0x23 with
    // its position untouched.
    choice.turnLeft();
    choice.turnLeft();
    EXPECT_EQ(choice.byteToStore(), 0x23);
    choice.choose(0);
    EXPECT_EQ(choice.byteToStore(), 255);

    for (int byte = 240; byte <= 254; ++byte)
    {
        choice.load(static_cast<unsigned char>(byte), 3);
        ASSERT_TRUE(choice.isInvalid());
        const wxArrayString entries = choice.entries();
        EXPECT_EQ(entries[choice.selection()], "INVALID");
        EXPECT_EQ(entries.size(), CylinderOrders::get(4).size() + 1);
        // Neither turning nor picking the last entry, INVALID itself, counts as choosing an order,
        // so the loaded byte has to come back unchanged.
        choice.turnRight();
        choice.choose(static_cast<int>(entries.size()) - 1);
        EXPECT_EQ(choice.byteToStore(), byte) << "kept while the user has chosen no order";
        choice.choose(2);
        EXPECT_FALSE(choice.isInvalid());
        EXPECT_EQ(decode(choice.byteToStore()).position, 2);
    }

    // A highest channel of 1 means two cylinders, and a valid byte adds no INVALID entry to their
    // list.
    choice.load(0x00, 1);
    EXPECT_EQ(choice.entries(), wxArrayString(1, &CylinderOrders::get(2)[0]));
}

TEST(RealCylinderOrder, ViewerFeedsTheFiringOrderState)
{
    CylinderOrders::Scope orders;
    VEZADescriptor layout;
    layout.addPage(1, "r", "w", "VEZA_GET_CONFIG_1", 0);
    Symbols symbols;
    symbols.scalar("ignchmax", 1, 0);
    symbols.scalar("alternateCyl", 1, 1);
    symbols.scalar("real_cylinder_order", 1, 2);
    STDataModelSerial edited(symbols.table, &layout);
    STDataModelSerial device(symbols.table, &layout);
    RecordingSink sink;
    STDataIOSIPR io(&sink, nullptr);
    STDataMgrFacade mgr;
    mgr.setModel(&edited);
    mgr.setDeviceModel(&device);
    mgr.setInput(&io);

    struct Case
    {
        int byte;
        bool selected;
    };
    for (const Case& c : {Case{0x21, true}, Case{255, false}, Case{0xF2, false}})
    {
        // The page is filled through the raw buffer at the offsets given to the three symbols
        // above; the 3 in the first two bytes stands for four cylinders.
        unsigned char* page = edited.getRawBuffer(1);
        page[0] = 3;
        page[1] = 3;
        page[2] = static_cast<unsigned char>(c.byte);
        {
            // The viewer lives in an inner block because its destructor must take it off the
            // manager; the count of 0 afterwards proves that no pointer to it stays behind.
            RealCylinderOrderViewer viewer(&symbols.table);
            mgr.RegisterViewer(&viewer);
            viewer.update();
            EXPECT_EQ(CylinderOrders::getCylinderCount(), 4) << c.byte;
            EXPECT_EQ(CylinderOrders::isCylinderOrderSelected(), c.selected) << c.byte;
        }
        EXPECT_EQ(mgr.getRegisteredCount(), 0);
    }

    // A missing symbol stops the viewer before it touches the state.
    CylinderOrders::Scope fresh;
    Symbols partial;
    partial.scalar("ignchmax", 1, 0);
    RealCylinderOrderViewer viewer(&partial.table);
    mgr.RegisterViewer(&viewer);
    viewer.update();
    // The loop above published 4, so -1 shows both that the new scope starts unset and that the
    // viewer left it so.
    EXPECT_EQ(CylinderOrders::getCylinderCount(), -1);
}
