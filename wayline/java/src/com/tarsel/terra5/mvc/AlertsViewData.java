package com.tarsel.terra5.mvc;

/** The alert screens' notices from the engine (recorded by this host). */
public final class AlertsViewData {
  private AlertsViewData() {}

  public static void didUpdateAllValues(long viewId, int n) {
    ViewCalls.record("alertsDidUpdateAllValues", viewId, n);
  }

  public static void didUpdateValue(long viewId, int a, int b, int c) {
    ViewCalls.record("alertsDidUpdateValue", viewId, a, b, c);
  }

  public static void releaseAlertsView(long viewId) {
    ViewCalls.record("releaseAlertsView", viewId);
  }
}
