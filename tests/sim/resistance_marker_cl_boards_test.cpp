// The resistance, time-marker and capacitance/inductance boards of the simulated unit, driven as
// a host drives them: bus frames to the controller, parameter registers, the command register,
// the busy bit, the result registers and the error code.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/board_bus_fixture.h"

namespace sim {
namespace {

constexpr uint8_t kRes = 144, kCL = 128, kMarker = 216;
constexpr uint8_t kInvalidParameter = 2;

class BoardsOnTheBus : public test::BoardBusTest {
 protected:
  BoardsOnTheBus() {
    assignBase(98, kRes);
    assignBase(99, kCL);
    assignBase(132, kMarker);
  }
};

// ---- resistance board -------------------------------------------------------------------------

TEST_F(BoardsOnTheBus, ResistancePassiveDecadesAndTheirRefusals) {
  ResistanceBoard& res = unit.resistance();
  EXPECT_FALSE(res.ohms().has_value());
  const struct {
    uint8_t code;
    std::optional<double> ohms;  // nothing: refused, the last decade stays
  } cases[] = {{0, 0.0},   {16, 1.0},           {48, 100.0}, {8, std::nullopt},
               {144, 1e8}, {160, std::nullopt}, {255, 1e9},  {254, std::nullopt}};
  double last = -1;
  for (const auto& c : cases) {
    EXPECT_EQ(command(kRes, 0, {c.code}), c.ohms ? 0 : kInvalidParameter) << int{c.code};
    if (c.ohms) last = *c.ohms;
    EXPECT_EQ(res.mode(), ResistanceBoard::Mode::Passive) << int{c.code};
    EXPECT_EQ(res.ohms(), last) << int{c.code};
  }
  EXPECT_EQ(command(kRes, 96), 0);
  EXPECT_FALSE(res.ohms().has_value());
}

TEST_F(BoardsOnTheBus, ResistanceActiveValueIsTheCodesShareOfTheRangesFullScale) {
  ResistanceBoard& res = unit.resistance();
  EXPECT_EQ(command(kRes, 16, {3}), 0);
  EXPECT_EQ(command(kRes, 40, {1}), 0);
  EXPECT_EQ(command(kRes, 18, {3, 208, 144}), 0);  // 250 000
  EXPECT_EQ(res.ohms(), 100.0);
  EXPECT_TRUE(res.calibrated());
  EXPECT_EQ(res.calSet(), 1);
  EXPECT_EQ(command(kRes, 19, {16, 5, 144}), 0);  // 1 050 000
  EXPECT_EQ(res.ohms(), 420.0);
  EXPECT_FALSE(res.calibrated());

  // Out of range: refused, nothing changes.
  EXPECT_EQ(command(kRes, 18, {16, 5, 145}), kInvalidParameter);
  EXPECT_EQ(command(kRes, 16, {0}), kInvalidParameter);
  EXPECT_EQ(command(kRes, 16, {10}), kInvalidParameter);
  EXPECT_EQ(command(kRes, 40, {2}), kInvalidParameter);
  EXPECT_EQ(res.activeCode(), 1'050'000u);
  EXPECT_EQ(res.activeRange(), 3);
  EXPECT_EQ(res.calSet(), 1);
  EXPECT_FALSE(res.calibrated());

  EXPECT_EQ(command(kRes, 16, {9}), 0);
  EXPECT_EQ(res.ohms(), 420e6);
  EXPECT_EQ(command(kRes, 96), 0);
  EXPECT_EQ(res.mode(), ResistanceBoard::Mode::Open);
  EXPECT_EQ(res.activeRange(), 1);
}

TEST_F(BoardsOnTheBus, ResistanceRelaysStarveWithoutTheSupplyButTheActiveCircuitWorks) {
  ResistanceBoard& res = unit.resistance();
  EXPECT_EQ(command(kRes, 0, {64}), 0);
  setSupply(false);
  EXPECT_EQ(command(kRes, 0, {80}), 0);
  EXPECT_EQ(command(kRes, 16, {5}), 0);
  EXPECT_EQ(command(kRes, 40, {1}), 0);
  EXPECT_EQ(command(kRes, 96), 0);
  EXPECT_EQ(res.starvedCommands(), 4);
  EXPECT_EQ(res.ohms(), 1000.0);
  EXPECT_EQ(res.activeRange(), 1);
  EXPECT_EQ(res.calSet(), 0);

  EXPECT_EQ(command(kRes, 19, {7, 161, 32}), 0);  // 500 000 of 4 Ω
  EXPECT_EQ(res.ohms(), 2.0);
  EXPECT_EQ(command(kRes, 112, {0x12, 0x34}), 0);
  EXPECT_EQ(query(kRes, 114, 2), (Bytes{0x12, 0x34}));
  EXPECT_EQ(res.dac(), 0x1234);
  EXPECT_EQ(res.starvedCommands(), 4);
}

TEST_F(BoardsOnTheBus, ResistanceTemperatureInSignMagnitudeTenths) {
  EXPECT_EQ(query(kRes, 24, 2), (Bytes{0, 230}));
  unit.resistance().setTemperature(-5.5);
  EXPECT_EQ(query(kRes, 24, 2), (Bytes{0x80, 55}));
}

TEST_F(BoardsOnTheBus, ResistanceFactorsBelongToTheSelectedSetAndRangeAndSurviveARestart) {
  ResistanceBoard& res = unit.resistance();
  ASSERT_EQ(command(kRes, 16, {4}), 0);
  ASSERT_EQ(command(kRes, 40, {1}), 0);

  // Outside calibration mode, or with the wrong guard, nothing is written.
  EXPECT_EQ(command(kRes, 48, {0x81, 0x2C}), kInvalidParameter);
  EXPECT_EQ(command(kRes, 34, {1}), kInvalidParameter);
  EXPECT_EQ(command(kRes, 32, {ResistanceBoard::kResetAllGuard}), kInvalidParameter);
  EXPECT_FALSE(res.calMode());
  EXPECT_EQ(res.factors(1, 4), ResistanceBoard::Factors{});

  ASSERT_EQ(command(kRes, 32, {ResistanceBoard::kEnterCalGuard}), 0);
  EXPECT_TRUE(res.calMode());
  const struct {
    uint8_t write;
    Bytes params;
    uint8_t read;
    Bytes index;
    Bytes stored;
  } factors[] = {
      {48, {0x81, 0x2C}, 64, {}, {0x81, 0x2C}},  // -300
      {49, {0x00, 0x7B}, 65, {}, {0x00, 0x7B}},     {50, {0x7F, 0xFE}, 66, {}, {0x7F, 0xFE}},
      {51, {0x80, 0x01}, 67, {}, {0x80, 0x01}},     {52, {2, 48, 58}, 68, {2}, {48, 58}},  // 12 346
      {53, {9, 0x80, 0x05}, 69, {9}, {0x80, 0x05}},
  };
  for (const auto& f : factors) {
    EXPECT_EQ(command(kRes, f.write, f.params), 0) << int{f.write};
    EXPECT_EQ(query(kRes, f.read, 2, f.index), f.stored) << int{f.read};
  }
  EXPECT_EQ(res.factors(1, 4).gains[0], -300);
  EXPECT_EQ(res.factors(1, 4).points[2], 12346);
  EXPECT_EQ(res.factors(1, 4).corrections[9], -5);
  EXPECT_EQ(command(kRes, 52, {10, 0, 1}), kInvalidParameter);
  EXPECT_EQ(query(kRes, 68, 2, {10}), std::nullopt);
  EXPECT_EQ(query(kRes, 69, 2, {10}), std::nullopt);

  EXPECT_EQ(read(kRes + kStatusRegister) & ResistanceBoard::kFlagFactors, 0);
  EXPECT_EQ(command(kRes, 34, {2}), kInvalidParameter);
  EXPECT_EQ(command(kRes, 34, {1}), 0);
  EXPECT_EQ(read(kRes + kStatusRegister) & ResistanceBoard::kFlagFactors,
            ResistanceBoard::kFlagFactors);

  // Another set or range has factors of its own.
  ASSERT_EQ(command(kRes, 40, {0}), 0);
  EXPECT_EQ(query(kRes, 64, 2), (Bytes{0, 0}));
  EXPECT_EQ(command(kRes, 33), 0);
  EXPECT_FALSE(res.calMode());

  // A restart leaves calibration mode and keeps the factors and the flag.
  unit.resistance().injectReset();
  EXPECT_EQ(command(kRes, 16, {4}), 0);
  EXPECT_EQ(command(kRes, 40, {1}), 0);
  EXPECT_EQ(query(kRes, 68, 2, {2}), (Bytes{48, 58}));
  EXPECT_TRUE(res.factorFlag());
  EXPECT_EQ(command(kRes, 35, {ResistanceBoard::kResetAllGuard}), kInvalidParameter);

  ASSERT_EQ(command(kRes, 32, {ResistanceBoard::kEnterCalGuard}), 0);
  EXPECT_EQ(command(kRes, 35, {ResistanceBoard::kEnterCalGuard}), kInvalidParameter);
  EXPECT_EQ(res.factors(1, 4).gains[0], -300);
  EXPECT_EQ(command(kRes, 35, {ResistanceBoard::kResetAllGuard}), 0);
  EXPECT_EQ(res.factors(1, 4), ResistanceBoard::Factors{});
  EXPECT_FALSE(res.factorFlag());
  EXPECT_EQ(query(kRes, 64, 2), (Bytes{0, 0}));
}

// ---- time-marker board ------------------------------------------------------------------------

TEST_F(BoardsOnTheBus, TimeMarkerFrequenciesAndTheirReplies) {
  TimeMarkerBoard& marker = unit.timeMarker();
  const struct {
    Bytes set;  // decimal float as the host sends it
    double hz;
    Bytes reply;
  } cases[] = {
      {{2, 0x0F, 0x42, 0x40}, 1e8, {2, 0x0F, 0x42, 0x40}},  // positive power, bit 7 clear
      {{0, 0, 3, 232}, 1000, {0x83, 0x0F, 0x42, 0x40}},     // finest negative power
      {{0x81, 0, 0, 1}, 0.1, {0x87, 0x0F, 0x42, 0x40}},
      {{0, 0x7F, 0xFF, 0xFF}, 8388607, {0, 0x7F, 0xFF, 0xFF}},
      {{1, 0x0C, 0x35, 0x00}, 8e6, {0, 0x7A, 0x12, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command(kMarker, 0, c.set), 0) << c.hz;
    EXPECT_TRUE(marker.running()) << c.hz;
    EXPECT_DOUBLE_EQ(marker.frequencyHz(), c.hz);
    EXPECT_EQ(query(kMarker, 1, 4), c.reply) << c.hz;
  }
  // Negative, or beyond the board: refused, the output keeps running as it was.
  EXPECT_EQ(command(kMarker, 0, {0x81, 0x80, 0, 5}), kInvalidParameter);
  EXPECT_EQ(command(kMarker, 0, {2, 0x1E, 0x84, 0x80}), kInvalidParameter);  // 200 MHz
  EXPECT_DOUBLE_EQ(marker.frequencyHz(), 8e6);

  EXPECT_EQ(command(kMarker, 0, {0, 0, 0, 0}), 0);
  EXPECT_FALSE(marker.running());
  EXPECT_EQ(query(kMarker, 1, 4), (Bytes{0, 0, 0, 0}));
}

TEST_F(BoardsOnTheBus, TimeMarkerCountPathsCouplingAndStop) {
  TimeMarkerBoard& marker = unit.timeMarker();
  // Nothing on this board waits for the switchable supply.
  setSupply(false);
  EXPECT_EQ(command(kMarker, 16, {7, 161, 32}), 0);
  EXPECT_EQ(marker.count(), 500'000u);
  EXPECT_EQ(query(kMarker, 17, 3), (Bytes{7, 161, 32}));

  using Path = TimeMarkerBoard::AmplitudePath;
  for (Path p : {Path::Direct, Path::Times2, Path::Attenuator25}) {
    EXPECT_EQ(command(kMarker, static_cast<uint8_t>(p)), 0);
    EXPECT_EQ(marker.amplitudePath(), p);
  }
  EXPECT_EQ(command(kMarker, 97), 0);
  EXPECT_EQ(marker.coupling(), TimeMarkerBoard::Coupling::AC);
  EXPECT_EQ(command(kMarker, 96), 0);
  EXPECT_EQ(marker.coupling(), TimeMarkerBoard::Coupling::DC);
  EXPECT_EQ(command(kMarker, 97), 0);

  EXPECT_EQ(command(kMarker, 0, {0, 0, 0x27, 0x10}), 0);
  EXPECT_EQ(command(kMarker, 48), 0);
  EXPECT_FALSE(marker.running());
  EXPECT_EQ(marker.amplitudePath(), Path::None);
  EXPECT_EQ(marker.coupling(), TimeMarkerBoard::Coupling::AC);
  EXPECT_EQ(query(kMarker, 1, 4), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(marker.starvedCommands(), 0);
}

// ---- capacitance/inductance board -------------------------------------------------------------

TEST_F(BoardsOnTheBus, CapacitanceAndInductanceStandards) {
  CLBoard& cl = unit.capacitanceInductance();
  EXPECT_FALSE(cl.standard().has_value());
  using Kind = CLBoard::Kind;
  const struct {
    uint8_t command, code;
    std::optional<double> nominal;  // nothing: refused
    Kind kind;
  } cases[] = {
      {0, 16, 1e-9, Kind::Capacitance},
      {0, 96, 100e-6, Kind::Capacitance},
      {0, 0, 0.0, Kind::Capacitance},
      {0, 112, std::nullopt, Kind::Capacitance},
      {0, 8, std::nullopt, Kind::Capacitance},
      {16, 32, 1.9e-3, Kind::Inductance},
      {16, 128, 0.19, Kind::Inductance},
      {16, 176, 10.0, Kind::Inductance},
      {16, 192, std::nullopt, Kind::Inductance},
  };
  for (const auto& c : cases) {
    const auto before = cl.standard();
    EXPECT_EQ(command(kCL, c.command, {c.code}), c.nominal ? 0 : kInvalidParameter)
        << int{c.command} << "/" << int{c.code};
    ASSERT_TRUE(cl.standard().has_value());
    if (!c.nominal) {
      EXPECT_EQ(cl.standard()->code, before->code);
      continue;
    }
    EXPECT_EQ(cl.standard()->kind, c.kind);
    EXPECT_EQ(cl.standard()->code, c.code);
    EXPECT_DOUBLE_EQ(cl.standard()->nominal, *c.nominal);
  }
  EXPECT_EQ(command(kCL, 48), 0);
  EXPECT_FALSE(cl.standard().has_value());

  // Without the supply the relays stay where they are.
  setSupply(false);
  EXPECT_EQ(command(kCL, 0, {32}), 0);
  EXPECT_FALSE(cl.standard().has_value());
  EXPECT_EQ(cl.starvedCommands(), 1);
}

// ---- the report line --------------------------------------------------------------------------

TEST_F(BoardsOnTheBus, ReportLineShowsWhatEachBoardPutsOnItsTerminals) {
  const std::string allOff =
      "terminals=open source=0 high-voltage=off current=off high-current=off";
  EXPECT_EQ(unit.settingSummary(), allOff + " resistance=off cl=off time-marker=off");

  command(kRes, 0, {64});
  command(kCL, 0, {16});
  command(kMarker, 0, {2, 0x0F, 0x42, 0x40});
  EXPECT_EQ(unit.settingSummary(), allOff + " resistance=1000 cl=1e-09F time-marker=1e+08Hz");

  command(kRes, 0, {0});
  command(kCL, 16, {32});
  command(kMarker, 48);
  EXPECT_EQ(unit.settingSummary(), allOff + " resistance=0 cl=0.0019H time-marker=off");

  command(kRes, 16, {3});
  command(kRes, 18, {3, 208, 144});
  EXPECT_EQ(unit.settingSummary(), allOff + " resistance=100 cl=0.0019H time-marker=off");
}

}  // namespace
}  // namespace sim
