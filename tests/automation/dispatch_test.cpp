#include "automation/dispatch.h"

#include <gtest/gtest.h>

#include <memory>

#include "automation/control.h"
#include "automation/typed_call.h"
#include "tests/automation/test_host.h"

namespace automation {
namespace {

ParamInfo param(std::string name, VarType type, bool byRef = false) {
  ParamInfo p;
  p.name = std::move(name);
  p.type = type;
  p.byRef = byRef;
  return p;
}

// A control with one member of each kind the binding has to carry.
class Gadget : public Control {
 public:
  enum : DispId {
    kCommPort = 0x68030000,
    kState = 0x68030001,
    kLimit = 0x68030002,
    kConfigure = 0x60030003,
    kReadBack = 0x60030004,
    kStep = 0x60030005,
    kConnect = 0x60030006,
    kFire = 0x60030007,
    kDescribe = 0x60030008,
    kOnDebug = 1,
  };

  explicit Gadget(Site& site) : Control(site) {}

  const TypeInfo& typeInfo() const override { return table().typeInfo(); }
  Error invoke(DispId id, InvokeKind kind, Args& args, Variant* result) override {
    return table().invoke(*this, id, kind, args, result);
  }

  uint8_t Configure(uint8_t level, bool enabled, std::string name, double gain) {
    level_ = level;
    enabled_ = enabled;
    name_ = name;
    gain_ = gain;
    return 0;
  }
  uint8_t ReadBack(uint8_t addr, uint8_t& data, std::string& text) {
    data = static_cast<uint8_t>(addr + 1);
    text += "!";
    return 0;
  }
  uint8_t Step(uint8_t term, bool useRamping, bool displayRamping) {
    stepArgs_ = {term, useRamping, displayRamping};
    return term == 0 ? 40 : 0;
  }
  uint8_t Connect() {
    if (!userMode()) raise(kErrSetNotPermitted);
    return 0;
  }
  // Raises OnDebug; the sink may rewrite the by-reference message.
  std::string Fire(uint8_t level) {
    Args args{Variant(level), Variant("ping")};
    raiseEvent(kOnDebug, args);
    return args[1].text();
  }
  std::string Describe(Variant any) { return std::string(typeName(any.type())) + ":" + any.text(); }

  int16_t commPort() const { return commPort_; }
  void setCommPort(int16_t port) { commPort_ = port; }
  uint8_t state() const { return 2; }
  double limit() const { return limit_; }
  Error setLimit(double v) {
    if (v < 0) return Error::of(kErrTypeMismatch);
    limit_ = v;
    return {};
  }

  void fireRaw(DispId id, Args& args) { raiseEvent(id, args); }

  uint8_t level_ = 0;
  bool enabled_ = false;
  std::string name_;
  double gain_ = 0;
  std::tuple<uint8_t, bool, bool> stepArgs_{};

 private:
  static const DispatchTable<Gadget>& table() {
    static const DispatchTable<Gadget> t =
        DispatchTable<Gadget>("Gadget")
            .property(kCommPort, "CommPort", &Gadget::commPort, &Gadget::setCommPort)
            .property(kState, "State", &Gadget::state, nullptr)
            .property(kLimit, "Limit", &Gadget::limit, &Gadget::setLimit)
            .method(kConfigure, "Configure", &Gadget::Configure,
                    {"Level", "bEnabled", "SName", "fdGain"})
            .method(kReadBack, "ReadBack", &Gadget::ReadBack, {"Addr", "Data", "SText"})
            .method(kStep, "Step", &Gadget::Step, {"Term", "bUseRamping", "bDisplayRamping"})
            .defaults({Variant::boolean(true), Variant::boolean(true)})
            .method(kConnect, "Connect", &Gadget::Connect)
            .method(kFire, "Fire", &Gadget::Fire, {"Level"})
            .method(kDescribe, "Describe", &Gadget::Describe, {"Value"})
            .event(kOnDebug, "OnDebug",
                   {param("Level", VarType::Byte), param("SMsg", VarType::Str, true)});
    return t;
  }

  int16_t commPort_ = 1;
  double limit_ = 1;
};

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() { gadget->initialize(); }

  test::TestHost host;
  std::unique_ptr<Gadget> gadget = std::make_unique<Gadget>(host.site);
};

TEST_F(DispatchTest, TypeInfoDescribesTheTable) {
  const TypeInfo& ti = gadget->typeInfo();
  EXPECT_EQ(ti.className, "Gadget");
  const MemberInfo* m = ti.member(Gadget::kReadBack);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name, "ReadBack");
  EXPECT_EQ(m->type, VarType::Byte);
  ASSERT_EQ(m->params.size(), 3u);
  EXPECT_FALSE(m->params[0].byRef);
  EXPECT_TRUE(m->params[1].byRef);
  EXPECT_EQ(m->params[2].type, VarType::Str);
  EXPECT_EQ(ti.member("readback"), m);
  EXPECT_EQ(ti.member("READBACK"), m);
  EXPECT_EQ(ti.member("ReadBac"), nullptr);
  EXPECT_EQ(ti.member(0x1234), nullptr);
  const MemberInfo* state = ti.member("State");
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->canGet);
  EXPECT_FALSE(state->canPut);
  ASSERT_NE(ti.event(Gadget::kOnDebug), nullptr);
  EXPECT_EQ(ti.event(Gadget::kOnDebug)->name, "OnDebug");
}

TEST_F(DispatchTest, ArgumentsAreConvertedToTheDeclaredTypes) {
  Args args{Variant(int32_t{7}), Variant("true"), Variant(int16_t{12}), Variant("2.5")};
  Variant result;
  ASSERT_FALSE(gadget->call(Gadget::kConfigure, args, &result));
  EXPECT_EQ(result, Variant(uint8_t{0}));
  EXPECT_EQ(gadget->level_, 7);
  EXPECT_TRUE(gadget->enabled_);
  EXPECT_EQ(gadget->name_, "12");
  EXPECT_EQ(gadget->gain_, 2.5);
  // By-value arguments keep what the caller passed.
  EXPECT_EQ(args[0], Variant(int32_t{7}));

  ASSERT_FALSE(gadget->call(Gadget::kDescribe, args = {Variant(int16_t{5})}, &result));
  EXPECT_EQ(result.text(), "Integer:5");
}

TEST_F(DispatchTest, ByReferenceArgumentsComeBackInTheirDeclaredType) {
  Args args{Variant(int32_t{4}), Variant(), Variant("ab")};
  ASSERT_FALSE(gadget->call(Gadget::kReadBack, args));
  EXPECT_EQ(args[1], Variant(uint8_t{5}));
  EXPECT_EQ(args[2], Variant("ab!"));
  EXPECT_EQ(args[0], Variant(int32_t{4}));
}

TEST_F(DispatchTest, OptionalParametersTakeTheirDefaults) {
  Args args{Variant(uint8_t{3})};
  ASSERT_FALSE(gadget->call(Gadget::kStep, args));
  EXPECT_EQ(gadget->stepArgs_, std::make_tuple(uint8_t{3}, true, true));

  // An Empty value in an optional slot means the argument was left out.
  args = {Variant(uint8_t{4}), Variant(), Variant::boolean(false)};
  ASSERT_FALSE(gadget->call(Gadget::kStep, args));
  EXPECT_EQ(gadget->stepArgs_, std::make_tuple(uint8_t{4}, true, false));

  // The member's result code is a value, not an automation error.
  Variant result;
  args = {Variant(uint8_t{0}), Variant::boolean(false)};
  EXPECT_FALSE(gadget->call(Gadget::kStep, args, &result));
  EXPECT_EQ(result, Variant(uint8_t{40}));
  EXPECT_EQ(gadget->stepArgs_, std::make_tuple(uint8_t{0}, false, true));
}

TEST_F(DispatchTest, CallFailuresAreAutomationErrors) {
  struct Case {
    const char* what;
    DispId id;
    InvokeKind kind;
    Args args;
    int error;
  };
  const Case cases[] = {
      {"unknown DISPID", 0x600300ff, InvokeKind::Method, {}, kErrMemberNotFound},
      {"too many arguments", Gadget::kConnect, InvokeKind::Method, {1.0}, kErrWrongArgumentCount},
      {"too many optional",
       Gadget::kStep,
       InvokeKind::Method,
       {1.0, 1.0, 1.0, 1.0},
       kErrWrongArgumentCount},
      {"missing argument", Gadget::kReadBack, InvokeKind::Method, {1.0}, kErrArgumentNotOptional},
      {"Empty for a required one", Gadget::kStep, InvokeKind::Method, {}, kErrArgumentNotOptional},
      {"text for a byte", Gadget::kStep, InvokeKind::Method, {"abc"}, kErrTypeMismatch},
      {"byte too large", Gadget::kStep, InvokeKind::Method, {300.0}, kErrOverflow},
      {"text for an optional Boolean",
       Gadget::kStep,
       InvokeKind::Method,
       {1.0, "x"},
       kErrTypeMismatch},
      {"put on a method", Gadget::kConnect, InvokeKind::PropertyPut, {1.0}, kErrWrongArgumentCount},
      {"get with an index",
       Gadget::kCommPort,
       InvokeKind::PropertyGet,
       {1.0},
       kErrWrongArgumentCount},
      {"put of a text", Gadget::kCommPort, InvokeKind::PropertyPut, {"COM3"}, kErrTypeMismatch},
      {"put too large", Gadget::kCommPort, InvokeKind::PropertyPut, {70000.0}, kErrOverflow},
      {"put without value", Gadget::kCommPort, InvokeKind::PropertyPut, {}, kErrWrongArgumentCount},
      {"refused by the setter", Gadget::kLimit, InvokeKind::PropertyPut, {-1.0}, kErrTypeMismatch},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    Variant result("untouched");
    Error e = gadget->invoke(c.id, c.kind, c.args, &result);
    EXPECT_EQ(e.number, c.error);
    EXPECT_EQ(e.description, Error::of(c.error).description);
  }
  // Nothing was changed by the refused calls.
  EXPECT_EQ(gadget->commPort(), 1);
  EXPECT_EQ(gadget->limit(), 1);
}

TEST_F(DispatchTest, InvokeByNameIgnoresCase) {
  Args args{Variant(uint8_t{9}), Variant(uint8_t{0}), Variant("")};
  ASSERT_FALSE(gadget->invokeByName("readBACK", InvokeKind::Method, args, nullptr));
  EXPECT_EQ(args[1], Variant(uint8_t{10}));

  Variant port;
  ASSERT_FALSE(gadget->invokeByName("commport", InvokeKind::PropertyGet, args = {}, &port));
  EXPECT_EQ(port, Variant(int16_t{1}));

  Error e = gadget->invokeByName("NoSuchMember", InvokeKind::Method, args = {}, nullptr);
  EXPECT_EQ(e.number, kErrMemberNotFound);
  EXPECT_EQ(e.description, "Object doesn't support this property or method");
}

TEST_F(DispatchTest, PropertiesReadAndWrite) {
  ASSERT_FALSE(gadget->put(Gadget::kCommPort, Variant("3")));
  Variant v;
  ASSERT_FALSE(gadget->get(Gadget::kCommPort, &v));
  EXPECT_EQ(v, Variant(int16_t{3}));

  ASSERT_FALSE(gadget->put(Gadget::kLimit, Variant(int16_t{5})));
  ASSERT_FALSE(gadget->get(Gadget::kLimit, &v));
  EXPECT_EQ(v, Variant(5.0));
}

TEST_F(DispatchTest, ReadOnlyPropertyRefusesWritesByMode) {
  Error e = gadget->put(Gadget::kState, Variant(uint8_t{0}));
  EXPECT_EQ(e.number, kErrSetNotSupportedAtRuntime);
  EXPECT_EQ(e.description, "Set not supported at run time");

  host.site.setUserMode(false);
  gadget->ambientChanged();
  e = gadget->put(Gadget::kState, Variant(uint8_t{0}));
  EXPECT_EQ(e.number, kErrSetNotPermitted);
  EXPECT_EQ(e.description, "Set not permitted");

  Variant v;
  ASSERT_FALSE(gadget->get(Gadget::kState, &v));
  EXPECT_EQ(v, Variant(uint8_t{2}));
}

TEST_F(DispatchTest, MemberRaisesAnAutomationError) {
  host.site.setUserMode(false);
  gadget->ambientChanged();
  Args args;
  EXPECT_EQ(gadget->call(Gadget::kConnect, args).number, kErrSetNotPermitted);

  // The raised error belongs to that one call.
  host.site.setUserMode(true);
  gadget->ambientChanged();
  Variant result;
  EXPECT_FALSE(gadget->call(Gadget::kConnect, args, &result));
  EXPECT_EQ(result, Variant(uint8_t{0}));
}

TEST_F(DispatchTest, EventsReachEverySinkInOrderAndByRefArgumentsComeBack) {
  std::vector<std::string> seen;
  gadget->subscribe([&](const EventInfo& ev, Args& args) {
    seen.push_back("first " + ev.name + " " + args[0].text() + " " + args[1].text());
    args[1] = Variant(args[1].text() + "+pong");
  });
  gadget->subscribe(
      [&](const EventInfo& ev, Args& args) { seen.push_back("second " + args[1].text()); });
  Args args{Variant(uint8_t{2})};
  Variant result;
  ASSERT_FALSE(gadget->call(Gadget::kFire, args, &result));
  EXPECT_EQ(result, Variant("ping+pong"));
  EXPECT_EQ(seen, (std::vector<std::string>{"first OnDebug 2 ping", "second ping+pong"}));

  // An event the control does not publish reaches nobody.
  seen.clear();
  Args none;
  gadget->fireRaw(99, none);
  EXPECT_TRUE(seen.empty());
}

TEST_F(DispatchTest, SinksMayChangeSubscriptionsDuringDelivery) {
  std::vector<std::string> seen;
  uint64_t second = 0;
  uint64_t late = 0;
  gadget->subscribe([&](const EventInfo&, Args&) {
    seen.push_back("first");
    gadget->unsubscribe(second);
    if (!late) late = gadget->subscribe([&](const EventInfo&, Args&) { seen.push_back("late"); });
  });
  second = gadget->subscribe([&](const EventInfo&, Args&) { seen.push_back("second"); });
  const uint64_t self = gadget->subscribe([&](const EventInfo&, Args&) {
    seen.push_back("once");
    gadget->unsubscribe(self);
  });

  Args args{Variant(uint8_t{1})};
  gadget->call(Gadget::kFire, args);
  // A removed sink hears nothing more; one added now hears the next event.
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "once"}));
  seen.clear();
  gadget->call(Gadget::kFire, args);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "late"}));
}

TEST_F(DispatchTest, SinkMayDestroyTheControl) {
  int calls = 0;
  gadget->subscribe([&](const EventInfo&, Args&) {
    ++calls;
    gadget.reset();
  });
  gadget->subscribe([&](const EventInfo&, Args&) { ++calls; });
  Args args{Variant(uint8_t{1}), Variant("x")};
  gadget->fireRaw(Gadget::kOnDebug, args);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(gadget);
}

TEST_F(DispatchTest, TypedCallsWriteBackOnlyWhatTheCallReturned) {
  uint8_t data = 0;
  std::string text = "a";
  Answer<uint8_t> a = callAs<uint8_t>(*gadget, Gadget::kReadBack, 41, data, text);
  EXPECT_FALSE(a.error);
  EXPECT_EQ(a.value, 0);
  EXPECT_EQ(data, 42);
  EXPECT_EQ(text, "a!");

  // A call that fails as a call leaves the caller's values alone.
  data = 7;
  a = callAs<uint8_t>(*gadget, Gadget::kReadBack, 41, data);
  EXPECT_EQ(a.error.number, kErrArgumentNotOptional);
  EXPECT_EQ(data, 7);
  EXPECT_EQ(callAs<uint8_t>(*gadget, 0x1234).error.number, kErrMemberNotFound);

  // An answer of another type is a type mismatch, not a silent zero.
  Answer<uint8_t> text2 = callAs<uint8_t>(*gadget, Gadget::kDescribe, "x");
  EXPECT_EQ(text2.error.number, kErrTypeMismatch);
  EXPECT_EQ(callAs<std::string>(*gadget, Gadget::kDescribe, true).value, "Boolean:True");

  EXPECT_EQ(callAs<uint8_t>(*gadget, Gadget::kStep, 0).value, 40);
  EXPECT_EQ(gadget->stepArgs_, std::make_tuple(uint8_t{0}, true, true));
  const char* name = "n";
  EXPECT_FALSE(callAs<uint8_t>(*gadget, Gadget::kConfigure, 3, false, name, 1.5).error);
  EXPECT_EQ(gadget->name_, "n");

  EXPECT_FALSE(putAs(*gadget, Gadget::kCommPort, int16_t{4}));
  EXPECT_EQ(getAs<int16_t>(*gadget, Gadget::kCommPort).value, 4);
  EXPECT_EQ(putAs(*gadget, Gadget::kLimit, -1.0).number, kErrTypeMismatch);
}

}  // namespace
}  // namespace automation
