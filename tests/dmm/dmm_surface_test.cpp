// The control as a host sees it: result texts, published members, read-only properties,
// persisted properties, opening the port and the about box.
#include <string>
#include <vector>

#include "automation/property_bag.h"
#include "dmm_fixture.h"
#include "tests/support/member_calls.h"

namespace dmm::test {

using ::tavix::test::call;
namespace {

using automation::Args;
using automation::InvokeKind;
using automation::Variant;

TEST(TranslateError, TextOfEveryCode) {
  struct Row {
    int32_t code;
    const char* text;
  };
  const Row rows[] = {
      {0, "No Error"},
      {100, "Cannot translate - Unknown Error Code"},
      {101, "System Error - See System Error Code and Description for more information"},
      {102, "Invalid DMM Type"},
      {103, "Communications with DMM are not open"},
      {104, "Method not implemented"},
      {105, "No data received from DMM"},
      {106, "Requested function invalid / not supported by DMM"},
      {107, "Error converting reading to floating point number"},
      {108, "Invalid Range Option"},
      {109, "Invalid Resolution Option"},
      {110, "Invalid Reading Mode"},
      {111, "Cannot carry out operation as DMM's present function is unknown"},
      {112, "Operation is invalid for DMM's present function"},
      {113, "Operation failed to complete"},
      {114, "Cannot translate - Unknown Error Code"},
      {-1, "Cannot translate - Unknown Error Code"},
  };
  // Codes 0 and 100 to 113 have their own texts. 114 and -1 fall back to the unknown-code text.
  for (const auto& row : rows) EXPECT_EQ(translateError(row.code), row.text) << row.code;
}

// Property ids begin 0x6803 and method ids begin 0x6003. LineFeedTerminated sits apart at
// 0x68030100.
TEST_F(DmmTest, PublishedMembersByDispatchId) {
  struct Row {
    automation::DispId id;
    const char* name;
  };
  const Row rows[] = {
      {0x68030000, "CommTimeout"},
      {0x68030001, "CurrentFunction"},
      {0x68030002, "CommPort"},
      {0x68030003, "SystemErrorDescription"},
      {0x68030004, "SystemErrorCode"},
      {0x68030005, "CommSettings"},
      {0x68030006, "DMMType"},
      {0x68030007, "Enabled"},
      {0x60030008, "SetFunction"},
      {0x60030009, "SetResolution"},
      {0x6003000a, "SetRange"},
      {0x6003000b, "SetIntegrationTime"},
      {0x6003000c, "TakeReadingDontWait"},
      {0x6003000d, "InitialiseDMM"},
      {0x6003000e, "TakeReading"},
      {0x6003000f, "ResetDMM"},
      {0x60030010, "ClearDMMErrors"},
      {0x60030011, "SendDataToDMM"},
      {0x60030012, "GetDataFromDMM"},
      {0x60030013, "ShowMessage"},
      {0x60030014, "Beep"},
      {0x60030015, "CommCheck"},
      {0x60030016, "CommOpen"},
      {0x60030017, "CommClose"},
      {0x60030018, "ModeLocal"},
      {0x60030019, "ModeRemote"},
      {0x6003001a, "TranslateError"},
      {0x6003001b, "GetDMMError"},
      {0x6003001c, "AboutBox"},
      {0x6003001d, "AllowCalibration"},
      {0x6003001e, "StoreCalibrationMessage"},
      {0x6003001f, "PerformCalibration"},
      {0x60030020, "RetrieveCalibrationMessage"},
      {0x60030021, "SetReadingMode"},
      {0x60030022, "SetNull"},
      {0x60030023, "ClearReadingsBuffer"},
      {0x60030024, "SetBeeper"},
      {0x68030100, "LineFeedTerminated"},
  };
  const automation::TypeInfo& info = dmm_.typeInfo();
  // The count check ensures no member is published beyond the table.
  EXPECT_EQ(info.members.size(), std::size(rows));
  for (const auto& row : rows) {
    const automation::MemberInfo* m = info.member(row.id);
    ASSERT_NE(m, nullptr) << row.name;
    EXPECT_EQ(m->name, row.name);
  }
  const automation::EventInfo* event = info.event(1);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->name, "ReadingObtained");
  ASSERT_EQ(event->params.size(), 1u);
  // The event's single parameter is by reference.
  EXPECT_TRUE(event->params[0].byRef);
}

TEST_F(DmmTest, ReadOnlyPropertiesRefuseWrites) {
  // These ids are CurrentFunction, SystemErrorDescription and SystemErrorCode. Writes fail with
  // 382 at run time and 387 at design time.
  for (automation::DispId id : {0x68030001, 0x68030003, 0x68030004}) {
    site_.setUserMode(true);
    // The control picks up the mode change only when told the ambient changed.
    dmm_.ambientChanged();
    EXPECT_EQ(dmm_.put(id, Variant(int16_t{5})).number, 382) << id;
    site_.setUserMode(false);
    dmm_.ambientChanged();
    EXPECT_EQ(dmm_.put(id, Variant(int16_t{5})).number, 387) << id;
  }
  EXPECT_EQ(dmm_.SystemErrorCode(), 0);
  // Neither refused write changed the value.
  EXPECT_EQ(dmm_.CurrentFunction(), DMMFunc_Unknown);
}

TEST_F(DmmTest, LateBoundReadingComesBackByReference) {
  open();
  Args args{Variant(0.0)};
  Variant result;
  // A late-bound call by dispatch id to TakeReading writes the fixture's reading 1.2345 back into
  // args[0].
  ASSERT_FALSE(dmm_.call(0x6003000e, args, &result));
  EXPECT_EQ(result.asI4(), DMMErr_None);
  EXPECT_DOUBLE_EQ(args[0].asR8(), 1.2345);
}

TEST_F(DmmTest, PersistedPropertiesRoundTrip) {
  automation::MemoryPropertyBag bag;
  dmm_.writeProperties(bag);
  // A control with only default values writes nothing.
  EXPECT_TRUE(bag.values().empty()) << "defaults are not stored";

  dmm_.setCommPort(3);
  dmm_.setCommSettings("19200,e,7,1");
  dmm_.setCommTimeout(1500);
  dmm_.setDMMType(1);
  dmm_.setEnabled(false);
  dmm_.setLineFeedTerminated(true);
  dmm_.writeProperties(bag);
  // Exactly the six changed properties are stored. The error description is never persisted.
  EXPECT_EQ(bag.values().size(), 6u);
  EXPECT_FALSE(bag.values().count("SystemErrorDescription"));

  DMMControl loaded(site_);
  loaded.initialize();
  loaded.readProperties(bag);
  EXPECT_EQ(loaded.CommPort(), 3);
  EXPECT_EQ(loaded.CommSettings(), "19200,e,7,1");
  EXPECT_EQ(loaded.CommTimeout(), 1500);
  EXPECT_EQ(loaded.DMMType(), 1);
  EXPECT_FALSE(loaded.Enabled());
  EXPECT_TRUE(loaded.LineFeedTerminated());
  EXPECT_EQ(loaded.CurrentFunction(), DMMFunc_Unknown);
  // Values that are not persisted start from their defaults in the loaded control.
  EXPECT_EQ(loaded.SystemErrorDescription(), "No System Error");
}

// Settings that fail to parse, a text timeout and port 0 each fall back to 9600,n,8,2, 3000 and 1.
TEST_F(DmmTest, StoredValuesThatMakeNoSenseGiveTheDefaults) {
  automation::MemoryPropertyBag bag;
  bag.write("CommSettings", Variant("fast please"), Variant());
  bag.write("CommTimeout", Variant("soon"), Variant());
  bag.write("CommPort", Variant(int16_t{0}), Variant());
  DMMControl loaded(site_);
  loaded.readProperties(bag);
  EXPECT_EQ(loaded.CommSettings(), "9600,n,8,2");
  EXPECT_EQ(loaded.CommTimeout(), 3000);
  EXPECT_EQ(loaded.CommPort(), 1);
}

TEST_F(DmmTest, PortSettingsCannotChangeUnderAnOpenPort) {
  // Parity "x" is rejected and the old settings stay.
  dmm_.setCommSettings("9600,x,8,2");
  EXPECT_EQ(dmm_.CommSettings(), "9600,n,8,2");
  open();
  // While the port is open, both port and settings changes are ignored. After closing, they take
  // effect.
  dmm_.setCommPort(2);
  dmm_.setCommSettings("4800,n,8,1");
  EXPECT_EQ(dmm_.CommPort(), 1);
  EXPECT_EQ(dmm_.CommSettings(), "9600,n,8,2");
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommClose), DMMErr_None);
  dmm_.setCommPort(2);
  EXPECT_EQ(dmm_.CommPort(), 2);
}

TEST_F(DmmTest, PortThatCannotOpenIsASystemError) {
  ports_.routeToDevice(2, "/nonexistent/tty-for-dmm-test");
  dmm_.setCommPort(2);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommOpen), DMMErr_System);
  // The open failure's system error number is kept, with a description of it.
  EXPECT_EQ(dmm_.SystemErrorCode(), 2);  // ENOENT
  EXPECT_NE(dmm_.SystemErrorDescription(), "No System Error");
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommCheck), DMMErr_CommNotOpen);

  dmm_.setCommPort(1);
  open();
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommOpen), DMMErr_System) << "already open";
  // Opening an already open port is a system error with code 8005. The open port still works
  // afterwards.
  EXPECT_EQ(dmm_.SystemErrorCode(), 8005);
  EXPECT_EQ(call<dmm::DMMErrs>(dmm_, kDispCommCheck), DMMErr_None);
}

TEST_F(DmmTest, AboutBoxIsShownWithoutWaiting) {
  // AboutBox returns an empty Variant and records one prompt, with no wait for it to be dismissed.
  EXPECT_TRUE(call<automation::Variant>(dmm_, kDispAboutBox).isEmpty());
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0].title, "About DMM Controller");
  EXPECT_EQ(prompts_.shown[0].text.rfind("DMM Controller\nActiveX Control\n", 0), 0u);
  EXPECT_NE(prompts_.shown[0].text.find("\nVersion: 1.0"), std::string::npos);
}

}  // namespace
}  // namespace dmm::test
