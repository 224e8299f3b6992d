#include "tools/verify/controls.h"

#include "automation/factory.h"
#include "automation/typed_call.h"

namespace verify {
namespace {

constexpr const char* kDriverProgId = "PrjKVTavixPlus.KVTavixPlus";
constexpr const char* kDmmProgId = "DMMControllers.DMMControl";
constexpr automation::DispId kDriverCommPort = 0x68030006;

}  // namespace

bool makeControls(automation::Site& site, Controls* out, std::string* why) {
  automation::Error error;
  out->driver = automation::Factory::create(kDriverProgId, site, nullptr, &error);
  if (out->driver) out->dmm = automation::Factory::create(kDmmProgId, site, nullptr, &error);
  if (!out->driver || !out->dmm) {
    out->driver.reset();
    *why = "cannot create a control: Error " + std::to_string(error.number) + " (" +
           error.description + ")";
    return false;
  }
  auto port = automation::getAs<int16_t>(*out->driver, kDriverCommPort);
  out->driverPort = port.error ? 1 : port.value;
  out->meterPort = out->driverPort == 2 ? 3 : 2;
  return true;
}

}  // namespace verify
