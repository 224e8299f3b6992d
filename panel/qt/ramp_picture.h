// The ramp window's picture: a staircase rising (ramping up) or falling (ramping down) with an
// arrow along it and a high-voltage flash, in warning colours. Painted, so no image files ship.
#pragma once

#include <QPixmap>

namespace panel {

QPixmap rampPicture(bool rampUp, int side);

}  // namespace panel
