// The settings text of a serial port: "baud,parity,data,stop".
#include <string>

#include <gtest/gtest.h>

#include "platform/serial_port.h"

namespace platform {
namespace {

// One accepted text with the fields it must parse to and the text the settings print back.
struct GoodCase {
  const char* text;
  int baud;
  char parity;
  int dataBits;
  int stopBits;
  const char* normalised;
};

// Surrounding spaces and tabs are trimmed and parity letters are lowered; "1.5" stop bits is
// stored as 2 and printed as "2".
constexpr GoodCase kGood[] = {
    {"115200,n,8,1", 115200, 'n', 8, 1, "115200,n,8,1"},
    {"9600,n,8,2", 9600, 'n', 8, 2, "9600,n,8,2"},
    {" 9600 , E , 7 , 1 ", 9600, 'e', 7, 1, "9600,e,7,1"},
    {"300,o,5,1.5", 300, 'o', 5, 2, "300,o,5,2"},
    {"50,M,6,1", 50, 'm', 6, 1, "50,m,6,1"},
    {"4000000,s,8,2", 4000000, 's', 8, 2, "4000000,s,8,2"},
    {"\t19200,N,8,1\t", 19200, 'n', 8, 1, "19200,n,8,1"},
};

TEST(SerialSettingsTest, AcceptsEveryWellFormedText) {
  for (const GoodCase& c : kGood) {
    SCOPED_TRACE(c.text);
    // Preset so a failure message shows whether parse wrote a reason even while succeeding.
    std::string why = "untouched";
    auto s = SerialSettings::parse(c.text, &why);
    ASSERT_TRUE(s.has_value()) << why;
    EXPECT_EQ(s->baud, c.baud);
    EXPECT_EQ(s->parity, c.parity);
    EXPECT_EQ(s->dataBits, c.dataBits);
    EXPECT_EQ(s->stopBits, c.stopBits);
    EXPECT_EQ(s->text(), c.normalised);
  }
}

struct BadCase {
  const char* text;
  const char* whyContains;
};

// Each bad text fails at one field, and the reason names that field and quotes its text; the
// counts, separators and listed baud rates are all checked.
constexpr BadCase kBad[] = {
    {"", "four fields"},
    {"115200,n,8", "four fields"},
    {"115200,n,8,1,1", "four fields"},
    {"115200;n;8;1", "four fields"},
    {"fast,n,8,1", "baud rate \"fast\""},
    {"14400,n,8,1", "baud rate \"14400\""},
    {"-9600,n,8,1", "baud rate"},
    {"9600.5,n,8,1", "baud rate"},
    {",n,8,1", "baud rate \"\""},
    {"9600,x,8,1", "parity \"x\""},
    {"9600,no,8,1", "parity \"no\""},
    {"9600,,8,1", "parity \"\""},
    {"9600,n,9,1", "data bits \"9\""},
    {"9600,n,4,1", "data bits \"4\""},
    {"9600,n,8bit,1", "data bits"},
    {"9600,n,8,3", "stop bits \"3\""},
    {"9600,n,8,0", "stop bits \"0\""},
    {"9600,n,8,1.0", "stop bits \"1.0\""},
};

TEST(SerialSettingsTest, RejectsBadTextWithAReason) {
  for (const BadCase& c : kBad) {
    SCOPED_TRACE(c.text);
    std::string why;
    EXPECT_FALSE(SerialSettings::parse(c.text, &why).has_value());
    EXPECT_NE(why.find(c.whyContains), std::string::npos) << why;
  }
  // A null reason pointer is allowed, and parsing still fails.
  EXPECT_FALSE(SerialSettings::parse("junk").has_value());  // no reason wanted
}

TEST(SerialSettingsTest, CharacterTimeCountsStartParityAndStopBits) {
  // The result is bits times 1e6 over baud, rounded: start + 8 data + 1 stop = 10 bits at 115200
  // gives 86.8, which becomes 87; 11 bits at 9600 gives 1145.8, which becomes 1146; 1+8+1+2 = 12
  // bits at 300 gives exactly 40000.
  EXPECT_EQ(SerialSettings::parse("115200,n,8,1")->characterTimeUs(), 87);  // 10 bits
  EXPECT_EQ(SerialSettings::parse("9600,n,8,2")->characterTimeUs(), 1146);  // 11 bits
  EXPECT_EQ(SerialSettings::parse("9600,e,7,1")->characterTimeUs(), 1042);  // 10 bits
  EXPECT_EQ(SerialSettings::parse("300,o,8,2")->characterTimeUs(), 40000);  // 12 bits
}

}  // namespace
}  // namespace platform
