#include "core/database/database.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "core/database/row_callbacks.h"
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

}  // namespace
