// Procedure files: the shipped one reads whole; a malformed one is refused with a message that
// names its line.
#include <gtest/gtest.h>

#include <string>

#include "tools/verify/procedure.h"
#include "tools/verify/program.h"
#include "tools/verify/runner.h"

namespace verify {
namespace {

TEST(Procedure, TheShippedVerificationReadsWhole) {
  Procedure p;
  std::string why;
  ASSERT_TRUE(loadProcedure(procedurePath("hp34401a"), &p, &why)) << why;
  EXPECT_EQ(p.meterIdentity, "HEWLETT-PACKARD,34401A");
  EXPECT_TRUE(p.freeOrder);
  EXPECT_EQ(p.points.size(), 53u);
  EXPECT_EQ(p.adjustment.size(), 27u);
  // 10 V on the 10 V range: ± (0.0035 % of 10 V + 0.0005 % of 10 V) = ± 400 µV.
  for (const Point& point : p.points) {
    if (point.name == "DCV 10 V") {
      EXPECT_NEAR(point.limit.band(10, 10), 400e-6, 1e-12);
    }
  }
  // The zero adjustments come before any gain.
  EXPECT_EQ(p.adjustment.front().value, 0);
}

TEST(Procedure, FreeOrderSparesRangeChangesWithinAFunction) {
  Procedure p;
  std::string why;
  ASSERT_TRUE(loadProcedure(procedurePath("hp34401a"), &p, &why)) << why;
  const auto countChanges = [](const std::vector<PlannedPoint>& plan) {
    int changes = 0;
    for (size_t i = 1; i < plan.size(); ++i)
      changes += plan[i].source.range != plan[i - 1].source.range ||
                 plan[i].source.function != plan[i - 1].source.function;
    return changes;
  };
  const auto free = planPoints(p, true);
  p.freeOrder = false;
  const auto fixed = planPoints(p, true);
  EXPECT_LT(countChanges(free), countChanges(fixed));
  ASSERT_EQ(free.size(), fixed.size());
}

struct Malformed {
  const char* name;
  const char* text;
  const char* message;  // what the message holds, its line included
};

class MalformedProcedure : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedProcedure, IsRefusedNamingItsLine) {
  Procedure p;
  p.title = "kept";
  std::string why;
  EXPECT_FALSE(parseProcedure(GetParam().text, "bad.toml", &p, &why));
  EXPECT_NE(why.find(GetParam().message), std::string::npos) << why;
  EXPECT_EQ(p.title, "kept");
}

constexpr const char* kHead = "[meter]\nidentity = \"X\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedProcedure,
    ::testing::Values(
        Malformed{"not_toml", "[meter\nidentity = 1\n", "bad.toml:1:"},
        Malformed{"no_meter", "[[point]]\nfunction = \"DCV\"\n",
                  "bad.toml:1: the procedure has no [meter]"},
        Malformed{"no_points", "[meter]\nidentity = \"X\"\n", "has no [[point]]"},
        Malformed{"unknown_function",
                  "[meter]\nidentity = \"X\"\n[[point]]\nfunction = \"DCA\"\nrange = 1\n"
                  "nominal = 1\nlimit = { absolute = 1 }\n",
                  "bad.toml:4: unknown function \"DCA\""},
        Malformed{"misspelt_key",
                  "[meter]\nidentity = \"X\"\n[[point]]\nfunction = \"DCV\"\nrange = 1\n"
                  "nominmal = 1\nlimit = { absolute = 1 }\n",
                  "bad.toml:6: unknown key \"nominmal\""},
        Malformed{"text_for_number",
                  "[meter]\nidentity = \"X\"\n[[point]]\nfunction = \"DCV\"\nrange = \"10 V\"\n"
                  "nominal = 1\nlimit = { absolute = 1 }\n",
                  "bad.toml:5: \"range\" must be a number"},
        Malformed{
            "no_limit",
            "[meter]\nidentity = \"X\"\n[[point]]\nfunction = \"DCV\"\nrange = 1\nnominal = 1\n",
            "bad.toml:3: point has no \"limit\""},
        Malformed{"both_limits",
                  "[meter]\nidentity = \"X\"\n[[point]]\nfunction = \"DCV\"\nrange = 1\n"
                  "nominal = 1\nlimit = { absolute = 1, reading = 0.1 }\n",
                  "bad.toml:7: \"limit\" is either absolute"},
        Malformed{"ac_without_frequency",
                  "[meter]\nidentity = \"X\"\n[[point]]\nfunction = \"ACV\"\nrange = 1\n"
                  "nominal = 1\nlimit = { absolute = 1 }\n",
                  "bad.toml:3: an AC point needs a \"frequency\""},
        Malformed{"readings_not_whole",
                  "[meter]\nidentity = \"X\"\n[[point]]\nfunction = \"DCV\"\nrange = 1\n"
                  "nominal = 1\nreadings = 2.5\nlimit = { absolute = 1 }\n",
                  "bad.toml:7: \"readings\" must be a whole number"},
        Malformed{"bad_order", "order = \"random\"\n[meter]\nidentity = \"X\"\n",
                  "bad.toml:1: \"order\" must be"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace verify
