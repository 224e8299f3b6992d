// The conversion tables behind PRT and thermocouple simulation, loaded once at driver
// initialisation. Not built yet: loading finds no tables, so no temperature function has a
// conversion to use.
#pragma once

namespace driver {

void LoadConversionTables();

}  // namespace driver
