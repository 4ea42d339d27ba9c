package com.tarsel.terra5.host;

/** What the drive's host asks the started engine beside the bridge. */
public final class HostDrive {
  private HostDrive() {}

  /** The installed maps as "id name" lines; null without an engine. */
  public static native String installedMaps();

  /** The id of the installed map at the position, -1 for none, -2 without an engine. */
  public static native int mapAtPosition(double lat, double lon);
}
