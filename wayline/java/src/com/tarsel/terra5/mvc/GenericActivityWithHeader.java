package com.tarsel.terra5.mvc;

/** Opens the list screens with a header (recorded by this host). */
public final class GenericActivityWithHeader {
  private GenericActivityWithHeader() {}

  public static void startGenericActivity(long activityId, long viewId) {
    ViewCalls.record("startGenericActivityWithHeader", activityId, viewId);
  }
}
