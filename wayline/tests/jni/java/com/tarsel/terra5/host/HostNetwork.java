package com.tarsel.terra5.host;

/** What the engine holds of the network facts Java reported. */
public final class HostNetwork {
  private HostNetwork() {}

  /**
   * "method simCountry country connected onlineAllowed registered|simOperator|networkOperator|imsi"
   * ("-" for a text not set), or null before start-up has finished.
   */
  public static native String state();

  /** Points the engine's services directory at the address ("scheme://host:port"). */
  public static native void setServicesDirectory(String address);
}
