// The conversion file we ship, read as the driver reads it, against the reference functions it
// was made from: ITS-90 thermocouple emf (NIST Monograph 175, IEC 60584-1) and the Pt100
// Callendar-Van Dusen equation (IEC 60751). The functions themselves are checked against
// published table values first, so a mistyped coefficient shows here as well as in the file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "driver/temperature_tables.h"
#include "platform/locations.h"

namespace driver::test {
namespace {

// One polynomial piece of a reference function. Pieces are listed with rising `highest`, and emf
// uses the last piece for anything above it.
struct Piece {
  double highest;  // degC; the piece holds temperatures up to here
  // Coefficients from the constant term upward: c[n] multiplies t to the power n. emf evaluates
  // them by Horner's rule.
  std::vector<double> c;
};

// clang-format off
const std::vector<Piece> kTypeB = {
    {630.615, {0.0, -0.246508183460E-03, 0.590404211710E-05, -0.132579316360E-08,
               0.156682919010E-11, -0.169445292400E-14, 0.629903470940E-18}},
    {1820, {-0.389381686210E+01, 0.285717474700E-01, -0.848851047850E-04, 0.157852801640E-06,
            -0.168353448640E-09, 0.111097940130E-12, -0.445154310330E-16, 0.989756408210E-20,
            -0.937913302890E-24}}};
// Split at 0 degC. A temperature of exactly 0 stays in the first piece, because emf moves on only
// when t is above a piece's highest.
const std::vector<Piece> kTypeE = {
    {0, {0.0, 0.586655087080E-01, 0.454109771240E-04, -0.779980486860E-06, -0.258001608430E-07,
         -0.594525830570E-09, -0.932140586670E-11, -0.102876055340E-12, -0.803701236210E-15,
         -0.439794973910E-17, -0.164147763550E-19, -0.396736195160E-22, -0.558273287210E-25,
         -0.346578420130E-28}},
    {1000, {0.0, 0.586655087100E-01, 0.450322755820E-04, 0.289084072120E-07,
            -0.330568966520E-09, 0.650244032700E-12, -0.191974955040E-15, -0.125366004970E-17,
            0.214892175690E-20, -0.143880417820E-23, 0.359608994810E-27}}};
const std::vector<Piece> kTypeJ = {
    {760, {0.0, 0.503811878150E-01, 0.304758369300E-04, -0.856810657200E-07, 0.132281952950E-09,
           -0.170529583370E-12, 0.209480906970E-15, -0.125383953360E-18, 0.156317256970E-22}},
    {1200, {0.296456256810E+03, -0.149761277860E+01, 0.317871039240E-02, -0.318476867010E-05,
            0.157208190040E-08, -0.306913690560E-12}}};
// Only this list gets the exponential term, on its second piece. emf finds it by the list's
// address, so a copy of these coefficients would lose the term.
const std::vector<Piece> kTypeK = {
    {0, {0.0, 0.394501280250E-01, 0.236223735980E-04, -0.328589067840E-06, -0.499048287770E-08,
         -0.675090591730E-10, -0.574103274280E-12, -0.310888728940E-14, -0.104516093650E-16,
         -0.198892668780E-19, -0.163226974860E-22}},
    {1372, {-0.176004136860E-01, 0.389212049750E-01, 0.185587700320E-04, -0.994575928740E-07,
            0.318409457190E-09, -0.560728448890E-12, 0.560750590590E-15, -0.320207200030E-18,
            0.971511471520E-22, -0.121047212750E-25}}};
const std::vector<Piece> kTypeN = {
    {0, {0.0, 0.261591059620E-01, 0.109574842280E-04, -0.938411115540E-07, -0.464120397590E-10,
         -0.263033577160E-11, -0.226534380030E-13, -0.760893007910E-16, -0.934196678350E-19}},
    {1300, {0.0, 0.259293946010E-01, 0.157101418800E-04, 0.438256272370E-07,
            -0.252611697940E-09, 0.643118193390E-12, -0.100634715190E-14, 0.997453389920E-18,
            -0.608632456070E-21, 0.208492293390E-24, -0.306821961510E-28}}};
// Three pieces. A temperature equal to a boundary, such as 1064.18, is evaluated with the lower
// piece.
const std::vector<Piece> kTypeR = {
    {1064.18, {0.0, 0.528961729765E-02, 0.139166589782E-04, -0.238855693017E-07,
               0.356916001063E-10, -0.462347666298E-13, 0.500777441034E-16,
               -0.373105886191E-19, 0.157716482367E-22, -0.281038625251E-26}},
    {1664.5, {0.295157925316E+01, -0.252061251332E-02, 0.159564501865E-04, -0.764085947576E-08,
              0.205305291024E-11, -0.293359668173E-15}},
    {1768.1, {0.152232118209E+03, -0.268819888545E+00, 0.171280280471E-03, -0.345895706453E-07,
              -0.934633971046E-14}}};
const std::vector<Piece> kTypeS = {
    {1064.18, {0.0, 0.540313308631E-02, 0.125934289740E-04, -0.232477968689E-07,
               0.322028823036E-10, -0.331465196389E-13, 0.255744251786E-16,
               -0.125068871393E-19, 0.271443176145E-23}},
    {1664.5, {0.132900444085E+01, 0.334509311344E-02, 0.654805192818E-05, -0.164856259209E-08,
              0.129989605174E-13}},
    {1768.1, {0.146628232636E+03, -0.258430516752E+00, 0.163693574641E-03, -0.330439046987E-07,
              -0.943223690612E-14}}};
// The last piece ends at 400, the sensor's highest. Above it emf still uses that piece rather than
// failing.
const std::vector<Piece> kTypeT = {
    {0, {0.0, 0.387481063640E-01, 0.441944343470E-04, 0.118443231050E-06, 0.200329735540E-07,
         0.901380195590E-09, 0.226511565930E-10, 0.360711542050E-12, 0.384939398830E-14,
         0.282135219250E-16, 0.142515947790E-18, 0.487686622860E-21, 0.107955392700E-23,
         0.139450270620E-26, 0.797951539270E-30}},
    {400, {0.0, 0.387481063640E-01, 0.332922278800E-04, 0.206182434040E-06, -0.218822568460E-08,
           0.109968809280E-10, -0.308157587720E-13, 0.454791352900E-16, -0.275129016730E-19}}};
// clang-format on

// Emf in millivolts; type K adds its exponential term above 0 degC.
double emf(const std::vector<Piece>& pieces, double t) {
  // Walks up while t is above the current piece's top and another piece follows. For type J, 760
  // stays in the first piece, 760.1 goes to the second, and 1500 goes to the second as well.
  size_t i = 0;
  while (i + 1 < pieces.size() && t > pieces[i].highest) ++i;
  double e = 0;
  // Horner's rule from the highest coefficient down; `n-- > 0` visits index 0 last. For c = {1, 2,
  // 3} at t = 2 this gives 3, then 3*2+2 = 8, then 8*2+1 = 17, which is 1 + 2*2 + 3*4.
  for (size_t n = pieces[i].c.size(); n-- > 0;) e = e * t + pieces[i].c[n];
  // The address comparison and i == 1 together pick the type K piece above 0 degC.
  if (&pieces == &kTypeK && i == 1)
    e += 0.1185976 * std::exp(-0.0001183432 * std::pow(t - 126.9686, 2));
  return e;
}

// Pt100 resistance in ohms at t degC. The C term applies only below 0. At 100 degC: 100 * (1 +
// 0.39083 - 0.005775) = 138.5055, the published value checked below.
double pt100(double t) {
  constexpr double kA = 3.9083e-3, kB = -5.775e-7, kC = -4.183e-12;
  return 100 * (1 + kA * t + kB * t * t + (t < 0 ? kC * (t - 100) * t * t * t : 0));
}

// Ties a table number to its reference function and to the exact temperature span its table must
// cover.
struct Sensor {
  const char* name;
  // Table numbers run 1 to 9 and equal the sensor's position in sensors() plus one. The
  // published-values test indexes on this.
  int table;
  std::function<double(double)> reference;  // in the table's unit: ohms or volts
  double lowest, highest;                   // what the table covers
};

// Built once, on the first call. The order of the entries must follow the table numbers.
const std::vector<Sensor>& sensors() {
  // Turns a piece list into a function giving volts, by dividing emf's millivolts by 1000. The
  // lambda keeps a reference to the list, so it must be given only the namespace-scope lists,
  // which live as long as the static table.
  auto tc = [](const std::vector<Piece>& p) { return [&p](double t) { return emf(p, t) / 1000; }; };
  static const std::vector<Sensor> all = {
      {"Pt100", 1, pt100, -200, 850},    {"B", 2, tc(kTypeB), 22, 1820},
      {"E", 3, tc(kTypeE), -270, 1000},  {"J", 4, tc(kTypeJ), -210, 1200},
      {"K", 5, tc(kTypeK), -270, 1372},  {"N", 6, tc(kTypeN), -270, 1300},
      {"R", 7, tc(kTypeR), -50, 1768.1}, {"S", 8, tc(kTypeS), -50, 1768.1},
      {"T", 9, tc(kTypeT), -270, 400},
  };
  return all;
}

// Loads the shipped file once per suite into the static tables_, which every test then reads
// without changing. A failed load is reported with the path.
class ConversionFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The file is looked for in the platform data directory, under the name the driver uses.
    const std::string path = platform::joinPath(platform::dataDir(), kConversionFileName);
    ASSERT_TRUE(tables_.loadFile(path)) << path;
  }
  static ConversionTables tables_;
};
ConversionTables ConversionFile::tables_;

TEST_F(ConversionFile, TheReferenceFunctionsGiveThePublishedValues) {
  struct Published {
    int table;
    double t, value;  // mV, or ohms for the Pt100
  };
  // Thermocouple values are in millivolts, Pt100 values in ohms. `table` selects the sensor by
  // number.
  const Published published[] = {
      {5, 100, 4.096},    {4, 100, 5.269},    {9, 100, 4.279},     {3, 100, 6.319},
      {6, 100, 2.774},    {8, 1000, 9.587},   {7, 1000, 10.506},   {2, 1000, 4.834},
      {5, 1000, 41.276},  {5, -200, -5.891},  {4, 1200, 69.553},   {9, -200, -5.603},
      {3, 1000, 76.373},  {6, 1300, 47.513},  {7, 1768.1, 21.103}, {8, 1768, 18.693},
      {2, 1820, 13.820},  {5, 1372, 54.886},  {4, -210, -8.095},   {1, 100, 138.5055},
      {1, -100, 60.2558}, {1, 850, 390.4811},
  };
  for (const Published& p : published) {
    const Sensor& s = sensors()[p.table - 1];
    SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(p.t));
    // The reference functions give volts for thermocouples, so they are scaled to millivolts;
    // Pt100 ohms stay as they are.
    const double scale = p.table == 1 ? 1 : 1000;
    // Half a unit in the last published digit: three decimals of mV give 0.0005, four decimals of
    // ohms give 0.00005.
    const double tolerance = p.table == 1 ? 0.00005 : 0.0005;
    EXPECT_NEAR(s.reference(p.t) * scale, p.value, tolerance);
    // The interpolated file must meet the same tolerance, so its points have to be dense enough at
    // these temperatures.
    EXPECT_NEAR(tables_.temperatureToValue(p.table, p.t) * scale, p.value, tolerance);
  }
}

// A strict rise in both columns is what gives each value exactly one temperature on the way back.
TEST_F(ConversionFile, EachTableRisesOverItsSensorsRange) {
  for (const Sensor& s : sensors()) {
    SCOPED_TRACE(s.name);
    const std::vector<ConversionPoint>& points = tables_.table(s.table)->points;
    // An ASSERT, because front(), back() and the loop must not run on a table with fewer than two
    // points.
    ASSERT_GE(points.size(), 2u);
    EXPECT_LE(points.size(), kMaxConversionPoints);
    // Exact equality: the file's end points must be the very bounds listed in sensors().
    EXPECT_EQ(points.front().temperature, s.lowest);
    EXPECT_EQ(points.back().temperature, s.highest);
    for (size_t i = 1; i < points.size(); ++i) {
      ASSERT_GT(points[i].temperature, points[i - 1].temperature) << i;
      ASSERT_GT(points[i].value, points[i - 1].value) << points[i].temperature;
    }
  }
}

// Between any two points the line stays within 0.01 degC of the reference function, both ways:
// the value given for a temperature, as the temperature it stands for, and the temperature
// given for the true value.
TEST_F(ConversionFile, InterpolationStaysWithinAHundredthOfADegree) {
  constexpr int kSamples = 8;
  constexpr double kBound = 0.01;
  for (const Sensor& s : sensors()) {
    SCOPED_TRACE(s.name);
    const std::vector<ConversionPoint>& points = tables_.table(s.table)->points;
    double worst = 0, worstAt = 0;
    for (size_t i = 1; i < points.size(); ++i) {
      const double a = points[i - 1].temperature, b = points[i].temperature;
      for (int n = 0; n <= kSamples; ++n) {
        // n runs from 0 to kSamples, so both ends of every interval are sampled and each inner
        // point is checked twice.
        const double t = a + (b - a) * n / kSamples;
        const double h = 1e-4;
        // A central difference gives the slope in table units per degC, which turns a value error
        // into degrees. Type K near 100 degC rises about 4.1e-5 V per degC, so a 4.1e-7 V error
        // counts as 0.01 degC.
        const double slope = (s.reference(t + h) - s.reference(t - h)) / (2 * h);
        const double forward =
            std::fabs(tables_.temperatureToValue(s.table, t) - s.reference(t)) / slope;
        // The inverse error is already in degrees, measured at the true value for t.
        const double back = std::fabs(tables_.valueToTemperature(s.table, s.reference(t)) - t);
        // Only the worst error and where it occurred are kept, so each sensor gives one
        // expectation that names the temperature.
        if (std::max(forward, back) > worst) {
          worst = std::max(forward, back);
          worstAt = t;
        }
      }
    }
    EXPECT_LE(worst, kBound) << "at " << worstAt << " degC";
  }
}

}  // namespace
}  // namespace driver::test
