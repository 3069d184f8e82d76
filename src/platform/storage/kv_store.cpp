/*
 * Holds typed key/value pairs in memory and saves them to one SQLite table. open loads the table
 * into values_, getters read that map, and setters change it and note the key in dirty_ or, for
 * deleteAll, set clearAll_. Nothing reaches the disk until flush writes the noted changes in one
 * transaction. When no usable file can be opened, db_ is null and the same calls work on memory
 * alone; changes made then are carried into the next open.
 */
#include "platform/storage/kv_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/log/log.h"

namespace fw {

namespace fs = std::filesystem;

// Rollback journal with synchronous=FULL: the commit is durable once flush returns, and at
// rest the store is the single file progress.db (no -wal/-shm beside it to be lost when the
// file is copied or moved). Flushes are rare, so WAL's faster commits buy nothing here.
struct KeyValueStore::Db {
  sqlite3* handle = nullptr;
  ~Db() {
    // SQLite usually hands out a handle even when opening fails, so it is closed here on failed
    // opens too.
    if (handle) sqlite3_close_v2(handle);
  }
};

namespace {

constexpr int kBusyTimeoutMs = 2000;

// A statement that finalises itself.
class Stmt {
 public:
  // A failed prepare leaves s_ null, which sqlite3_finalize accepts, so the destructor needs no
  // check.
  Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && s_; }
  int rc() const { return rc_; }
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
  int rc_ = SQLITE_OK;
};

// error and code are written on failure alone; callers can leave their earlier values in place on
// success.
bool exec(sqlite3* db, const char* sql, std::string& error, int& code) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return true;
  code = rc;
  error = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return false;
}

// Returns false so that callers can return its result directly. Call it before any other use of
// the connection, because the next SQLite call may replace the message.
bool failed(sqlite3* db, int rc, std::string& error, int& code) {
  code = rc;
  error = sqlite3_errmsg(db);
  return false;
}

// Codes that say "someone else holds the file" or "out of memory" rather than "this file is bad".
bool isTransient(int code) {
  // openFile turns on extended codes, which keep the primary code in the low byte.
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff gives 5, SQLITE_BUSY.
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ||
         primary == SQLITE_INTERRUPT;
}

bool isCorruption(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite's integrity report runs over several lines; the log wants one.
std::string reportOnOneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      // The length is checked at line breaks, so a long line is kept whole and the cut falls
      // between two problems.
      if (out.size() > 160) return out + "; ...";
      out += "; ";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

KeyValueStore::KeyValueStore() = default;
// Does not flush: changes still pending are lost with the object.
KeyValueStore::~KeyValueStore() {
  if (dirLock_ >= 0) ::close(dirLock_);
}

bool KeyValueStore::isOpen() const { return db_ != nullptr; }

// Discards pending changes, unlike open, which carries them over. Flush first if they matter.
void KeyValueStore::close() {
  db_.reset();
  if (dirLock_ >= 0) ::close(dirLock_);
  dirLock_ = -1;
  readOnly_ = false;
  lastFlushError_.clear();
  path_.clear();
  values_.clear();
  dirty_.clear();
  clearAll_ = false;
}

bool KeyValueStore::open(const std::string& dataDir) {
  db_.reset();
  path_.clear();
  if (dirLock_ >= 0) ::close(dirLock_);
  dirLock_ = -1;
  readOnly_ = false;
  lastFlushError_.clear();
  // What the old file (or the in-memory phase) held is replaced by the file's contents; only
  // the unflushed changes carry over.
  std::map<std::string, Value, std::less<>> pending;
  // A dirty key with no entry in values_ is a deletion. It is left out of pending, and the merge
  // at the end of open reads that absence as an erase.
  for (auto& k : dirty_) {
    auto it = values_.find(k);
    if (it != values_.end()) pending.emplace(k, it->second);
  }
  bool pendingClear = clearAll_;

  std::error_code ec;
  if (dataDir.empty()) {
    Log::error("STORE: no data directory; progress is kept in memory only");
  } else if (fs::exists(dataDir, ec) && !fs::is_directory(dataDir, ec)) {
    // create_directories returns false for a directory that already exists, so the branch below
    // tests ec and not the result.
    Log::error("STORE: data directory " + dataDir + " is not a directory; progress is kept in memory only");
  } else if (fs::create_directories(dataDir, ec); ec) {
    Log::error("STORE: cannot create data directory " + dataDir + " (" + ec.message() +
               "); progress is kept in memory only");
  } else {
    path_ = (fs::path(dataDir) / kFileName).string();
    // The lock sits on the directory, so it stays in force when moveAside renames the database. It
    // lasts as long as this descriptor is open.
    dirLock_ = ::open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // LOCK_NB makes the call return at once. EWOULDBLOCK alone means another holder; if locking
    // fails for another reason, the open goes on as a normal writable one.
    const bool otherCopy = dirLock_ >= 0 && ::flock(dirLock_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (otherCopy) {
      ::close(dirLock_);
      dirLock_ = -1;
      // Must be set before openFile, which picks its open flags from it.
      readOnly_ = true;
    }
    std::string error;
    int code = SQLITE_OK;
    bool ok = openFile(error, code) && loadAll(error, code);
    if (otherCopy) {
      if (!ok) {
        // Whatever is wrong with the file is for the copy that holds it to find out.
        Log::error("STORE: " + path_ + " is in use by another running copy of the game and cannot be read (" +
                   error + "); progress is kept in memory only");
        db_.reset();
        path_.clear();
        values_.clear();
      } else {
        Log::error("STORE: " + dataDir + " is in use by another running copy of the game; this one shows the saved progress but will not save");
      }
      ok = true;  // handled
    }
    // One retry with a fresh file. Transient errors are excluded because they say nothing against
    // the file: moving it aside would take good progress away from whoever is using it.
    if (!otherCopy && !ok && !isTransient(code)) {
      // The connection has to be closed before the file under it is renamed.
      db_.reset();
      // symlink_status looks at the link itself, so a dangling link counts as existing and is
      // moved as well.
      bool existed = fs::exists(fs::symlink_status(path_, ec));
      if (existed) moveAside(error);
      error.clear();
      code = SQLITE_OK;
      ok = openFile(error, code) && loadAll(error, code);
    }
    if (otherCopy) {
    } else if (!ok) {
      if (isTransient(code))
        Log::error("STORE: " + path_ + " is in use by another program (" + error +
                   "); progress is kept in memory only");
      else
        Log::error("STORE: cannot use " + path_ + " (" + error +
                   "); progress is kept in memory only");
      db_.reset();
      path_.clear();
      values_.clear();
    } else if (sqlite3_db_readonly(db_->handle, "main") == 1) {
      // SQLite may fall back to a read-only connection when the file is write-protected, so the
      // successful open above does not prove that saving works.
      readOnly_ = true;
      Log::error("STORE: " + path_ + " is read-only; progress will not be saved");
    }
  }
  if (!db_) values_.clear();

  // Unflushed changes go on top of what was read.
  if (pendingClear) {
    // The clear goes before the single keys, as in writePending. With a=1 and b=2 in the file and
    // deleteAll followed by a=5 pending, the result is a=5 and no b.
    values_.clear();
    clearAll_ = true;
  }
  for (auto& k : dirty_) {
    auto it = pending.find(k);
    if (it != pending.end())
      values_[k] = it->second;
    else
      values_.erase(k);
  }
  // True means that a database is open, possibly read-only; flush can still refuse to save.
  return db_ != nullptr;
}

// Needs path_ and readOnly_ set. On failure db_ stays non-null, and the caller has to reset it.
bool KeyValueStore::openFile(std::string& error, int& code) {
  db_ = std::make_unique<Db>();
  int rc = sqlite3_open_v2(path_.c_str(), &db_->handle,
                           readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    code = rc;
    error = db_->handle ? sqlite3_errmsg(db_->handle) : sqlite3_errstr(rc);
    return false;
  }
  sqlite3_extended_result_codes(db_->handle, 1);
  sqlite3_busy_timeout(db_->handle, kBusyTimeoutMs);
  // The first statements read the header: a file that is not a database fails here.
  if (!exec(db_->handle, "PRAGMA journal_mode=DELETE", error, code)) return false;
  if (!exec(db_->handle, "PRAGMA synchronous=FULL", error, code)) return false;
  {
    Stmt check(db_->handle, "PRAGMA quick_check");
    if (!check.ok()) return failed(db_->handle, check.rc(), error, code);
    // quick_check answers with a single row "ok" or with rows describing problems, so the first
    // row decides.
    int rc2 = sqlite3_step(check.get());
    if (rc2 != SQLITE_ROW) return failed(db_->handle, rc2, error, code);
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!text || std::string_view(text) != "ok") {
      code = SQLITE_CORRUPT;
      error = std::string("integrity check: ") + reportOnOneLine(text ? text : "no answer");
      return false;
    }
  }
  // A read-only connection cannot create the table. If it is missing, preparing the query in
  // loadAll fails instead.
  if (readOnly_) return true;
  return exec(db_->handle,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)",
              error, code);
}

bool KeyValueStore::loadAll(std::string& error, int& code) {
  values_.clear();
  Stmt q(db_->handle, "SELECT key, value FROM prefs");
  if (!q.ok()) return failed(db_->handle, q.rc(), error, code);
  int rc;
  while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    if (!k) continue;
    // The byte count is used so that a key containing a zero byte is not cut short. It is asked
    // for after the text, since fetching the text may convert the value.
    std::string key(k, size_t(sqlite3_column_bytes(q.get(), 0)));
    Value v;
    switch (sqlite3_column_type(q.get(), 1)) {
      case SQLITE_INTEGER:
        v.kind = Kind::Int;
        v.i = sqlite3_column_int64(q.get(), 1);
        break;
      case SQLITE_TEXT: {
        v.kind = Kind::Text;
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
        v.s.assign(t ? t : "", size_t(sqlite3_column_bytes(q.get(), 1)));
        break;
      }
      default:
        // Reals and blobs are remembered by key alone: hasKey finds them, the typed getters return
        // their default, and writePending leaves their rows as they are.
        v.kind = Kind::Other;
        break;
    }
    values_[std::move(key)] = std::move(v);
  }
  // values_ may be partly filled at this point; open clears it or loads again.
  if (rc != SQLITE_DONE) return failed(db_->handle, rc, error, code);
  return true;
}

void KeyValueStore::moveAside(const std::string& why) {
  std::string base = path_ + ".broken-" + timestamp();
  std::string target = base;
  std::error_code ec;
  // The timestamp has a resolution of one second, so a second file in the same second gets "-2",
  // the next "-3".
  for (int n = 2; fs::exists(fs::symlink_status(target, ec)); ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(path_, target, ec);
  if (ec) {
    Log::error("STORE: " + path_ + " cannot be read (" + why + ") nor moved aside (" +
               ec.message() + ")");
    return;
  }
  movedAsideTo_ = target;
  // A journal left beside the file belongs to it; it must never be applied to a new file.
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    std::error_code e2;
    if (fs::exists(fs::symlink_status(path_ + side, e2))) fs::rename(path_ + side, target + side, e2);
  }
  Log::error("STORE: " + path_ + " cannot be read (" + why + "); moved aside to " + target +
             ", starting with empty progress");
}

bool KeyValueStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

KeyValueStore::Kind KeyValueStore::kind(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? Kind::None : it->second.kind;
}

int KeyValueStore::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.kind != Kind::Int) return def;
  // A stored 3000000000 does not fit an int, so the default comes back rather than a truncated
  // number; getInt64 returns it intact.
  if (it->second.i < INT_MIN || it->second.i > INT_MAX) return def;
  return int(it->second.i);
}

std::int64_t KeyValueStore::getInt64(const std::string& key, std::int64_t def) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.kind != Kind::Int) return def;
  return it->second.i;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end() || it->second.kind != Kind::Text) return def;
  return it->second.s;
}

void KeyValueStore::setInt(const std::string& key, std::int64_t value) {
  // Creates the entry or reuses it. An entry of kind Other becomes an Int here and is from then on
  // written like the rest.
  Value& v = values_[key];
  v.kind = Kind::Int;
  v.i = value;
  v.s.clear();
  dirty_.insert(key);
}

void KeyValueStore::setString(const std::string& key, const std::string& value) {
  Value& v = values_[key];
  v.kind = Kind::Text;
  v.i = 0;
  v.s = value;
  dirty_.insert(key);
}

void KeyValueStore::deleteKey(const std::string& key) {
  values_.erase(key);
  // Noted even if the key is not in values_: dirty without a value is what tells writePending to
  // delete the row.
  dirty_.insert(key);
}

void KeyValueStore::deleteAll() {
  values_.clear();
  // Earlier single changes are covered by clearAll_. Keys set afterwards become dirty again and
  // are written after the table is emptied.
  dirty_.clear();
  clearAll_ = true;
}

std::set<std::string> KeyValueStore::keys() const {
  std::set<std::string> out;
  for (auto& [k, v] : values_) out.insert(k);
  return out;
}

// Prepares a full rewrite into a new file. Entries of kind Other are left out because their values
// were not kept in memory.
void KeyValueStore::markEverythingDirty() {
  clearAll_ = true;
  for (auto& [k, v] : values_)
    if (v.kind != Kind::Other) dirty_.insert(k);
}

bool KeyValueStore::writePending(std::string& error, int& code) {
  sqlite3* db = db_->handle;
  // IMMEDIATE takes the write lock up front, so a busy database is reported before any row is
  // touched.
  if (!exec(db, "BEGIN IMMEDIATE", error, code)) return false;
  auto fail = [&](int rc) {
    // Saves the message first, because ROLLBACK would overwrite it.
    failed(db, rc, error, code);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (clearAll_) {
    Stmt del(db, "DELETE FROM prefs");
    if (!del.ok()) return fail(del.rc());
    if (int rc = sqlite3_step(del.get()); rc != SQLITE_DONE) return fail(rc);
  }
  Stmt put(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)");
  if (!put.ok()) return fail(put.rc());
  Stmt del(db, "DELETE FROM prefs WHERE key = ?1");
  if (!del.ok()) return fail(del.rc());
  for (auto& key : dirty_) {
    auto it = values_.find(key);
    sqlite3_stmt* s;
    if (it == values_.end() || it->second.kind == Kind::Other) {
      if (it != values_.end()) continue;  // never ours to write
      s = del.get();
    } else {
      s = put.get();
      if (it->second.kind == Kind::Int)
        sqlite3_bind_int64(s, 2, it->second.i);
      else
        sqlite3_bind_text(s, 2, it->second.s.data(), int(it->second.s.size()), SQLITE_STATIC);
    }
    // Both statements use ?1 for the key, so one bind serves either. SQLITE_STATIC means SQLite
    // does not copy the text; it stays valid because neither container changes before the bindings
    // are cleared.
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if (!exec(db, "COMMIT", error, code)) {
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

bool KeyValueStore::flush() {
  if (!db_ || readOnly_) return false;  // said once, when the store was opened
  if (!hasPendingChanges()) return true;
  std::string error;
  int code = SQLITE_OK;
  bool ok = writePending(error, code);
  if (!ok && isCorruption(code)) {
    // The file went bad under us: keep it aside and write everything we hold to a new one.
    db_.reset();
    moveAside(error);
    error.clear();
    code = SQLITE_OK;
    // loadAll is not called: it would clear values_, which now holds the copy to be saved.
    if (openFile(error, code)) {
      markEverythingDirty();
      ok = writePending(error, code);
    }
    // With no working replacement the store goes on in memory. Values and pending changes are
    // kept, but later flushes return false until open succeeds.
    if (!ok) db_.reset();
  }
  if (!ok) {
    // A full disk fails every save the same way; the player hears it once.
    if (error != lastFlushError_)
      Log::error("STORE: saving progress to " + path_ + " failed (" + error +
                 "); it stays in memory and is saved again after the next win");
    lastFlushError_ = error;
    if (!db_) path_.clear();
    return false;
  }
  lastFlushError_.clear();
  // Pending marks are dropped after the commit and not before, so a failed save can be repeated in
  // full.
  dirty_.clear();
  clearAll_ = false;
  return true;
}

KeyValueStore& Prefs::store() {
  // One store shared by the whole process. It starts closed, so open has to be called before
  // anything can be saved.
  static KeyValueStore s;
  return s;
}

}  // namespace fw
