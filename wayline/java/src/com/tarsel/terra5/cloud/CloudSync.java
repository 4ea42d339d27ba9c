package com.tarsel.terra5.cloud;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The application's cloud storage as the engine sees it. The host of this
 * build records every request and answers it from a per-test script (0,
 * accepted, unless scripted); the answer itself comes later through the
 * callbacks.
 */
public class CloudSync {
  protected CloudSync() {}

  private static final List<String> requests = new ArrayList<>();
  private static final Map<String, Integer> results = new HashMap<>();

  public static synchronized List<String> requests() {
    return new ArrayList<>(requests);
  }

  public static synchronized void clear() {
    requests.clear();
    results.clear();
  }

  /** The immediate result of a request for the path (0: Java answers later). */
  public static synchronized void result(String path, int value) {
    results.put(path, value);
  }

  private static synchronized int request(String method, String path) {
    requests.add(method + "(" + path + ")");
    Integer r = results.get(path);
    return r == null ? 0 : r;
  }

  public static int isContentAvailable(String fileName) {
    return request("isContentAvailable", fileName);
  }

  public static int createContent(String path) {
    return request("createContent", path);
  }

  public static int updateContent(String path) {
    return request("updateContent", path);
  }

  public static native void authorizationConfirmationCallback(int errorCode);

  public static native void contentAvailableCallback(String fileName, int errorCode);

  public static native void contentCreatedCallback(String fileName, int errorCode);

  public static native void contentUpdatedCallback(String fileName, int errorCode);

  public static native void contentUpdateNotification(String text);
}
