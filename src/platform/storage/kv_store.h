#pragma once
// Saved progress: a small key-value store kept in one SQLite file, progress.db, in the data
// directory. Values change in memory at once and reach the file only at flush(), in one
// transaction, so a crash or a kill leaves the file with either the old or the new values.
// A file that cannot be read is moved aside (kept, never deleted) and the game goes on with an
// empty store. One store at a time writes a data directory (a lock on the directory, held
// while open); another one opening it meanwhile reads the file but never writes it, so two
// running copies cannot undo each other's progress.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace fw {

class KeyValueStore {
 public:
  // Other: a value of another storage class (real, blob) written by some other program; the
  // typed getters treat it as absent and flush leaves it alone unless the key is overwritten.
  enum class Kind { None, Int, Text, Other };

  static constexpr const char* kFileName = "progress.db";

  KeyValueStore();
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Creates dataDir when needed and reads dataDir/progress.db. Changes not flushed yet (also
  // those made before any open) are kept on top of what was read and reach the file at the
  // next flush. False when no file could be used: the store then lives in memory only.
  bool open(const std::string& dataDir);
  // Forgets the file (unflushed changes are dropped, as they would be by a crash) and empties
  // the store.
  void close();
  bool isOpen() const;
  // Open but never written: the file or its directory is read-only, or another store holds the
  // directory.
  bool isReadOnly() const { return readOnly_; }
  // Where an unreadable file was moved at open ("" when it was not), so the player can be told.
  const std::string& movedAsideTo() const { return movedAsideTo_; }
  void forgetMovedAside() { movedAsideTo_.clear(); }
  // Full path of the file in use, or empty.
  const std::string& path() const { return path_; }

  bool hasKey(const std::string& key) const;
  Kind kind(const std::string& key) const;
  // The stored value, or def when the key is absent or holds another kind of value. Integers
  // outside the int range read as def through getInt and in full through getInt64.
  int getInt(const std::string& key, int def = 0) const;
  std::int64_t getInt64(const std::string& key, std::int64_t def = 0) const;
  std::string getString(const std::string& key, const std::string& def = {}) const;
  void setInt(const std::string& key, std::int64_t value);
  void setString(const std::string& key, const std::string& value);
  void deleteKey(const std::string& key);
  void deleteAll();
  // Writes every change since the last flush in one transaction. True when the file holds
  // the store's values; false in memory-only mode or when the write failed (the changes stay
  // pending and the next flush tries again; the failure is logged).
  bool flush();
  // Changes made since the last successful flush.
  bool hasPendingChanges() const { return clearAll_ || !dirty_.empty(); }
  // Keys present, in key order.
  std::set<std::string> keys() const;

 private:
  struct Value {
    Kind kind = Kind::None;
    std::int64_t i = 0;
    std::string s;
  };
  struct Db;

  bool openFile(std::string& error, int& code);
  bool loadAll(std::string& error, int& code);
  void moveAside(const std::string& why);
  bool writePending(std::string& error, int& code);
  void markEverythingDirty();

  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  bool clearAll_ = false;
  std::string path_;
  std::unique_ptr<Db> db_;
  int dirLock_ = -1;  // the data directory, flock()ed while this store may write it
  bool readOnly_ = false;
  std::string movedAsideTo_;
  std::string lastFlushError_;  // a save failure is logged once until a save works again
};

// The process-wide store the game's settings use. Before open() it is an in-memory store.
class Prefs {
 public:
  static bool open(const std::string& dataDir) { return store().open(dataDir); }
  static KeyValueStore& store();

  static bool hasKey(const std::string& key) { return store().hasKey(key); }
  static KeyValueStore::Kind kind(const std::string& key) { return store().kind(key); }
  static int getInt(const std::string& key, int def = 0) { return store().getInt(key, def); }
  static std::string getString(const std::string& key, const std::string& def = {}) {
    return store().getString(key, def);
  }
  static void setInt(const std::string& key, std::int64_t v) { store().setInt(key, v); }
  static void setString(const std::string& key, const std::string& v) { store().setString(key, v); }
  static void deleteKey(const std::string& key) { store().deleteKey(key); }
  static void deleteAll() { store().deleteAll(); }
  static bool flush() { return store().flush(); }
  // Back to an empty in-memory store with no file (tests).
  static void close() { store().close(); }
};

}  // namespace fw
