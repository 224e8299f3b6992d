#include "sim/cl_board.h"

#include <iterator>
#include <utility>

namespace sim {
namespace {

constexpr BusModule::Identity kIdentity{
    .ident = 99, .instance = 1, .major = 1, .minor = 0, .rev = 4};

constexpr uint8_t kErrorInvalidParameter = 2;

enum Command : uint8_t {
  kCapacitor = 0,
  kInductor = 16,
  kDisconnect = 48,
};

constexpr int64_t kRelayBusyUs = 20'000;

// Nominal values by code ÷ 16.
constexpr double kCapacitors[] = {0, 1e-9, 10e-9, 100e-9, 1e-6, 10e-6, 100e-6};
constexpr double kInductors[] = {0,     1e-3,   1.9e-3, 5e-3,   10e-3, 19e-3,
                                 50e-3, 100e-3, 190e-3, 500e-3, 1,     10};

}  // namespace

CLBoard::CLBoard(ModuleBus& bus, platform::Clock& clock, CoilSupply supply)
    : BoardModel(bus, clock, kIdentity, std::move(supply)) {
  setParameterError(kErrorInvalidParameter);
  setBusyTimeUs(kRelayBusyUs);
  addCommands({
      {kCapacitor, kRelayBusyUs, [this](auto p, auto) { select(Kind::Capacitance, p[0]); }},
      {kInductor, kRelayBusyUs, [this](auto p, auto) { select(Kind::Inductance, p[0]); }},
      {kDisconnect, kRelayBusyUs,
       [this](auto, auto) { relayChange(true, [&] { standard_.reset(); }); }},
  });
}

std::optional<double> CLBoard::nominal(Kind kind, uint8_t code) {
  const size_t count = kind == Kind::Capacitance ? std::size(kCapacitors) : std::size(kInductors);
  if (code % 16 != 0 || code / 16u >= count) return std::nullopt;
  return kind == Kind::Capacitance ? kCapacitors[code / 16] : kInductors[code / 16];
}

void CLBoard::select(Kind kind, uint8_t code) {
  const std::optional<double> value = nominal(kind, code);
  relayChange(value.has_value(), [&] { standard_ = Standard{kind, code, *value}; });
}

}  // namespace sim
