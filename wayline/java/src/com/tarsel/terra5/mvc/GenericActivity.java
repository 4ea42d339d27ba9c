package com.tarsel.terra5.mvc;

/** Opens the list screens the engine asks for, handed to the host the application installs (Views). */
public final class GenericActivity {
  private GenericActivity() {}

  public static void startGenericActivity(long activityId, long viewId) {
    Views.host().startGenericActivity(activityId, viewId);
  }

  /** A list screen of a kind of its own: 1 directions, 2 settings. */
  public static void startGenericActivity(long activityId, long viewId, int kind) {
    Views.host().startGenericActivity(activityId, viewId, kind);
  }

  public static void startGenericBackgroundActivity(long viewId) {
    Views.host().startGenericBackgroundActivity(viewId);
  }
}
