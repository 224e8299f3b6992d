/*
 * Drives Factory::create through two kinds of registration: an in-process creator function, and a
 * shared library loaded by path. Each call goes through one host site and an Error slot. The tests
 * check the lifecycle calls the new control receives and which registration wins. They also check
 * that every failure comes back as error 429 with text naming what failed.
 */
#include "automation/factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/automation/test_host.h"

namespace automation {
namespace {

// It is a function-local static so that Probe, which cannot reach the fixture, can record its
// calls; the fixture constructor clears it for each test.
std::vector<std::string>& lifecycleLog() {
  static std::vector<std::string> log;
  return log;
}

// A control linked into the test, created through registerCreator.
class Probe : public Control {
 public:
  explicit Probe(Site& site) : Control(site) {}
  const TypeInfo& typeInfo() const override {
    static const TypeInfo info{"Probe", {}, {}};
    return info;
  }
  Error invoke(DispId, InvokeKind, Args&, Variant*) override {
    return Error::of(kErrMemberNotFound);
  }
  void initialize() override {
    Control::initialize();
    lifecycleLog().push_back("Initialize");
  }
  void initProperties() override { lifecycleLog().push_back("InitProperties"); }
  void readProperties(PropertyBag& bag) override {
    lifecycleLog().push_back("ReadProperties " + bag.read("Name", Variant("none")).text());
  }
  void terminate() override { lifecycleLog().push_back("Terminate"); }
};

// createProbe sets this to show which spelling of the ProgID the creator is handed.
std::string lastProgId;

Control* createProbe(const char* progId, Site* site) {
  lastProgId = progId;
  return new Probe(*site);
}
Control* refuse(const char*, Site*) {
  return nullptr;
}

class FactoryTest : public ::testing::Test {
 protected:
  FactoryTest() { lifecycleLog().clear(); }

  ControlPtr create(std::string_view progId, PropertyBag* stored = nullptr) {
    err = Error::of(1234);  // shows that create() always reports
    return Factory::create(progId, host.site, stored, &err);
  }
  void expectCannotCreate(const std::string& mentioned) {
    EXPECT_EQ(err.number, kErrCannotCreate);
    // rfind at position 0 is a prefix test: the description must start with the standard 429 text,
    // and elsewhere it must name the ProgID, library or symbol that failed.
    EXPECT_EQ(err.description.rfind("ActiveX component can't create object", 0), 0u)
        << err.description;
    EXPECT_NE(err.description.find(mentioned), std::string::npos) << err.description;
  }

  test::TestHost host;
  Error err;
};

TEST_F(FactoryTest, CreatorRunsTheLifecycle) {
  Factory::registerCreator("Test.Probe", &createProbe);
  {
    // The mixed case still matches "Test.Probe", and lastProgId shows the creator receives the
    // registered spelling, not the caller's.
    ControlPtr c = create("test.PROBE");
    ASSERT_TRUE(c);
    EXPECT_FALSE(err);
    EXPECT_EQ(c->typeInfo().className, "Probe");
    EXPECT_EQ(lastProgId, "Test.Probe");
    EXPECT_TRUE(c->userMode());
  }
  // Terminate comes from the ControlPtr leaving the inner scope; InitProperties runs because no
  // stored bag was passed.
  EXPECT_EQ(lifecycleLog(),
            (std::vector<std::string>{"Initialize", "InitProperties", "Terminate"}));

  lifecycleLog().clear();
  MemoryPropertyBag bag;
  bag.write("Name", Variant("stored"), Variant("none"));
  // With a stored bag, ReadProperties runs instead of InitProperties and sees the stored Name.
  EXPECT_TRUE(create("Test.Probe", &bag));
  EXPECT_EQ(lifecycleLog(),
            (std::vector<std::string>{"Initialize", "ReadProperties stored", "Terminate"}));
}

TEST_F(FactoryTest, CreatorTakesPrecedenceOverALibrary) {
  // No file exists at this library path, so a success shows the creator is used without trying the
  // library.
  Factory::registerLibrary("Test.Both", "libtavix_no_such_control.so");
  Factory::registerCreator("Test.Both", &createProbe);
  EXPECT_TRUE(create("Test.Both"));
  EXPECT_FALSE(err);
}

TEST_F(FactoryTest, FailuresAreError429) {
  Factory::registerCreator("Test.Refuses", &refuse);
  Factory::registerLibrary("Test.Missing", "libtavix_no_such_control.so");
  // A library that loads but exports no creator: the automation library itself.
  Factory::registerLibrary("Test.NoEntry", "libautomation.so");
  const std::pair<const char*, const char*> cases[] = {
      {"No.Such.ProgId", "No.Such.ProgId"},
      {"Test.Refuses", "Test.Refuses"},
      {"Test.Missing", "libtavix_no_such_control.so"},
      {"Test.NoEntry", "automationCreateControl"},
  };
  for (const auto& [progId, mentioned] : cases) {
    SCOPED_TRACE(progId);
    EXPECT_FALSE(create(progId));
    expectCannotCreate(mentioned);
  }
  // No failing case constructed a Probe, so nothing reached the lifecycle log.
  EXPECT_TRUE(lifecycleLog().empty());
}

TEST_F(FactoryTest, LoadsAControlLibrary) {
  Factory::registerLibrary("Fixture.Control", "libfixture_control.so");
  ControlPtr c = create("Fixture.Control");
  ASSERT_TRUE(c) << err.description;
  EXPECT_EQ(c->typeInfo().className, "FixtureControl");

  Args args{Variant("21")};
  Variant result;
  // The lower-case "twice" still finds Twice, and the text argument "21" is converted to the int32
  // parameter, giving 42.
  ASSERT_FALSE(c->invokeByName("twice", InvokeKind::Method, args, &result));
  EXPECT_EQ(result, Variant(int32_t{42}));
  ASSERT_FALSE(c->invokeByName("Lifecycle", InvokeKind::Method, args = {}, &result));
  EXPECT_EQ(result, Variant("Initialize;InitProperties;"));
  ASSERT_FALSE(c->invokeByName("Level", InvokeKind::PropertyGet, args = {}, &result));
  EXPECT_EQ(result, Variant(uint8_t{5}));

  // Persisted properties go out to the host's store and come back in a new instance.
  ASSERT_FALSE(c->invokeByName("Level", InvokeKind::PropertyPut, args = {Variant(9.0)}, nullptr));
  // The double 9.0 was converted to Level's byte type on put, so 9 is what the bag receives here.
  MemoryPropertyBag bag;
  c->writeProperties(bag);
  ControlPtr again = create("Fixture.Control", &bag);
  ASSERT_TRUE(again) << err.description;
  ASSERT_FALSE(again->invokeByName("Level", InvokeKind::PropertyGet, args = {}, &result));
  EXPECT_EQ(result, Variant(uint8_t{9}));
  ASSERT_FALSE(again->invokeByName("Lifecycle", InvokeKind::Method, args = {}, &result));
  // The second instance got ReadProperties instead of InitProperties because a bag was passed.
  EXPECT_EQ(result, Variant("Initialize;ReadProperties;"));
}

TEST_F(FactoryTest, LibraryRefusingAProgIdIs429) {
  Factory::registerLibrary("Fixture.Other", "libfixture_control.so");
  // The library loads and exports its entry point, but that entry point returns null for every
  // ProgID except Fixture.Control.
  EXPECT_FALSE(create("Fixture.Other"));
  expectCannotCreate("Fixture.Other");
}

}  // namespace
}  // namespace automation
