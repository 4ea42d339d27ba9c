package android.content.res;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;

/** Host stand-in: the assets are the files below one folder. */
public final class AssetManager {
  /** Read by the native AAssetManager_fromJava. */
  private final String root;

  public AssetManager(String root) {
    this.root = root;
  }

  public String getRoot() {
    return root;
  }

  public InputStream open(String fileName) throws IOException {
    return new FileInputStream(new File(root, fileName));
  }
}
