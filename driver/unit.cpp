#include "driver/unit.h"

#include <memory>

namespace driver {
namespace {

// Never destroyed: a control that ends while the process exits may still switch its outputs
// off.
std::unique_ptr<Unit>& theUnit() {
  static auto* u = new std::unique_ptr<Unit>;
  return *u;
}

}  // namespace

BoardAccess& Unit::board(BoardId id) {
  switch (id) {
    case BoardId::Term:
      return term.access();
    case BoardId::Mat:
      return matrix.access();
    case BoardId::VSrc:
      return vsrc.access();
    case BoardId::Res:
      return res.access();
    case BoardId::Curr:
      return current.access();
    case BoardId::HiCurr:
      return highCurrent.access();
    case BoardId::HV:
      return hv.access();
    case BoardId::PelorPanel:
      return pelor.panel();
    case BoardId::PelorTime:
      return pelor.timeMarker();
    case BoardId::AC:
      return acSynth.access();
    case BoardId::ACHiFreq:
      return acHiFreq.access();
    case BoardId::Scope100:
      return timeMarker.access();
    case BoardId::CL:
      return cl.access();
    case BoardId::BNC:
      break;
  }
  return bnc.access();
}

Unit& unit() {
  std::unique_ptr<Unit>& u = theUnit();
  if (!u) u = std::make_unique<Unit>();
  return *u;
}

void resetUnit() {
  theUnit() = std::make_unique<Unit>();
}

}  // namespace driver
