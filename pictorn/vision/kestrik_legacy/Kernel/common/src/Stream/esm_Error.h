#ifndef ESM_ERROR_H
#define ESM_ERROR_H

#include "ert_Error.h"

ERT_DECLARE_ERROR( esm_Error, ert_Error )
ERT_DECLARE_ERROR( esm_AccessError, esm_Error )
ERT_DECLARE_ERROR( esm_BoundsError, esm_Error )
ERT_DECLARE_ERROR( esm_HandleError, esm_Error )
ERT_DECLARE_ERROR( esm_NotFoundError, esm_Error )

#endif
