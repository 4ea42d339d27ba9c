package com.tarsel.terra5.mvc;

/** The alert screens' notices from the engine, handed to the host the application installs (Views). */
public final class AlertsViewData {
  private AlertsViewData() {}

  public static void didUpdateAllValues(long viewId, int n) {
    Views.host().alertsDidUpdateAllValues(viewId, n);
  }

  public static void didUpdateValue(long viewId, int a, int b, int c) {
    Views.host().alertsDidUpdateValue(viewId, a, b, c);
  }

  public static void releaseAlertsView(long viewId) {
    Views.host().releaseAlertsView(viewId);
  }
}
