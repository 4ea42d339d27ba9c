package com.tarsel.terra5.mvc;

/** Opens the alert screens (recorded by this host). */
public final class AlertsActivity {
  private AlertsActivity() {}

  public static void createView(long activityId, long viewId) {
    ViewCalls.record("createAlertsView", activityId, viewId);
  }
}
