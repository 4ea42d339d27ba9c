package com.tarsel.terra5.mvc;

/** Opens the list screens the engine asks for (recorded by this host). */
public final class GenericActivity {
  private GenericActivity() {}

  public static void startGenericActivity(long activityId, long viewId) {
    ViewCalls.record("startGenericActivity", activityId, viewId);
  }

  public static void startGenericBackgroundActivity(long viewId) {
    ViewCalls.record("startGenericBackgroundActivity", viewId);
  }
}
