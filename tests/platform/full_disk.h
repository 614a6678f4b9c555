/*
 * Wraps SQLite's default file system in a copy that differs in how files are opened, and makes
 * that copy the default while an object of the class lives. Opening a file opens the real one in
 * the same memory block and hands SQLite a method table whose entries forward to it, with the
 * write entry checking a switch first. The layer's state is static, so one instance at a time may
 * be installed, and databases meant to pass through it must be opened after construction.
 */
#pragma once
// A disk that can run full on command: while installed, SQLite's files go through a thin layer
// over its own file system that refuses every write with "disk full" while `full` is set.
// Reads, locks and everything else pass through untouched.

#include <sqlite3.h>

namespace parklot::prefs_test {

class FullDisk {
 public:
  FullDisk() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "parklot-test-full-disk";
    // SQLite allocates this many bytes for each open file: room for the wrapper's header followed
    // directly by whatever the real file system needs.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDisk() {
    // The real system is registered again as the default, so databases opened later go straight to
    // it.
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Neither constructor nor destructor touches this, so a value set by one test stays until it is
  // cleared.
  static inline bool full = false;

 private:
  struct File {
    sqlite3_file base;
    // The real file starts right behind this header, inside the block sized by szOsFile.
    sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_file* Inner(sqlite3_file* file) { return reinterpret_cast<File*>(file)->inner(); }

  static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    sqlite3_file* inner = Inner(file);
    // Cleared first so that a null after the call means the real open left nothing to close.
    // Passing that null outward tells SQLite not to call xClose on this file.
    inner->pMethods = nullptr;
    const int rc = real_->xOpen(real_, name, inner, flags, out_flags);
    if (inner->pMethods == nullptr) {
      file->pMethods = nullptr;
      return rc;
    }
    // The open files share this one table. That works because each entry looks up the methods of
    // the real file behind the handle it receives.
    methods_ = *inner->pMethods;
    methods_.xClose = [](sqlite3_file* f) { return Inner(f)->pMethods->xClose(Inner(f)); };
    methods_.xRead = [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
      return Inner(f)->pMethods->xRead(Inner(f), buffer, amount, offset);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
      // Refused before the real file is touched, so no part of the block gets written.
      if (full) return SQLITE_FULL;
      return Inner(f)->pMethods->xWrite(Inner(f), buffer, amount, offset);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return Inner(f)->pMethods->xTruncate(Inner(f), size); };
    methods_.xSync = [](sqlite3_file* f, int flags) { return Inner(f)->pMethods->xSync(Inner(f), flags); };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      return Inner(f)->pMethods->xFileSize(Inner(f), size);
    };
    methods_.xLock = [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xLock(Inner(f), lock); };
    methods_.xUnlock = [](sqlite3_file* f, int lock) { return Inner(f)->pMethods->xUnlock(Inner(f), lock); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Inner(f)->pMethods->xCheckReservedLock(Inner(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Inner(f)->pMethods->xFileControl(Inner(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return Inner(f)->pMethods->xSectorSize(Inner(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Inner(f)->pMethods->xDeviceCharacteristics(Inner(f));
    };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Inner(f)->pMethods->xShmMap(Inner(f), page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Inner(f)->pMethods->xShmLock(Inner(f), offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { Inner(f)->pMethods->xShmBarrier(Inner(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int remove) { return Inner(f)->pMethods->xShmUnmap(Inner(f), remove); };
    // Memory-mapped reads would bypass the layer; without them SQLite reads through xRead.
    methods_.iVersion = 2;
    // SQLite looks at these two entries from version 3 of the table on, so version 2 above keeps
    // them out of use.
    methods_.xFetch = nullptr;
    methods_.xUnfetch = nullptr;
    file->pMethods = &methods_;
    return rc;
  }

  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline sqlite3_io_methods methods_{};
};

}  // namespace parklot::prefs_test
