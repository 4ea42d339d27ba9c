package com.tarsel.terra5.mvc;

/** Opens the alert screens, handed to the host the application installs (Views). */
public final class AlertsActivity {
  private AlertsActivity() {}

  public static void createView(long activityId, long viewId) {
    Views.host().createAlertsView(activityId, viewId);
  }
}
