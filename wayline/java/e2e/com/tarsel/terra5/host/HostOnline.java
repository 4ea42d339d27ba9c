package com.tarsel.terra5.host;

/** What the drive's host sets in the started engine for the maps list's loopback servers. */
public final class HostOnline {
  private HostOnline() {}

  /**
   * The services directory ("scheme://host:port") the engine asks for its online services and the certificate file
   * of the authority its HTTPS transfers trust; false without an engine.
   */
  public static native boolean useServices(String directory, String authority);

  /** Whether the engine fetched its services list from the directory. */
  public static native boolean servicesLoaded();

  /** The engine's and the shop's connection in words. */
  public static native String state();
}
