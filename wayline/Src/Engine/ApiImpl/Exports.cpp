// libwayline.so: the public interface's entry points come from the services
// manager's archive, linked whole.
#include <ServicesManager.h>
