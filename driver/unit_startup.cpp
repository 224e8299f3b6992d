#include "driver/unit_startup.h"

#include <array>
#include <cmath>
#include <string>

#include "driver/bexa_channel.h"
#include "driver/driver_state.h"
#include "driver/error_codes.h"
#include "driver/host_form.h"
#include "driver/output_control.h"
#include "driver/pauses.h"
#include "driver/progress_forms.h"
#include "driver/unit.h"

namespace driver {
namespace {

enum StartupText {
  kTextUnitTitle = 602,
  kTextTestMode = 603,
  kTextStartingUp = 605,
  kTextShuttingDown = 606,
};

constexpr int kProgressSteps = 14;
constexpr uint32_t kLampPauseMs = 50;
constexpr uint32_t kBeforeCloseMs = 300;
constexpr uint32_t kShutdownFirstStepMs = 10, kAfterLinkClosedMs = 100;
constexpr double kShutdownSteps = 19;
constexpr uint8_t kHvVersionWithFullRange = 3;

// The board initialisations in their order: the operation, the progress after it (step n of
// 14) and the text a board that cannot be initialised adds to the message list.
using BoardOperation = uint8_t (*)(Unit&);
struct BoardStep {
  BoardOperation initialise;
  int progressStep;
  int missingText;
};
// clang-format off
const std::array<BoardStep, 10> kAfterLampTest = {{
    {[](Unit& u) { return u.vsrc.VSrcSetBaseAddress(); },           4,  kErrInitVSource},
    {[](Unit& u) { return u.cl.CLSetBaseAddress(); },               5,  kErrInitCL},
    {[](Unit& u) { return u.res.ResSetBaseAddress(); },             6,  kErrInitRes},
    {[](Unit& u) { return u.matrix.MatSetBaseAddress(); },          0,  kErrInitMatrix},  // sets 50 directly
    {[](Unit& u) { return u.current.ISetBaseAddress(); },           8,  kErrInitCurrent},
    {[](Unit& u) { return u.acSynth.ACSetBaseAddress(); },          9,  kErrInitACSynth},
    {[](Unit& u) { return u.hv.HVSetBaseAddress(); },               10, kErrInitHV},
    {[](Unit& u) { return u.highCurrent.HISetBaseAddress(); },      11, kErrInitHighCurrent},
    {[](Unit& u) { return u.timeMarker.TimeSetBaseAddress(); },     12, kErrInitScope100MHz},
    {[](Unit& u) { return u.acHiFreq.ACHiFreqSetBaseAddress(); },   13, kErrInitACHiFreq},
}};

// What shutdown puts in its safe state, in its order.
const std::array<BoardOperation, 8> kShutdownDisconnects = {
    [](Unit& u) { return u.vsrc.VSrcDisconnect(); },
    [](Unit& u) { return u.highCurrent.HIDisconnect(); },
    [](Unit& u) { return u.current.IDisconnect(); },
    [](Unit& u) { return u.acSynth.ACDisconnect(); },
    [](Unit& u) { return u.bnc.BNCDisconnect(); },
    [](Unit& u) { return u.cl.CLDisconnect(); },
    [](Unit& u) { return u.res.ResDisconnect(); },
    [](Unit& u) { return u.timeMarker.TimeStop(); },
};
// clang-format on
constexpr uint8_t kMatrixProgress = 50;

constexpr std::array<uint8_t, 7> kLampOrder = {9, 5, 1, 2, 4, 6, 7};

uint8_t progressOfStep(int n) {
  return static_cast<uint8_t>(std::lround(n * 100.0 / kProgressSteps));
}

std::string translated(uint8_t code) {
  const DriverState& st = driverState();
  std::string text;
  TranslateErrorCode(st.texts, st.locale(), code, text);
  return text;
}

// The terminal lamps light one after another, then go out in the same order.
void lampTest() {
  for (uint8_t state : {1, 0}) {
    for (size_t i = 0; i < kLampOrder.size(); ++i) {
      if (i > 0) SleepMs(kLampPauseMs);
      unit().term.TermSetLED(kLampOrder[i], state);
    }
    if (state == 1) SleepMs(kLampPauseMs);
  }
}

class Startup {
 public:
  explicit Startup(bool silent) : silent_(silent) {}

  uint8_t run() {
    DriverState& st = driverState();
    if (!silent_) {
      form_.show(localText(kTextStartingUp));
      yieldToHost();
    }
    uint8_t result = kErrNone;
    if (!BexaIsCommsOpen()) {
      result = kErrNotConnected;
    } else {
      setProgress(0);
      st.unitState = kUnitStartingUp;
      result = BexaBusInitialise();
      if (result == kErrNone) {
        setProgress(progressOfStep(1));
        initialiseBoards();
        showMessages();
      }
      TerminalsAllOff(false);
      setProgress(100);
    }
    setHvVersionFlag();
    if (result != kErrNone) {
      st.unitState = kUnitStopped;
      form_.close();
      return result;
    }
    setProgress(100);
    result = unit().vsrc.VSrcCheckCalFactors();
    if (result != kErrNone && !silent_) {
      if (platform::Prompts* prompts = hostPrompts())
        prompts->messageBox(st.unitName, translated(result), platform::MessageIcon::Critical);
    }
    st.unitState = kUnitRunning;
    if (!silent_) {
      SleepMs(kBeforeCloseMs);
      form_.close();
    }
    return result;
  }

 private:
  void setProgress(uint8_t percent) {
    driverState().startupProgress = percent;
    form_.setProgress(percent);
  }

  void initialiseBoard(BoardOperation initialise, int missingText) {
    const uint8_t r = initialise(unit());
    if (r == kErrNone) return;
    messages_ += translated(static_cast<uint8_t>(missingText)) + "\r";
    failed_ = true;
  }

  void initialiseBoards() {
    initialiseBoard([](Unit& u) { return u.term.TermSetBaseAddress(); }, kErrInitTerminalRelay);
    setProgress(progressOfStep(2));
    lampTest();
    setProgress(progressOfStep(3));
    for (const BoardStep& step : kAfterLampTest) {
      initialiseBoard(step.initialise, step.missingText);
      setProgress(step.progressStep == 0 ? kMatrixProgress : progressOfStep(step.progressStep));
    }
    if (driverState().settings.pelor) {
      unit().pelor.PelorFPSetBaseAddress();
      unit().pelor.PelorTMSetBaseAddress();
    }
  }

  void showMessages() {
    const DriverState& st = driverState();
    const bool test = st.settings.testMode;
    if (test && st.settings.pelor) return;
    platform::Prompts* prompts = hostPrompts();
    if (!prompts) return;
    const std::string& title = localText(kTextUnitTitle);
    if (failed_) {
      const std::string text = test ? messages_ + "\r" + localText(kTextTestMode) : messages_;
      prompts->messageBox(title, text, platform::MessageIcon::Critical);
    } else if (test) {
      prompts->messageBox(title, localText(kTextTestMode), platform::MessageIcon::Warning);
    }
  }

  // Old high-voltage firmware takes half the control voltage on its top range.
  static void setHvVersionFlag() {
    BoardInfo info;
    Unit& u = unit();
    const bool old =
        u.hv.HVGetInfo(info) == kErrNone && info.present && info.major < kHvVersionWithFullRange;
    u.vsrc.setHvVersionFlag(!old);
  }

  bool silent_;
  ProgressForm form_;
  std::string messages_;
  bool failed_ = false;
};

}  // namespace

uint8_t StartupUnit(bool bSilentStartup) {
  return Startup(bSilentStartup).run();
}

void ShutdownUnit() {
  ProgressForm form;
  form.show(localText(kTextShuttingDown));
  auto showStep = [&form](int n) { form.setProgress(n * 100 / kShutdownSteps); };
  if (BexaIsCommsOpen()) {
    driverState().unitState = kUnitShuttingDown;
    TerminalsAllOff(false);
    showStep(1);
    SleepMs(kShutdownFirstStepMs);
  }
  int step = 2;
  for (BoardOperation disconnect : kShutdownDisconnects) {
    disconnect(unit());
    showStep(step++);
  }
  BexaCommsClose();
  showStep(10);
  SleepMs(kAfterLinkClosedMs);
  form.close();
}

}  // namespace driver
