/*
 * Tests a key-value store that keeps its data in an SQLite file, and its static Prefs front. Sets
 * and deletes change memory first and reach the file only at flush, so a typical test writes
 * through one store, lets it go out of scope and opens a second one on the same directory to see
 * what was really saved. Raw SQL and raw byte writes work on the file behind the store's back, to
 * check its format or to spoil it. The last test kills a writing process to show that a flush is
 * all or nothing.
 */
#include "platform/storage/kv_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/log/log.h"
#include "test_support.h"

using fw::KeyValueStore;
namespace fs = std::filesystem;

namespace {

std::string dbPath(const fwtest::TempDir& dir) { return dir.file(KeyValueStore::kFileName); }

// Files moved aside from the store in dir.
std::vector<std::string> brokenFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // rfind with position 0 is a prefix test. Journals are left out so that a database moved aside
    // together with its journal still counts as one file.
    if (name.rfind("progress.db.broken-", 0) == 0 && name.find("-journal") == std::string::npos)
      out.push_back(e.path().string());
  }
  return out;
}

// Runs one SQL statement on the file directly and answers the first column of the first row.
std::string sql(const std::string& path, const std::string& statement) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  std::string out;
  // No row, a NULL and a failed statement all answer an empty string. Only the first statement in
  // the text is run, as prepare stops at its end.
  if (sqlite3_prepare_v2(db, statement.c_str(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  // The column text belongs to the statement, so it is copied into out before this. The statement
  // must go first, because sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// Searches only what was logged since the last clearRecent, which the fixture calls before each
// test, so lines from earlier tests cannot match.
bool logHas(const std::string& part) {
  for (auto& l : fw::Log::recent())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

void writeBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file on
  // return. Empty bytes leave a file of length zero.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { fw::Log::clearRecent(); }
  fwtest::TempDir dir;
};

}  // namespace

TEST_F(KeyValueStoreTest, ValuesSurviveReopen) {
  {
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    s.setInt("zero", 0);
    s.setInt("neg", -7);
    s.setInt("big", 5'000'000'000LL);
    s.setString("zones", "0:0.1,1.1|1:0.1");
    s.setString("empty", "");
    s.setString("cyr", "Привет, мир");
    // The quotes would end an SQL literal early if key or value were pasted into the statement;
    // they come back intact only if both are passed as data.
    s.setString("quote'; DROP TABLE prefs; --", "it's \"quoted\"");
    s.setInt("gone", 1);
    // Flushed once with "gone" in it, so that the delete below has to remove a row from the file
    // and not just cancel an unsaved change.
    ASSERT_TRUE(s.flush());
    s.deleteKey("gone");
    ASSERT_TRUE(s.flush());
  }
  KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  // The default 9 differs from the stored 0, so a stored zero cannot pass for a missing key. The
  // empty string below is checked the same way.
  EXPECT_EQ(s.getInt("zero", 9), 0);
  EXPECT_TRUE(s.hasKey("zero"));
  EXPECT_EQ(s.getInt("neg"), -7);
  EXPECT_EQ(s.getInt64("big"), 5'000'000'000LL);
  // 5,000,000,000 is above the int maximum of 2,147,483,647, so the narrow getter answers the
  // default instead of a cut-off number.
  EXPECT_EQ(s.getInt("big", 3), 3) << "does not fit an int";
  EXPECT_EQ(s.getString("zones"), "0:0.1,1.1|1:0.1");
  EXPECT_TRUE(s.hasKey("empty"));
  EXPECT_EQ(s.getString("empty", "x"), "");
  EXPECT_EQ(s.getString("cyr"), "Привет, мир");
  EXPECT_EQ(s.getString("quote'; DROP TABLE prefs; --"), "it's \"quoted\"");
  EXPECT_FALSE(s.hasKey("gone"));
  EXPECT_EQ(s.getInt("gone", 42), 42);
  EXPECT_TRUE(brokenFiles(dir.path()).empty());
}

TEST_F(KeyValueStoreTest, FileHoldsTheAgreedTableWithTypedValues) {
  KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  s.setInt("regtime", 1700000000);
  s.setString("zones", "0:0.1");
  // A column with a numeric type would turn this text into the integer 12. The value column
  // declares no type, so SQLite keeps the kind it was given.
  s.setString("digits", "12");
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(sql(dbPath(dir), "SELECT typeof(value) FROM prefs WHERE key='regtime'"), "integer");
  EXPECT_EQ(sql(dbPath(dir), "SELECT typeof(value) FROM prefs WHERE key='zones'"), "text");
  EXPECT_EQ(sql(dbPath(dir), "SELECT typeof(value) FROM prefs WHERE key='digits'"), "text");
  // SQLite keeps the text of the CREATE statement, so this comparison notices a change in spacing
  // or column order too.
  EXPECT_EQ(sql(dbPath(dir), "SELECT sql FROM sqlite_master WHERE name='prefs'"),
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
  // WAL mode is recorded in the file and would show on this separate connection, so "delete" here
  // means the store uses a rollback journal.
  EXPECT_EQ(sql(dbPath(dir), "PRAGMA journal_mode"), "delete");
}

TEST_F(KeyValueStoreTest, OnlyFlushReachesTheFile) {
  {
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    s.setInt("kept", 1);
    s.setInt("deleted", 2);
    ASSERT_TRUE(s.flush());
    // From here on nothing is flushed: the scope ends with an insert, an overwrite and a delete
    // pending, and closing the store must not write them.
    s.setInt("unsaved", 3);
    s.setInt("kept", 10);
    s.deleteKey("deleted");
    EXPECT_TRUE(s.hasPendingChanges());
    EXPECT_EQ(s.getInt("kept"), 10) << "memory changes at once";
    EXPECT_FALSE(s.hasKey("deleted"));
  }
  KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  EXPECT_FALSE(s.hasKey("unsaved"));
  EXPECT_EQ(s.getInt("kept"), 1);
  EXPECT_EQ(s.getInt("deleted"), 2);
}

TEST_F(KeyValueStoreTest, DeleteAllClearsTheFileAtFlush) {
  {
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    s.setInt("a", 1);
    s.setInt("b", 2);
    ASSERT_TRUE(s.flush());
    // The order counts: the clear removes a and b, while c, set after it but before the flush,
    // must survive.
    s.deleteAll();
    s.setInt("c", 3);
    EXPECT_FALSE(s.hasKey("a"));
    ASSERT_TRUE(s.flush());
  }
  KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  EXPECT_EQ(s.keys(), (std::set<std::string>{"c"}));
}

TEST_F(KeyValueStoreTest, TypedGettersAnswerDefaultForTheOtherKind) {
  {
    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    s.setString("immch", "1");
    s.setInt("zones", 5);
    ASSERT_TRUE(s.flush());
  }
  // A value of another storage class, as another program might leave it.
  ASSERT_EQ(sql(dbPath(dir), "INSERT INTO prefs(key, value) VALUES('real', 2.5)"), "");
  KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  EXPECT_EQ(s.kind("immch"), KeyValueStore::Kind::Text);
  // Text is not parsed as a number, so "1" still answers the default.
  EXPECT_EQ(s.getInt("immch", -1), -1);
  EXPECT_EQ(s.getString("immch"), "1");
  EXPECT_EQ(s.kind("zones"), KeyValueStore::Kind::Int);
  EXPECT_EQ(s.getString("zones", "none"), "none");
  EXPECT_EQ(s.kind("real"), KeyValueStore::Kind::Other);
  EXPECT_EQ(s.getInt("real", -1), -1);
  EXPECT_EQ(s.getString("real", "none"), "none");
  EXPECT_EQ(s.kind("absent"), KeyValueStore::Kind::None);

  // Overwriting switches the kind; the foreign value is left alone by flush.
  s.setInt("immch", 1);
  EXPECT_EQ(s.kind("immch"), KeyValueStore::Kind::Int);
  ASSERT_TRUE(s.flush());
  EXPECT_EQ(sql(dbPath(dir), "SELECT typeof(value) FROM prefs WHERE key='immch'"), "integer");
  EXPECT_EQ(sql(dbPath(dir), "SELECT value FROM prefs WHERE key='real'"), "2.5");
}

TEST_F(KeyValueStoreTest, ZeroLengthFileIsAFreshStore) {
  // SQLite takes an empty file for a new, empty database, so this one is used in place and not
  // moved aside.
  writeBytes(dbPath(dir), "");
  KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  EXPECT_TRUE(s.keys().empty());
  EXPECT_TRUE(brokenFiles(dir.path()).empty());
  s.setInt("a", 1);
  EXPECT_TRUE(s.flush());
}

// Each case leaves an unreadable progress.db; the store must keep the bytes aside, say so,
// and go on empty and usable.
TEST_F(KeyValueStoreTest, UnreadableFileIsMovedAsideAndStoreGoesOn) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> spoil;
  };
  auto validWith = [](const std::string& path) {
    KeyValueStore s;
    s.open(fs::path(path).parent_path().string());
    // 200 values of 50 characters are 10,000 bytes before keys, so the file runs well past its
    // first 4096 bytes, and the damaged page case has a real page to overwrite.
    for (int i = 0; i < 200; ++i) s.setString("key" + std::to_string(i), std::string(50, 'x'));
    s.flush();
  };
  std::vector<Case> cases = {
      {"text file", [](const std::string& p) { writeBytes(p, "this is not a database\n"); }},
      {"random bytes",
       [](const std::string& p) {
         std::string b(8192, '\0');
         // The fixed seed gives the same bytes on each run.
         std::mt19937 rng(7);
         for (auto& c : b) c = char(rng());
         writeBytes(p, b);
       }},
      {"truncated header", [](const std::string& p) { writeBytes(p, "SQLite format 3"); }},
      {"damaged page",
       [&](const std::string& p) {
         validWith(p);
         std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
         // With 4096-byte pages this is the start of the second page. The header and schema on the
         // first stay intact, so the damage shows only when the table's content is read.
         f.seekp(4096);
         std::string junk(4096, '\xA5');
         f.write(junk.data(), std::streamsize(junk.size()));
       }},
      {"wrong table shape",
       [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         // A sound database, but its prefs table lacks the key and value columns; the store treats
         // it like a damaged file.
         sqlite3_exec(db, "CREATE TABLE prefs(name TEXT)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"directory in its place", [](const std::string& p) { fs::create_directories(p + "/x"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir d;
    std::string path = d.file(KeyValueStore::kFileName);
    c.spoil(path);
    // A directory has no bytes to compare, so before stays empty and the content check below is
    // skipped for that case.
    std::string before = fs::is_regular_file(path) ? fwtest::readFile(path) : "";
    fw::Log::clearRecent();

    KeyValueStore s;
    EXPECT_TRUE(s.open(d.path()));
    EXPECT_TRUE(s.keys().empty());
    auto broken = brokenFiles(d.path());
    ASSERT_EQ(broken.size(), 1u);
    if (!before.empty()) {
      EXPECT_EQ(fwtest::readFile(broken[0]), before) << "kept as it was";
    }
    EXPECT_TRUE(logHas("moved aside to " + broken[0]));

    s.setInt("after", 5);
    ASSERT_TRUE(s.flush());
    // s is still open here, so its flush must leave the file readable for a second connection.
    KeyValueStore again;
    ASSERT_TRUE(again.open(d.path()));
    EXPECT_EQ(again.getInt("after"), 5);
    EXPECT_EQ(brokenFiles(d.path()).size(), 1u) << "the new file is sound";
  }
}

TEST_F(KeyValueStoreTest, SecondBrokenFileDoesNotOverwriteTheFirst) {
  writeBytes(dbPath(dir), "first bad file");
  { KeyValueStore s; s.open(dir.path()); }
  // Takes away the new database the first store may have put there, so the second bad file starts
  // from a clean path.
  fs::remove(dbPath(dir));
  writeBytes(dbPath(dir), "second bad file");
  { KeyValueStore s; s.open(dir.path()); }
  auto broken = brokenFiles(dir.path());
  ASSERT_EQ(broken.size(), 2u);
  // A set, because directory order is not fixed. Had one file replaced the other, a text would be
  // missing.
  std::set<std::string> contents;
  for (auto& b : broken) contents.insert(fwtest::readFile(b));
  EXPECT_EQ(contents, (std::set<std::string>{"first bad file", "second bad file"}));
}

TEST_F(KeyValueStoreTest, UnusableDirectoryLeavesAnInMemoryStore) {
  // A regular file stands where a parent directory is needed, so creating the path fails whatever
  // rights the user has.
  dir.write("plainfile", "x");
  KeyValueStore s;
  EXPECT_FALSE(s.open(dir.file("plainfile/data")));
  EXPECT_FALSE(s.isOpen());
  s.setInt("a", 1);
  EXPECT_EQ(s.getInt("a"), 1);
  EXPECT_FALSE(s.flush());
  EXPECT_TRUE(logHas("progress is kept in memory only"));
}

TEST_F(KeyValueStoreTest, PrefsWorksInMemoryBeforeOpenAndKeepsThoseChanges) {
  // Prefs is static and shared by the whole test program, so anything an earlier test left in it
  // is dropped first.
  fw::Prefs::close();
  fw::Prefs::setInt("early", 4);
  EXPECT_EQ(fw::Prefs::getInt("early"), 4);
  EXPECT_FALSE(fw::Prefs::flush());
  {
    KeyValueStore s;
    s.open(dir.path());
    s.setString("stored", "yes");
    s.flush();
  }
  // Opening merges: rows from the file are loaded, and the change made before the open stays on
  // top, to be written by the next flush.
  ASSERT_TRUE(fw::Prefs::open(dir.path()));
  EXPECT_EQ(fw::Prefs::getString("stored"), "yes");
  EXPECT_EQ(fw::Prefs::getInt("early"), 4);
  ASSERT_TRUE(fw::Prefs::flush());
  fw::Prefs::close();
  EXPECT_FALSE(fw::Prefs::hasKey("stored"));

  KeyValueStore s;
  ASSERT_TRUE(s.open(dir.path()));
  EXPECT_EQ(s.getInt("early"), 4);
}

// A child process flushes numbered generations (every key set to n) as fast as it can and is
// killed at random moments; each time, the file must hold exactly one whole generation, never
// older than one seen before.
TEST_F(KeyValueStoreTest, KillDuringFlushLeavesOneWholeGeneration) {
  constexpr int kKeys = 10;
  constexpr int kRounds = 30;
  // A new seed each run varies the kill times; the trace prints it so that a failing run's delays
  // can be repeated.
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> delayUs(500, 30000);
  long lastSeen = 0;
  int roundsWithProgress = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The parent holds no store open at this point, since SQLite connections must not be carried
    // across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KeyValueStore s;
      // _exit leaves without running the parent's exit handlers or flushing its copied output
      // buffers. The codes 3 and 4 tell a failed open from a failed flush.
      if (!s.open(dir.path())) _exit(3);
      // Goes on from the last saved generation, so numbers keep rising from round to round and a
      // drop means lost data.
      long n = long(s.getInt64("k0"));
      for (;;) {
        ++n;
        for (int k = 0; k < kKeys; ++k) s.setInt("k" + std::to_string(k), n);
        s.setString("text", "generation " + std::to_string(n));
        if (!s.flush()) _exit(4);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before the parent opens
    // the same file.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;

    KeyValueStore s;
    ASSERT_TRUE(s.open(dir.path()));
    long n = long(s.getInt64("k0", 0));
    for (int k = 0; k < kKeys; ++k)
      ASSERT_EQ(s.getInt64("k" + std::to_string(k), 0), n) << "round " << round << " key " << k;
    // Zero means no generation was ever committed, so the text key, written in the same flush,
    // must be absent as well.
    if (n == 0)
      ASSERT_FALSE(s.hasKey("text"));
    else
      ASSERT_EQ(s.getString("text"), "generation " + std::to_string(n)) << "round " << round;
    ASSERT_GE(n, lastSeen) << "a committed generation was lost";
    if (n > lastSeen) ++roundsWithProgress;
    lastSeen = n;
  }
  EXPECT_TRUE(brokenFiles(dir.path()).empty());
  // Without this the test would also pass if each kill came before the first commit.
  EXPECT_GT(roundsWithProgress, 0);
}
