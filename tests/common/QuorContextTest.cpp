// The service registry: lookups, replacement of duplicates, dynamic creation by class name, and the
// process-wide registry behind QuorContextHelper.
#include "common/QuorContext.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
int liveServices = 0;
} // namespace

class RegistryTestService : public wxObject
{
public:
    RegistryTestService() { ++liveServices; }
    ~RegistryTestService() override { --liveServices; }
    wxDECLARE_DYNAMIC_CLASS(RegistryTestService);
};
wxIMPLEMENT_DYNAMIC_CLASS(RegistryTestService, wxObject);

class RegistryTestDerivedService : public RegistryTestService
{
    wxDECLARE_DYNAMIC_CLASS(RegistryTestDerivedService);
};
wxIMPLEMENT_DYNAMIC_CLASS(RegistryTestDerivedService, RegistryTestService);

TEST(QuorContext, FindsByExactNameAndNullWhenAbsent)
{
    QuorContext context;
    RegistryTestService upper, lower;
    EXPECT_EQ(context.getObject("LogHistoryBase"), nullptr);

    context.setObject("LogHistoryBase", &upper);
    context.setObject("loghistorybase", &lower);
    EXPECT_EQ(context.getObject("LogHistoryBase"), &upper);
    EXPECT_EQ(context.getObject("loghistorybase"), &lower);
    EXPECT_EQ(context.getObject("LogHistory"), nullptr);
    EXPECT_EQ(context.getObjectAs<RegistryTestService>("LogHistoryBase"), &upper);
    EXPECT_EQ(context.getObjectAs<RegistryTestDerivedService>("LogHistoryBase"), nullptr);

    context.setObject("nothing", nullptr);
    EXPECT_TRUE(context.hasObject("nothing"));
    EXPECT_EQ(context.getObject("nothing"), nullptr);
}

TEST(QuorContext, DuplicateIsLoggedAndReplacedWithoutDeleting)
{
    auto first = std::make_unique<RegistryTestService>();
    RegistryTestService second;
    QuorContext context;
    LogCapture log;

    context.setObject("RTDataMgrBase", first.get());
    EXPECT_TRUE(log.lines().empty());
    context.setObject("RTDataMgrBase", &second);
    EXPECT_EQ(context.getObject("RTDataMgrBase"), &second);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"QuorContext::setObject() - object is already exist RTDataMgrBase"});
    EXPECT_EQ(liveServices, 2);
}

TEST(QuorContext, RegistersUnderTheMostDerivedClassName)
{
    QuorContext context;
    RegistryTestDerivedService derived;
    context.setObject(&derived);
    EXPECT_EQ(context.getObject("RegistryTestDerivedService"), &derived);
    EXPECT_EQ(context.getObject("RegistryTestService"), nullptr);

    LogCapture log;
    context.setObject(nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(QuorContext, InitObjectCreatesByClassName)
{
    QuorContext context;
    LogCapture log;
    const int before = liveServices;

    wxObject* created = context.initObject("RegistryTestDerivedService");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsKindOf(wxCLASSINFO(RegistryTestDerivedService)));
    EXPECT_EQ(context.getObject("RegistryTestDerivedService"), created);
    EXPECT_EQ(liveServices, before + 1);

    EXPECT_EQ(context.initObject("NoSuchServiceClass"), nullptr);
    EXPECT_FALSE(context.hasObject("NoSuchServiceClass"));

    wxObject* again = context.initObject("RegistryTestDerivedService");
    EXPECT_EQ(context.getObject("RegistryTestDerivedService"), again);
    EXPECT_EQ(liveServices, before + 2);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "QuorContext::initObject: cannot init class: NoSuchServiceClass",
                  "QuorContext::initObject() - object is already exist RegistryTestDerivedService",
              }));
    delete created;
    delete again;
}

TEST(QuorContext, RemovingAndDestroyingLeaveObjectsAlive)
{
    const int before = liveServices;
    auto service = std::make_unique<RegistryTestService>();
    {
        QuorContext context;
        context.setObject("a", service.get());
        context.setObject("b", service.get());
        EXPECT_TRUE(context.removeObject("a"));
        EXPECT_FALSE(context.removeObject("a"));
        EXPECT_EQ(context.getObject("a"), nullptr);
        EXPECT_EQ(context.getObject("b"), service.get());
    }
    EXPECT_EQ(liveServices, before + 1);
}

TEST(QuorContextHelper, ScopeSwapsTheProcessWideRegistryAndRestoresIt)
{
    RegistryTestService outerService, innerService;
    QuorContextHelper::Init();
    QuorContext* processWide = QuorContextHelper::getContext();
    ASSERT_NE(processWide, nullptr);
    QuorContextHelper::setObject("QuorDeskController", &outerService);
    {
        QuorContextHelper::Scope scope;
        EXPECT_EQ(QuorContextHelper::getContext(), &scope.context());
        EXPECT_EQ(QuorContextHelper::getObject("QuorDeskController"), nullptr);
        QuorContextHelper::setObject("QuorDeskController", &innerService);
        EXPECT_EQ(scope.context().getObject("QuorDeskController"), &innerService);
        wxObject* created = QuorContextHelper::initObject("RegistryTestService");
        EXPECT_NE(created, nullptr);
        EXPECT_EQ(scope.context().getObject("RegistryTestService"), created);
        delete created;
    }
    EXPECT_EQ(QuorContextHelper::getContext(), processWide);
    EXPECT_EQ(QuorContextHelper::getObject("QuorDeskController"), &outerService);
    EXPECT_EQ(QuorContextHelper::getObjectAs<RegistryTestService>("QuorDeskController"), &outerService);
    EXPECT_TRUE(QuorContextHelper::removeObject("QuorDeskController"));
    EXPECT_EQ(QuorContextHelper::getObject("QuorDeskController"), nullptr);
}

// Before Init there is no registry: nothing crashes, lookups find nothing, registrations are reported.
TEST(QuorContextHelper, WithoutRegistryNothingCrashes)
{
    QuorContext* previous = QuorContextHelper::setContext(nullptr);
    RegistryTestService service;
    {
        LogCapture log;
        EXPECT_EQ(QuorContextHelper::getObject("QuorDeskController"), nullptr);
        EXPECT_FALSE(QuorContextHelper::removeObject("QuorDeskController"));
        QuorContextHelper::setObject("QuorDeskController", &service);
        QuorContextHelper::setObject(&service);
        EXPECT_EQ(QuorContextHelper::initObject("RegistryTestService"), nullptr);
        EXPECT_EQ(log.lines().size(), 3u);
    }
    {
        QuorContextHelper::Scope scope;
        QuorContextHelper::setObject(&service);
        EXPECT_EQ(QuorContextHelper::getObject("RegistryTestService"), &service);
    }
    EXPECT_EQ(QuorContextHelper::getContext(), nullptr);
    QuorContextHelper::setContext(previous);
}
