// The location details' alert side: a place is an alert when the Alerts
// store holds it, its switch is the stored alert's, and the alert editor
// opens for it. The screens' registration installs it.
#pragma once

namespace mvc {

void UseLocationAlerts();

}  // namespace mvc
