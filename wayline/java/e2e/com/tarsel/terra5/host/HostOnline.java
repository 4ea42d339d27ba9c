package com.tarsel.terra5.host;

/** What the drive's host reads of the started engine's online services. */
public final class HostOnline {
  private HostOnline() {}

  /** Whether the engine fetched its services list from the directory. */
  public static native boolean servicesLoaded();

  /** The engine's and the shop's connection in words. */
  public static native String state();
}
