package com.tarsel.terra5.host;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

import com.tarsel.terra5.cloud.CloudSync;

/**
 * The cloud storage of the Java tests: records every request the engine
 * makes and answers it from a per-test script (0, accepted, unless
 * scripted); the test gives the later answer through the callbacks.
 * Installed with the tests' application host (ScriptedHost).
 */
public final class ScriptedCloud implements CloudSync.Host {
  private ScriptedCloud() {}

  private static final ScriptedCloud INSTANCE = new ScriptedCloud();
  private static final List<String> requests = new ArrayList<>();
  private static final Map<String, Integer> results = new HashMap<>();

  /** Makes this storage the one the engine's cloud requests go to. */
  public static void install() {
    CloudSync.setHost(INSTANCE);
  }

  public static synchronized List<String> requests() {
    return new ArrayList<>(requests);
  }

  public static synchronized void clear() {
    requests.clear();
    results.clear();
  }

  /** The immediate result of a request for the path (0: the test answers later). */
  public static synchronized void result(String path, int value) {
    results.put(path, value);
  }

  private static synchronized int request(String method, String path) {
    requests.add(method + "(" + path + ")");
    Integer r = results.get(path);
    return r == null ? 0 : r;
  }

  @Override
  public int isContentAvailable(String fileName) {
    return request("isContentAvailable", fileName);
  }

  @Override
  public int createContent(String path) {
    return request("createContent", path);
  }

  @Override
  public int updateContent(String path) {
    return request("updateContent", path);
  }
}
