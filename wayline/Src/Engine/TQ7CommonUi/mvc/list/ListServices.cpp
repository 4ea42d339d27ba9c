#include "Engine/TQ7CommonUi/mvc/list/ListServices.h"

namespace mvc {

namespace {
ListScreenServices* g_services = nullptr;
}  // namespace

void SetListScreenServices(ListScreenServices* services) { g_services = services; }
ListScreenServices* GetListScreenServices() { return g_services; }

}  // namespace mvc
