package com.tarsel.terra5.mvc;

/** Opens the list screens with a header, handed to the host the application installs (Views). */
public final class GenericActivityWithHeader {
  private GenericActivityWithHeader() {}

  public static void startGenericActivity(long activityId, long viewId) {
    Views.host().startGenericActivityWithHeader(activityId, viewId);
  }
}
