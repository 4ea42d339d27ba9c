#ifndef VISION_OPENED_POSE_PARTS_H
#define VISION_OPENED_POSE_PARTS_H

// The advanced feature-vector creator with its pose parts' orientation rule
// made reachable from outside.

#include "vfv_CueModelFvc.h"

namespace vision_test
{
	struct OpenedPoseParts : vfv_AdvancedFvc
	{
		using vfv_PoseFvcParts::limitedOrientation;
	};
}

#endif
