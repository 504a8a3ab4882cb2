#include "core/runtime.h"
#include "platform/export.h"
#include "rovart/rova_api.h"

using namespace rova;

ROVA_EXTERN_C void RovaAPI_Clear(void) { GetRuntime().Clear(); }
