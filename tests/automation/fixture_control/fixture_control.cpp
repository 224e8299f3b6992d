// A control library as small as one can be, loaded by the factory tests through dlopen the way
// a host loads the real controls. It serves the ProgID "Fixture.Control" only.
#include <cstring>
#include <string>

#include "automation/factory.h"

namespace {

using namespace automation;

// Control served by this library. Its members are reached late-bound through a static
// DispatchTable, and it appends each lifecycle call to lifecycle_, so tests can read back the
// order through Lifecycle.
class FixtureControl : public Control {
 public:
  enum : DispId { kLevel = 0x68030000, kTwice = 0x60030001, kLifecycle = 0x60030002 };

  explicit FixtureControl(Site& site) : Control(site) {}

  const TypeInfo& typeInfo() const override { return table().typeInfo(); }
  Error invoke(DispId id, InvokeKind kind, Args& args, Variant* result) override {
    return table().invoke(*this, id, kind, args, result);
  }

  void initialize() override {
    Control::initialize();
    lifecycle_ += "Initialize;";
  }
  void initProperties() override {
    lifecycle_ += "InitProperties;";
    level_ = kDefaultLevel;
  }
  void readProperties(PropertyBag& bag) override {
    lifecycle_ += "ReadProperties;";
    // A missing Level falls back to the default, and so does a stored value that cannot become a
    // byte.
    auto v = bag.read("Level", Variant(kDefaultLevel)).to(VarType::Byte);
    level_ = v ? v->asByte() : kDefaultLevel;
  }
  void writeProperties(PropertyBag& bag) override {
    bag.write("Level", Variant(level_), Variant(kDefaultLevel));
  }

  uint8_t level() const { return level_; }
  void setLevel(uint8_t v) {
    level_ = v;
    // The change notice is raised only after the new value is stored.
    propertyChanged("Level");
  }
  int32_t Twice(int32_t v) { return 2 * v; }
  std::string Lifecycle() { return lifecycle_; }

 private:
  static constexpr uint8_t kDefaultLevel = 5;

  // Built once on first use and shared by every instance. It maps each DispId and name to its
  // getter and setter or its method, and names Twice's single parameter Value.
  static const DispatchTable<FixtureControl>& table() {
    static const DispatchTable<FixtureControl> t =
        DispatchTable<FixtureControl>("FixtureControl")
            .property(kLevel, "Level", &FixtureControl::level, &FixtureControl::setLevel)
            .method(kTwice, "Twice", &FixtureControl::Twice, {"Value"})
            .method(kLifecycle, "Lifecycle", &FixtureControl::Lifecycle);
    return t;
  }

  uint8_t level_ = 0;
  std::string lifecycle_;
};

}  // namespace

AUTOMATION_EXPORT automation::Control* automationCreateControl(const char* progId,
                                                               automation::Site* site) {
  // Returning null for a null argument or any other ProgID is how the library refuses; the factory
  // reports that as error 429.
  if (!progId || !site || std::strcmp(progId, "Fixture.Control") != 0) return nullptr;
  return new FixtureControl(*site);
}
