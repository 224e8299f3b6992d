// The host's store for a control's persisted properties. Reading gives the default when the
// name is not stored; a value equal to its default need not be stored.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "automation/variant.h"

namespace automation {

class PropertyBag {
 public:
  virtual ~PropertyBag() = default;
  virtual Variant read(std::string_view name, const Variant& def) = 0;
  virtual void write(std::string_view name, const Variant& value, const Variant& def) = 0;
};

// A stored value in the type of its default; nothing when it is stored in a form that does
// not convert, so that a control may keep what it has.
inline std::optional<Variant> readConverted(PropertyBag& bag, std::string_view name,
                                            const Variant& def) {
  return bag.read(name, def).to(def.type());
}

// A stored value in the type of its default; the default when it is missing or does not convert.
inline Variant readStored(PropertyBag& bag, std::string_view name, const Variant& def) {
  return readConverted(bag, name, def).value_or(def);
}

class MemoryPropertyBag final : public PropertyBag {
 public:
  Variant read(std::string_view name, const Variant& def) override {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? def : it->second;
  }
  void write(std::string_view name, const Variant& value, const Variant& def) override {
    if (value == def)
      values_.erase(std::string(name));
    else
      values_[std::string(name)] = value;
  }
  const std::map<std::string, Variant>& values() const { return values_; }

 private:
  std::map<std::string, Variant> values_;
};

}  // namespace automation
