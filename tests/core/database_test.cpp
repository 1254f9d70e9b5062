#include "core/database/database.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/database/all_or_none.h"
#include "core/database/open_failure.h"
#include "core/database/row_callbacks.h"
#include "support/damaged_file.h"
#include "support/immutable_path.h"
#include "support/process.h"
#include "support/test_environment.h"

namespace {

using testing_support::Immutable;
using testing_support::RunProcess;
using testing_support::TempDir;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* kOtherKey = "f123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string KeyPragma(const char* key) { return std::string("PRAGMA key=\"x'") + key + "'\";\n"; }

// A database written by the sqlcipher shell, not by us.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = RunProcess({"sqlcipher", "-batch", "-bail", path_},
                           KeyPragma(kKey) +
                               "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, b BLOB);\n"
                               "INSERT INTO t (v) VALUES ('from the shell');\n");
    ASSERT_EQ(made.exit_code, 0) << made.errors;
  }
  void TearDown() override { core::CloseDatabase(); }

  std::string Shell(const std::string& sql) {
    auto result = RunProcess({"sqlcipher", "-batch", "-bail", path_}, KeyPragma(kKey) + sql + "\n");
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    return result.output;
  }

  TempDir dir_;
  std::string path_ = dir_.File("bench.db");
};

TEST_F(DatabaseTest, OpensShellDatabaseAndShellReadsOurWrites) {
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  std::string value;
  ASSERT_EQ(core::ExecuteSql("SELECT v FROM t WHERE id = 1", core::TextRowCallback, &value), 0);
  EXPECT_EQ(value, "from the shell");
  ASSERT_EQ(core::ExecuteSql("INSERT INTO t (v) VALUES (?1)", {core::SqlArg::Text("ours")}), 0);
  core::CloseDatabase();
  EXPECT_EQ(Shell("SELECT v FROM t ORDER BY id;"), "from the shell\nours\n");
  // Encrypted on disk: no plain SQLite header.
  std::string head = testing_support::ReadTextFile(path_).substr(0, 16);
  EXPECT_NE(head, std::string("SQLite format 3\0", 16));
}

TEST_F(DatabaseTest, FailedOpensLeaveNoConnection) {
  struct Case {
    std::string path;
    std::string key;
    int expected;  // SQLite result code
  } cases[] = {
      {"", kKey, 1},
      {path_, kOtherKey, 26},                     // SQLITE_NOTADB from the probe
      {path_, "", 26},                            // no key for an encrypted file
      {dir_.File("missing/dir/x.db"), kKey, 14},  // SQLITE_CANTOPEN
      {path_, "x'; DROP TABLE t; --", 21},        // never spliced into the key statement
  };
  for (const Case& c : cases) {
    ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);  // an open connection is closed by the next open
    EXPECT_EQ(core::OpenDatabase(c.path, c.key), c.expected) << c.path << " / " << c.key;
    EXPECT_FALSE(core::IsDatabaseOpen());
    EXPECT_EQ(core::ExecuteSql("SELECT 1"), 1);
    EXPECT_EQ(core::ExecuteSqlWithBlob("SELECT ?1", "x"), 1);
  }
  EXPECT_EQ(Shell("SELECT count(*) FROM t;"), "1\n");
}

// Something that is not our database is refused and left exactly as it was.
TEST_F(DatabaseTest, UnreadableFilesAreRefusedAndKept) {
  const std::string garbage(4096, 'g');
  testing_support::WriteTextFile(dir_.File("garbage.db"), garbage);
  EXPECT_EQ(core::OpenDatabase(dir_.File("garbage.db"), kKey), 26);
  EXPECT_FALSE(core::IsDatabaseOpen());
  EXPECT_EQ(testing_support::ReadTextFile(dir_.File("garbage.db")), garbage);
  EXPECT_EQ(core::OpenDatabase(dir_.path(), kKey), 14);  // a folder
  EXPECT_FALSE(core::IsDatabaseOpen());
}

// The installation's database must already be there and hold tables: an
// empty (0-byte) file would open as a new, empty database under any key.
// Refused files are left exactly as they were; the plain open still makes
// a new database, as the installation builder needs.
TEST_F(DatabaseTest, AnExistingDatabaseMustHoldTablesAndIsNeverMade) {
  const std::string no_tables = dir_.File("no_tables.db");
  auto made = RunProcess({"sqlcipher", "-batch", "-bail", no_tables}, KeyPragma(kKey) + "PRAGMA user_version = 7;\n");
  ASSERT_EQ(made.exit_code, 0) << made.errors;
  testing_support::WriteTextFile(dir_.File("empty.db"), "");
  testing_support::WriteTextFile(dir_.File("garbage.db"), std::string(4096, 'g'));
  struct Case {
    const char* what;
    std::string path;
    int expected;  // SQLite result code
  } cases[] = {
      {"our database", path_, 0},
      {"empty file", dir_.File("empty.db"), 26},
      {"database without tables", no_tables, 26},
      {"foreign file", dir_.File("garbage.db"), 26},
      {"missing file", dir_.File("missing.db"), 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool existed = Exists(c.path);
    const std::string before = existed ? testing_support::ReadTextFile(c.path) : std::string();
    EXPECT_EQ(core::OpenExistingDatabase(c.path, kKey), c.expected);
    EXPECT_EQ(core::IsDatabaseOpen(), c.expected == 0);
    core::CloseDatabase();
    EXPECT_EQ(Exists(c.path), existed);
    if (existed) {
      EXPECT_EQ(testing_support::ReadTextFile(c.path), before);
    }
  }
  EXPECT_EQ(Shell("SELECT count(*) FROM t;"), "1\n");
  // The plain open takes an empty file for a new database.
  EXPECT_EQ(core::OpenDatabase(dir_.File("empty.db"), kKey), 0);
}

// A database the process cannot write is found before anything depends on
// a write: the file, the folder its journal goes into, no room to grow. The
// check changes nothing in the file.
TEST_F(DatabaseTest, AnUnwritableDatabaseIsFoundAndLeftAsItWas) {
  struct Case {
    const char* what;
    std::string immutable;  // "" for none
    bool no_room;           // a file-size limit of 0 bytes
    bool writable;
  } cases[] = {
      {"writable", "", false, true},
      {"file that cannot change", path_, false, false},
      {"folder that takes no journal", dir_.path(), false, false},
      {"no room for the journal", "", true, false},
  };
  const std::string before = testing_support::ReadTextFile(path_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<Immutable> guard;
    if (!c.immutable.empty()) {
      guard = std::make_unique<Immutable>(c.immutable);
      ASSERT_TRUE(guard->made());
    }
    // A file that cannot change still opens, for reading.
    ASSERT_EQ(core::OpenExistingDatabase(path_, kKey), 0);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    void (*previous)(int) = SIG_DFL;
    if (c.no_room) {
      previous = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit none = saved;
      none.rlim_cur = 0;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    const int result = core::CheckDatabaseWritable();
    if (c.no_room) {
      ::setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(result == 0, c.writable) << result;
    core::CloseDatabase();
    guard.reset();
    EXPECT_EQ(testing_support::ReadTextFile(path_), before);
    EXPECT_FALSE(Exists(path_ + "-journal"));
  }
  EXPECT_EQ(core::CheckDatabaseWritable(), 1);  // no connection
  EXPECT_EQ(Shell("SELECT v FROM t;"), "from the shell\n");
}

// A file that cannot be written, holding a change a stopped program left
// half made (its journal beside it): the change must be taken back before
// anything can be read, and cannot be. The open fails as SQLite's "read
// only", and the start's text says that the database cannot be written;
// every other failure keeps the general text. Writable again, the file
// opens, the change taken back.
TEST_F(DatabaseTest, AReadOnlyDatabaseWithAChangeLeftHalfMadeSaysItCannotBeWritten) {
  const std::string copy = dir_.File("copy.db");
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  // A small page cache spills the change into the file before its commit.
  ASSERT_EQ(core::ExecuteSql("PRAGMA cache_size = 1; BEGIN; INSERT INTO t (b) SELECT randomblob(4000) FROM "
                             "(WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 200) "
                             "SELECT x FROM n)"),
            0);
  ASSERT_TRUE(Exists(path_ + "-journal"));
  // The file and its journal as a power loss would leave them.
  std::filesystem::copy_file(path_, copy);
  std::filesystem::copy_file(path_ + "-journal", copy + "-journal");
  ASSERT_EQ(core::ExecuteSql("ROLLBACK"), 0);
  core::CloseDatabase();
  {
    Immutable guard(copy);
    ASSERT_TRUE(guard.made());
    const int code = core::OpenExistingDatabase(copy, kKey);
    EXPECT_EQ(8 /* SQLITE_READONLY */, code & 0xff);
    EXPECT_FALSE(core::IsDatabaseOpen());
    EXPECT_EQ("Cannot write DB file " + copy + " (" + std::to_string(code) +
                  "): the file or its folder is read-only, and the database cannot be used until it can be written; "
                  "please make it writable and check its free space",
              core::DatabaseOpenFailureText(copy, code));
  }
  EXPECT_EQ("Failed to open DB file " + copy + " (26), please reinstall benchmark",
            core::DatabaseOpenFailureText(copy, 26));
  ASSERT_EQ(core::OpenExistingDatabase(copy, kKey), 0);
  std::vector<std::string> values;
  ASSERT_EQ(core::ExecuteSql("SELECT count(*) FROM t", core::TextListRowCallback, &values), 0);
  EXPECT_EQ(std::vector<std::string>({"1"}), values);
}

// Reads the connection could not answer are counted, and nothing else:
// neither a read that went through nor a write that failed.
TEST_F(DatabaseTest, FailedReadsAreCounted) {
  EXPECT_EQ(core::FailedReadCount(), 0u);  // no connection
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  std::vector<std::string> values;
  ASSERT_EQ(core::ExecuteSql("SELECT v FROM t", {}, core::TextListRowCallback, &values), 0);
  EXPECT_NE(core::ExecuteSql("INSERT INTO missing (v) VALUES (1)"), 0);
  EXPECT_NE(core::ExecuteSql("INSERT INTO missing (v) VALUES (?1)", {core::SqlArg::Int(1)}), 0);
  EXPECT_EQ(core::FailedReadCount(), 0u);
  EXPECT_NE(core::ExecuteSql("SELECT v FROM missing", {}, core::TextListRowCallback, &values), 0);
  EXPECT_NE(core::ExecuteSql("SELECT v FROM missing", core::TextListRowCallback, &values), 0);
  EXPECT_EQ(core::FailedReadCount(), 2u);
}

// A refused read or commit can make the database roll the whole
// transaction back on its own, savepoint and all (a ROLLBACK stands in for
// it here). What a writer held all or none then does next must not be kept
// on its own outside the transaction: the writes fail, and nothing of them
// is in the file, as the sqlcipher shell reads it.
TEST_F(DatabaseTest, WritesAfterTheDatabaseTookTheirTransactionBackAreNotKept) {
  struct Case {
    const char* name;
    std::function<bool()> after_rollback;  // true when the writer saw its write go through
  } cases[] = {
      {"a write", [] { return core::ExecuteSql("INSERT INTO t (v) VALUES ('after')") == 0; }},
      {"a bound write",
       [] { return core::ExecuteSql("INSERT INTO t (v) VALUES (?1)", {core::SqlArg::Text("after")}) == 0; }},
      {"a read whose failure the writer does not look at, then a write",
       [] {
         std::vector<std::string> values;
         core::ExecuteSql("SELECT v FROM t", {}, core::TextListRowCallback, &values);
         return core::ExecuteSql("INSERT INTO t (v) VALUES ('after')") == 0;
       }},
      {"a nested writer",
       [] { return core::WriteAllOrNone([] { return core::ExecuteSql("INSERT INTO t (v) VALUES ('after')") == 0; }); }},
  };
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool went_through = false;
    EXPECT_FALSE(core::WriteAllOrNone([&] {
      EXPECT_EQ(core::ExecuteSql("INSERT INTO t (v) VALUES ('before')"), 0);
      EXPECT_EQ(core::ExecuteSql("ROLLBACK"), 0);
      went_through = c.after_rollback();
      return true;
    }));
    EXPECT_FALSE(went_through);
    EXPECT_FALSE(core::InTransaction());
    EXPECT_EQ(Shell("SELECT count(*) FROM t WHERE v IN ('before', 'after');"), "0\n");
  }
  // Once the writer is done, the connection writes as before.
  EXPECT_EQ(core::ExecuteSql("INSERT INTO t (v) VALUES ('later')"), 0);
  EXPECT_EQ(Shell("SELECT count(*) FROM t WHERE v = 'later';"), "1\n");
}

TEST_F(DatabaseTest, PathIsExpandedFromEnvironment) {
  testing_support::ScopedEnv env("VT_DB_DIR", dir_.path());
  EXPECT_EQ(core::OpenDatabase("%VT_DB_DIR%/bench.db", kKey), 0);
}

TEST_F(DatabaseTest, BlobBindsTextByteForByte) {
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  const std::string text = "<a x='1'>\"quoted\" ; -- not a comment\r\nline two \xc3\xa9</a>";
  ASSERT_EQ(core::ExecuteSqlWithBlob("UPDATE t SET b = ?1 WHERE id = ?2", text, {core::SqlArg::Int(1)}), 0);
  std::string back;
  ASSERT_EQ(core::ExecuteSql("SELECT b FROM t WHERE id = 1", core::TextRowCallback, &back), 0);
  EXPECT_EQ(back, text);
  core::CloseDatabase();
  std::string hex;
  for (unsigned char c : text) {
    const char* digits = "0123456789ABCDEF";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_EQ(Shell("SELECT typeof(b), hex(b) FROM t WHERE id = 1;"), "blob|" + hex + "\n");
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  EXPECT_NE(core::ExecuteSqlWithBlob("UPDATE nosuchtable SET b = ?1", text), 0);
}

TEST_F(DatabaseTest, CallbackStopsExecutionWithAbort) {
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  auto stop = [](void*, int, char**, char**) { return 1; };
  EXPECT_EQ(core::ExecuteSql("SELECT v FROM t", stop, nullptr), 4);
  EXPECT_EQ(core::ExecuteSql("SELECT v FROM t", {}, stop, nullptr), 4);
  EXPECT_NE(core::ExecuteSql("SELECT nonsense FROM"), 0);
}

// A statement run again is the one kept from its last run: it must behave as
// a freshly prepared one whatever the last run left.
TEST_F(DatabaseTest, AStatementRunAgainStartsAfresh) {
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  const std::string insert = "INSERT INTO t (v, b) VALUES (?1, ?2)";
  ASSERT_EQ(core::ExecuteSql(insert, {core::SqlArg::Text("both"), core::SqlArg::Text("bound")}), 0);
  // A value bound last time does not stay for a parameter left out now.
  ASSERT_EQ(core::ExecuteSql(insert, {core::SqlArg::Text("one")}), 0);
  EXPECT_EQ(Shell("SELECT v, ifnull(b, 'NULL') FROM t WHERE id > 1 ORDER BY id;"), "both|bound\none|NULL\n");

  // A run stopped halfway, then the same text to its end.
  const std::string select = "SELECT v FROM t ORDER BY id";
  auto stop = [](void*, int, char**, char**) { return 1; };
  EXPECT_EQ(core::ExecuteSql(select, {}, stop, nullptr), 4);
  std::vector<std::string> values;
  ASSERT_EQ(core::ExecuteSql(select, {}, core::TextListRowCallback, &values), 0);
  EXPECT_EQ(values, (std::vector<std::string>{"from the shell", "both", "one"}));

  // A row callback that runs the same text again gets a statement of its own.
  struct Nested {
    std::string sql;
    int inner_rows = 0;
  } nested{"SELECT id FROM t WHERE id <= ?1 ORDER BY id"};
  auto again = [](void* context, int, char**, char**) {
    auto* n = static_cast<Nested*>(context);
    int rows = 0;
    auto count = [](void* c, int, char**, char**) { return ++*static_cast<int*>(c), 0; };
    if (core::ExecuteSql(n->sql, {core::SqlArg::Int(2)}, count, &rows) != 0) return 1;
    n->inner_rows += rows;
    return 0;
  };
  ASSERT_EQ(core::ExecuteSql(nested.sql, {core::SqlArg::Int(3)}, again, &nested), 0);
  EXPECT_EQ(nested.inner_rows, 3 * 2);

  // A kept statement reads a changed table as it is now: its columns' names
  // and number come from the statement as its run prepared it again.
  struct Columns {
    std::vector<std::string> names;
  } columns;
  auto collect = [](void* context, int count, char**, char** names) {
    auto* c = static_cast<Columns*>(context);
    c->names.assign(names, names + count);
    return 0;
  };
  const std::string star = "SELECT * FROM t WHERE id = ?1";
  ASSERT_EQ(core::ExecuteSql(star, {core::SqlArg::Int(1)}, collect, &columns), 0);
  EXPECT_EQ(columns.names, (std::vector<std::string>{"id", "v", "b"}));
  ASSERT_EQ(core::ExecuteSql("ALTER TABLE t ADD COLUMN added TEXT DEFAULT 'new'"), 0);
  ASSERT_EQ(core::ExecuteSql(star, {core::SqlArg::Int(1)}, collect, &columns), 0);
  EXPECT_EQ(columns.names, (std::vector<std::string>{"id", "v", "b", "added"}));

  // Kept statements hold no lock: another process writes, and the table
  // they read can be dropped.
  EXPECT_EQ(Shell("INSERT INTO t (v) VALUES ('shell again'); SELECT count(*) FROM t;"), "4\n");
  EXPECT_EQ(core::ExecuteSql("DROP TABLE t"), 0);
  EXPECT_NE(core::ExecuteSql(select, {}, core::TextListRowCallback, &values), 0);

  // The next database answers the same text with its own rows.
  core::CloseDatabase();
  const std::string other = dir_.File("other.db");
  auto made = RunProcess({"sqlcipher", "-batch", "-bail", other},
                         KeyPragma(kKey) +
                             "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT, b BLOB);\n"
                             "INSERT INTO t (v) VALUES ('other');\n");
  ASSERT_EQ(made.exit_code, 0) << made.errors;
  ASSERT_EQ(core::OpenDatabase(other, kKey), 0);
  values.clear();
  ASSERT_EQ(core::ExecuteSql(select, {}, core::TextListRowCallback, &values), 0);
  EXPECT_EQ(values, std::vector<std::string>{"other"});
}

// Open descriptors of this process on the file: a closed connection
// leaves none.
int DescriptorsOn(const std::string& path) {
  const std::filesystem::path file = std::filesystem::canonical(path);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == file) ++count;
  }
  return count;
}

// Some hundred pages of rows and an index, so that damage can lie in the
// middle of the file, away from its first page.
void FillPages(const std::string& path) {
  auto made = RunProcess({"sqlcipher", "-batch", "-bail", path},
                         KeyPragma(kKey) +
                             "CREATE TABLE rows (id INTEGER PRIMARY KEY, v TEXT);\n"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                             "INSERT INTO rows (v) SELECT hex(randomblob(100)) FROM n;\n"
                             "CREATE INDEX rows_v ON rows (v);\n");
  ASSERT_EQ(made.exit_code, 0) << made.errors;
}

// Damage anywhere in a database is found before anything trusts it, and
// looking for it writes nothing. The sqlcipher shell's full check is the
// independent judge of each copy.
TEST_F(DatabaseTest, TheIntegrityCheckFindsDamageAndWritesNothing) {
  FillPages(path_);
  const std::string whole = testing_support::ReadTextFile(path_);
  ASSERT_GT(whole.size(), 64u * 1024);
  struct Case {
    const char* what;
    size_t offset;  // where random bytes go
    size_t bytes;   // 0 for none
  } cases[] = {
      {"whole", 0, 0},
      {"4 KB of random bytes in the middle", whole.size() / 2, 4096},
      {"one page's worth near the end", whole.size() - 2048, 1024},
      {"a few bytes inside one page", whole.size() / 3 + 100, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string copy = dir_.File("copy.db");
    testing_support::WriteTextFile(copy, whole);
    const std::string damaged = testing_support::OverwriteWithRandomBytes(copy, c.offset, c.bytes);
    const bool shell_finds_it_whole =
        RunProcess({"sqlcipher", "-batch", copy}, KeyPragma(kKey) + "PRAGMA integrity_check;\n").output == "ok\n";
    ASSERT_EQ(shell_finds_it_whole, c.bytes == 0);

    ASSERT_EQ(core::OpenExistingDatabase(copy, kKey), 0);
    std::string problem;
    const int result = core::CheckDatabaseIntegrity(&problem);
    EXPECT_EQ(result == 0, c.bytes == 0) << result << " " << problem;
    EXPECT_FALSE(core::IsDatabaseInUse(result)) << result;
    EXPECT_EQ(problem.empty(), c.bytes == 0) << problem;
    // The first finding alone, in one line, and no heading.
    EXPECT_EQ(std::string::npos, problem.find('\n')) << problem;
    EXPECT_NE(0u, problem.rfind("*** ", 0)) << problem;
    EXPECT_TRUE(core::IsDatabaseOpen());
    core::CloseDatabase();
    EXPECT_TRUE(testing_support::ReadTextFile(copy) == damaged) << "the check wrote into the file";
    EXPECT_FALSE(Exists(copy + "-journal"));
  }
  EXPECT_EQ(core::CheckDatabaseIntegrity(), 1);  // no connection
}

// A database another process holds locked (the sqlcipher shell inside
// BEGIN EXCLUSIVE) cannot be judged: it is in use, not damaged.
TEST_F(DatabaseTest, TheIntegrityCheckTellsALockedDatabaseFromADamagedOne) {
  FillPages(path_);
  ASSERT_EQ(core::OpenExistingDatabase(path_, kKey), 0);
  const std::string ready = dir_.File("locked"), release = dir_.File("release");
  std::thread holder([&] {
    RunProcess({"sqlcipher", "-batch", path_},
               KeyPragma(kKey) + "BEGIN EXCLUSIVE;\nSELECT count(*) FROM sqlite_master;\n.system touch '" + ready +
                   "'\n.system sh -c 'while [ ! -e \"" + release + "\" ]; do sleep 0.05; done'\nCOMMIT;\n");
  });
  for (int i = 0; i < 600 && !Exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool locked = Exists(ready);
  std::string problem;
  const int result = locked ? core::CheckDatabaseIntegrity(&problem) : -1;
  testing_support::WriteTextFile(release, "");
  holder.join();
  ASSERT_TRUE(locked) << "the sqlcipher shell did not take the lock";
  EXPECT_TRUE(core::IsDatabaseInUse(result)) << result << " " << problem;
  EXPECT_EQ("the database is in use by another process", problem);
  // Let go, the same database is whole.
  EXPECT_EQ(0, core::CheckDatabaseIntegrity(&problem)) << problem;
  core::CloseDatabase();
}

// A close or re-open while a statement runs (from its own row callback, or
// from another thread, as at exit while a worker logs) lets the statement
// end on the connection it began on; the connection goes when it has
// ended. AddressSanitizer sees any use of what a close freed.
TEST_F(DatabaseTest, ClosingWhileAStatementRunsIsSafe) {
  FillPages(path_);
  const std::string other = dir_.File("other.db");
  auto made = RunProcess({"sqlcipher", "-batch", "-bail", other},
                         KeyPragma(kKey) + "CREATE TABLE rows (id INTEGER PRIMARY KEY, v TEXT);\n");
  ASSERT_EQ(made.exit_code, 0) << made.errors;
  struct Run {
    std::function<void()> at_first_row;
    int rows = 0;
  };
  struct Case {
    const char* what;
    std::function<void()> at_first_row;
    bool open_after;  // the process's connection afterwards
  } cases[] = {
      {"close in the callback", [] { core::CloseDatabase(); }, false},
      {"re-open in the callback", [&] { ASSERT_EQ(core::OpenDatabase(other, kKey), 0); }, true},
      {"close from another thread", [] { std::thread([] { core::CloseDatabase(); }).join(); }, false},
      {"re-open from another thread", [&] { std::thread([&] { core::OpenDatabase(other, kKey); }).join(); }, true},
  };
  auto each_row = [](void* context, int, char**, char**) {
    auto* run = static_cast<Run*>(context);
    if (run->rows++ == 0) run->at_first_row();
    return 0;
  };
  const std::string select = "SELECT v FROM rows WHERE id <= ?1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
    // The text is kept from an earlier run, so the run below takes it out
    // of the cache that the close empties, and puts it back after.
    ASSERT_EQ(core::ExecuteSql(select, {core::SqlArg::Int(1)}), 0);
    Run run{c.at_first_row};
    EXPECT_EQ(core::ExecuteSql(select, {core::SqlArg::Int(50)}, each_row, &run), 0);
    EXPECT_EQ(run.rows, 50);
    // The unbound form runs on the connection it began on as well.
    ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
    run = Run{c.at_first_row};
    EXPECT_EQ(core::ExecuteSql("SELECT v FROM rows WHERE id <= 50", each_row, &run), 0);
    EXPECT_EQ(run.rows, 50);
    EXPECT_EQ(core::IsDatabaseOpen(), c.open_after);
    EXPECT_EQ(DescriptorsOn(path_), 0) << "the closed connection stayed open";
    if (c.open_after) {
      // The other database's table is empty.
      std::string value;
      EXPECT_EQ(core::ExecuteSql(select, {core::SqlArg::Int(50)}, core::TextRowCallback, &value), 0);
      EXPECT_EQ(value, "") << "a statement kept on the closed connection answered";
    }
    core::CloseDatabase();
  }
}

// A worker writing rows while the main thread closes and re-opens over and
// over: every write either lands or finds no connection.
TEST_F(DatabaseTest, AWorkerWritesWhileTheConnectionComesAndGoes) {
  constexpr int kRounds = 200;
  ASSERT_EQ(core::OpenDatabase(path_, kKey), 0);
  std::vector<int> results;
  std::thread worker([&results] {
    for (int i = 0; i < kRounds; ++i) {
      results.push_back(core::ExecuteSql("INSERT INTO t (v) VALUES (?1)", {core::SqlArg::Text("worker")}));
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    core::CloseDatabase();
    core::OpenDatabase(path_, kKey);
  }
  worker.join();
  core::CloseDatabase();
  int landed = 0;
  for (int result : results) {
    EXPECT_TRUE(result == 0 || result == 1) << result;
    landed += result == 0 ? 1 : 0;
  }
  EXPECT_EQ(Shell("SELECT count(*) FROM t WHERE v = 'worker';"), std::to_string(landed) + "\n");
  EXPECT_EQ(DescriptorsOn(path_), 0);
}

}  // namespace
