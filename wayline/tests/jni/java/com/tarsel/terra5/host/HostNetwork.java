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

  /** The common UI's notice of the online mode's connection; false before start-up has finished. */
  public static native boolean onlineStatus(boolean connected);

  /** The online helper shows the page (null: a string without text) or closes the view. */
  public static native boolean webPage(String url, boolean close);
}
