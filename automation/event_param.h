// An event row's parameter by name and type alone. Setting the fields by name keeps the rows
// free of missing-initializer warnings that a braced row would give.
#pragma once

#include "automation/dispatch.h"

namespace automation {

inline ParamInfo eventParam(const char* name, VarType type) {
  ParamInfo p;
  p.name = name;
  p.type = type;
  return p;
}

}  // namespace automation
