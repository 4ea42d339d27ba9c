/*
 * Projects a coordinate onto the main map's view and packs the resulting x and y into one integer.
 * A missing map, an invalid coordinate and a failed projection all give 0, so callers cannot tell
 * these cases apart.
 */
#include "Engine/TQ7CommonUi/mvc/MapScreenPosition.h"

#include <MapServiceApi.h>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"

namespace mvc {

int64 MainMapScreenPosition(double latitude, double longitude) {
  tq7Api::IMapService* main =
      CTQ7CommonUiAugRealController::HasInstance() ? CTQ7CommonUiAugRealController::GetInstance()->GetMapService()
                                                   : nullptr;
  if (!main) return 0;
  const tq7ApiImpl::TCoordinates at(latitude, longitude, 0);
  if (!at.IsValid()) return 0;
  vec2i point(0, 0);
  if (main->GetScreenPosition(point, at) != 0) return 0;
  return PackScreenPosition(point.x, point.y);
}

}  // namespace mvc
