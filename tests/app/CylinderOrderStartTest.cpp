// The cylinder count and firing order from the program's own start-up: online on the simulated ECU, the
// configuration's "ignchmax", "alternateCyl" and "real_cylinder_order" decide what the knock tools and the
// cylinder gauges see, and an edit of the count follows at once.
#include "data/CylinderOrders.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "data/symbols/SymbolMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"

using namespace mainframetest;

namespace {

/// Page 0 of the six-cylinder ECU.
const char* const CylinderConstants = R"(ignchmax = scalar, U08, 0, "", 1, 0, 0, 15, 0
alternateCyl = scalar, U08, 1, "", 1, 0, 0, 15, 0
real_cylinder_order = scalar, U08, 2, "", 1, 0, 0, 255, 0
veTable = array, U08, 4, [4x4], "%", 1, 0, 0, 255, 0
)";

class CylinderOrderStart : public OnlineStart
{
protected:
    CylinderOrderStart() : OnlineStart("six_cylinders")
    {
        // Six ignition channels and six cylinders (each stored less one), a firing order chosen.
        std::vector<unsigned char> page(32, 40);
        page[0] = 5;
        page[1] = 5;
        page[2] = 0x21;
        servePageZero(page, CylinderConstants);
    }

    CylinderOrders::Scope orders;
};

} // namespace

TEST_F(CylinderOrderStart, TheConfigurationsCylinderCountReachesTheKnockToolsAndFollowsAnEdit)
{
    MainFrame* frame = startUntilOnline(holding(0, 0, 5));
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    EXPECT_TRUE(runEventLoopUntil([] { return CylinderOrders::getCylinderCount() == 6; }, 20000))
        << "cylinders: " << CylinderOrders::getCylinderCount();
    EXPECT_TRUE(CylinderOrders::isCylinderOrderSelected());

    // The tuner sets four cylinders: the count follows the edited configuration.
    STDataMgrFacade* st = controller->getSTDataMgr();
    const Symbol* count = MTConfigHelper::getMTConfigData()->getSymbolMgr().getSymbol("alternateCyl");
    ASSERT_TRUE(count);
    st->setModelData(*count, 0, 0, 3);
    st->updateRegisteredViewers();
    EXPECT_TRUE(runEventLoopUntil([] { return CylinderOrders::getCylinderCount() == 4; }, 20000))
        << "cylinders: " << CylinderOrders::getCylinderCount();
}
