#include "driver/temperature_tables.h"

namespace driver {

void LoadConversionTables() {}

}  // namespace driver
