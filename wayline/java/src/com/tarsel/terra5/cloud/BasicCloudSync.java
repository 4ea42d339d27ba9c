package com.tarsel.terra5.cloud;

/** The plain cloud storage: tells the engine of content changed in the cloud. */
public class BasicCloudSync extends CloudSync {
  public static native void notifyContentUpdated(String text);
}
