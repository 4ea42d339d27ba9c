package com.tarsel.terra5.mvc;

/** Opens the list screens the engine asks for (recorded by this host). */
public final class GenericActivity {
  private GenericActivity() {}

  public static void startGenericActivity(long activityId, long viewId) {
    ViewCalls.record("startGenericActivity", activityId, viewId);
  }

  /** A list screen of a kind of its own: 1 directions, 2 settings. */
  public static void startGenericActivity(long activityId, long viewId, int kind) {
    ViewCalls.record("startGenericActivity", activityId, viewId, kind);
  }

  public static void startGenericBackgroundActivity(long viewId) {
    ViewCalls.record("startGenericBackgroundActivity", viewId);
  }
}
