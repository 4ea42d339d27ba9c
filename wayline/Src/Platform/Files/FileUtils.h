// tq7PFiles: file-system operations on UTF-16 paths ('/' separated; the C
// library sees their UTF-8 form): path text, size and attribute queries,
// deleting, moving and copying files, folder trees, a copy with progress.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

// Deletes the object through its virtual destructor and clears the pointer.
template <typename T>
inline void tq7SafeDelete(T*& p) {
  delete p;
  p = nullptr;
}

class tq7PFiles {
 public:
  // Told after every block of a copy with progress; false cancels the copy.
  class PCopyFileListener {
   public:
    virtual ~PCopyFileListener() {}
    virtual bool OnCopyProgress(uint32 copied, uint32 total) = 0;
  };

  // Copy buffer sizes tried in turn by CopyFileWithProgress.
  static const uint32 kCopyBufferSizes[4];

  // --- path text (in place) ---
  // Appends component (a '\\' in between unless path is empty or ends in a
  // separator), then turns every '\\' into '/'. For internal paths only.
  static int32 AppendPath(tq7PWString& path, const wchar* component);
  // Appends a single file or folder name that comes from outside (server
  // replies, catalogue items): refused (false, path unchanged) when the name
  // is empty, ".", ".." or holds '/', '\\' or a control character, so that
  // it can never leave the folder in path.
  static bool AppendName(tq7PWString& path, const wchar* name);
  static void StripFolder(tq7PWString& path);
  static void GetParentFolder(tq7PWString& path);
  static void GetExtension(tq7PWString& name);
  static int32 RemoveExtension(tq7PWString& name);
  static bool IsAbsolutePath(const wchar* path);

  // --- queries ---
  // All ones when the file does not exist.
  static uint64 GetFileSize(const wchar* path);
  static int32 GetFileAttributes(const wchar* path, bool& readOnly, bool& second, bool& hidden);
  static bool CanCreateFile(const wchar* path, bool& exists);
  static bool Exists(const wchar* path);
  static bool IsFolder(const wchar* path);

  // --- files ---
  static bool DeleteFile(const wchar* path);
  // Without replace an existing target is kept and the move fails. The
  // target is replaced atomically by rename; across volumes the file is
  // copied beside the target, renamed over it and only then the source is
  // deleted, so a failure never loses the old target.
  static bool MoveFile(const wchar* source, const wchar* target, bool replace);
  static bool CopyFile(const wchar* source, const wchar* target, bool replace);
  static bool CopyFileWithProgress(PCopyFileListener* listener, const wchar* source,
                                   const wchar* target, bool replace);
  static bool TransferFiles(const wchar* sourceFolder, const wchar* targetFolder, bool move,
                            const wchar* pattern, bool replace);

  // --- folders ---
  static bool MakeDir(const wchar* path);
  static bool CreateFolder(const wchar* path);
  // True when the folder and everything below it are gone.
  static bool DeleteFolder(const wchar* path);
  // True when the tree is gone, or was not there to begin with.
  static bool RemoveTree(const wchar* path);

 private:
  static void NoteSpaceFailure(const wchar* source, const wchar* target);
};
