// What one durable write of the run's place costs under each journal
// choice the database could make, against the floor of a durable write: the
// same few bytes written into a file of the same folder and synced
// (fdatasync), the least any durable write costs on this disk. Ours: the run
// state's "aggregation_id" stored through the database, one commit each, as
// a plan row stores it, with the journal and sync setting of the row's
// label set on the connection. The kept choice is the first row; the others
// show what each would cost. A choice is kept for its crash guarantees, not
// for its speed: a write-ahead log needs a torn-write check of its own.
//
// Each write is read back. Goal for the kept choice (release build): a
// commit costs at most five synced writes (a rollback journal's commit syncs
// the journal twice, the folder once for a new journal, the file once).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_installation.h"
#include "command_line.h"
#include "core/database/database.h"
#include "core/run_state/run_state.h"
#include "interleaved_runs.h"

namespace {

using bench::Check;

constexpr const char* kUsage =
    "usage: journal_choices\n"
    "  Times one durable write of the run's place under each journal choice against\n"
    "  a bare synced file write in the same folder.\n"
    "  scripts/bench runs it from the release build.\n";

constexpr int kWrites = 20;  // per measure

struct Choice {
  const char* label;
  const char* pragmas;
};

const Choice kChoices[] = {
    {"rollback journal (delete), full sync (kept)", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"},
    {"rollback journal (truncate), full sync", "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=FULL;"},
    {"rollback journal (persist), full sync", "PRAGMA journal_mode=PERSIST; PRAGMA synchronous=FULL;"},
    {"rollback journal (delete), normal sync", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL;"},
    {"write-ahead log, full sync", "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"},
    {"write-ahead log, normal sync", "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"},
};

double PlaceWrites() {
  int value = 0;
  const double seconds = bench::WallSeconds([&] {
    for (int i = 1; i <= kWrites; ++i) {
      value = i;
      core::RunState run;
      run.aggregation_id = i;
      Check(run.Save({core::RunState::Key::kAggregationId}) == 0, "cannot write the run state");
    }
  });
  Check(core::RunState::Load().aggregation_id == value, "the run state did not keep its last write");
  return seconds;
}

double SyncedFileWrites(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Check(fd >= 0, "cannot open " + path);
  const double seconds = bench::WallSeconds([&] {
    for (int i = 1; i <= kWrites; ++i) {
      const std::string text = std::to_string(i);
      Check(::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()) && ::fdatasync(fd) == 0,
            "cannot write " + path);
    }
  });
  ::close(fd);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::ReadCommandLine(argc, argv, kUsage);
  const BenchInstallation installation("journal-bench");
  const std::string file = installation.dir() + "/synced";
  std::printf("%d durable writes per measure, %d pairs (database, synced file write) per choice; times per write\n",
              kWrites, bench::kPairs);
  bool first = true;
  for (const Choice& choice : kChoices) {
    Check(core::ExecuteSql(choice.pragmas) == 0, std::string("cannot set ") + choice.pragmas);
    const bench::Pairs pairs = bench::Interleave(PlaceWrites, [&] { return SyncedFileWrites(file); });
    if (first) {
      bench::ReportRatio(choice.label, pairs, 5.0, "ms", 1e3 / kWrites);
    } else {
      std::printf("%-44s ours %7.3f ms  floor %7.3f ms  ratio min %.3f median %.3f max %.3f\n", choice.label,
                  pairs.MedianOurs() * 1e3 / kWrites, pairs.MedianFloor() * 1e3 / kWrites, pairs.MinRatio(),
                  pairs.MedianRatio(), pairs.MaxRatio());
    }
    first = false;
  }
  // Back to a rollback journal before the installation is removed.
  core::ExecuteSql("PRAGMA journal_mode=DELETE;");
  return 0;
}
