package com.tarsel.terra5.cloud;

/**
 * The application's cloud storage as the engine sees it. The engine's
 * requests go to the host the application installs; its answer comes later
 * through the callbacks. With no host installed there is no cloud storage
 * and every request is refused at once with NO_CLOUD_STORAGE.
 */
public class CloudSync {
  protected CloudSync() {}

  /** The refusal of a request when the application has no cloud storage. */
  public static final int NO_CLOUD_STORAGE = -1;

  /**
   * The application's cloud storage. Each request answers 0 when the
   * storage accepted it and will answer through the matching callback for
   * the request's file name, or else an error code.
   */
  public interface Host {
    int isContentAvailable(String fileName);

    int createContent(String path);

    int updateContent(String path);
  }

  private static volatile Host host;

  /** Installs the application's cloud storage (null: none). */
  public static void setHost(Host h) {
    host = h;
  }

  public static int isContentAvailable(String fileName) {
    Host h = host;
    return h == null ? NO_CLOUD_STORAGE : h.isContentAvailable(fileName);
  }

  public static int createContent(String path) {
    Host h = host;
    return h == null ? NO_CLOUD_STORAGE : h.createContent(path);
  }

  public static int updateContent(String path) {
    Host h = host;
    return h == null ? NO_CLOUD_STORAGE : h.updateContent(path);
  }

  public static native void authorizationConfirmationCallback(int errorCode);

  public static native void contentAvailableCallback(String fileName, int errorCode);

  public static native void contentCreatedCallback(String fileName, int errorCode);

  public static native void contentUpdatedCallback(String fileName, int errorCode);

  public static native void contentUpdateNotification(String text);
}
