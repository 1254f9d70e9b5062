#include "core/scores/score_computation.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/database/all_or_none.h"
#include "core/database/database.h"
#include "core/scores/measured_runtimes.h"
#include "core/scores/scenario_shape.h"
#include "core/tables/measure.h"
#include "core/tables/project.h"
#include "core/tables/scenario.h"
#include "core/tables/scores.h"

namespace core {
namespace {

// Calibration x 1000 / runtime in double precision: the product of a large
// calibration and 1000 would not fit 32 bits.
double RatioScore(int calibration, long long runtime) {
  return static_cast<double>(calibration) * 1000.0 / static_cast<double>(runtime);
}

// The root of a product of factors. The plain product keeps simple cases
// exact (800 and 1250 give 1000); should it overflow or underflow, the
// root is taken over the logarithms instead.
class GeometricMean {
 public:
  void Add(double factor) {
    product_ *= factor;
    log_sum_ += std::log(factor);
    ++count_;
  }
  double Root(int degree) const {
    if (std::isnormal(product_)) return std::pow(product_, 1.0 / degree);
    return std::exp(log_sum_ / degree);
  }
  int count() const { return count_; }

 private:
  double product_ = 1.0;
  double log_sum_ = 0.0;
  int count_ = 0;
};

// Groups the many score rows of one computation into one commit instead of
// one per row, all of them or none: the first write the database refuses
// stops the computation (a full journal may have rolled the transaction
// back, and a later write would then be kept on its own) and takes back
// the rows before it. Nests inside a transaction the caller may hold.
class ScoreWrites {
 public:
  ScoreWrites() : open_(ExecuteSql("SAVEPOINT score_computation") == 0), failed_reads_(FailedReadCount()) {}
  // Writes one row (`write` gives its result code) unless the computation
  // failed already. False when it had, or the row was refused.
  bool Store(const std::function<int()>& write) {
    if (failed()) return false;
    if (write() == 0 && !failed()) return true;
    Fail();
    return false;
  }
  // True once a write was refused, a read failed (a score made from it is
  // no score), or the transaction was taken back under the computation (a
  // full journal): a row written after that would be kept on its own.
  bool failed() {
    if (!failed_ && ((open_ && !InTransaction()) || FailedReadCount() != failed_reads_)) Fail();
    return failed_;
  }
  const std::string& reason() const { return reason_; }

  // Releasing the outermost savepoint commits; when another process holds
  // the file past the busy time-out that fails, and a savepoint left open
  // would swallow every later write of the connection. Try again, then give
  // the rows up rather than everything after them.
  ~ScoreWrites() {
    if (!open_) return;
    if (failed()) {
      // Gone already when the refusal rolled the whole transaction back.
      if (InTransaction() && ExecuteSql("ROLLBACK TO score_computation") == 0) {
        ExecuteSql("RELEASE score_computation");
      }
      return;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (ExecuteSql("RELEASE score_computation") == 0) return;
    }
    ExecuteSql("ROLLBACK TO score_computation");
    ExecuteSql("RELEASE score_computation");
    wxLogError("%s: Could not store the computed scores", "ScoreWrites::~ScoreWrites");
  }
  ScoreWrites(const ScoreWrites&) = delete;
  ScoreWrites& operator=(const ScoreWrites&) = delete;

 private:
  // The first failure, with the database's word for it: the failed
  // statement's own, which the statements after it may have cleared.
  void Fail() {
    if (failed_) return;
    failed_ = true;
    const std::string said = LastFailedStatementError();
    reason_ = said.empty() ? DatabaseReason() : said;
    wxLogError("%s: the scores could not be stored (%s)", "core::ScoreWrites", wxString::FromUTF8(reason_));
  }

  bool open_;
  std::uint64_t failed_reads_;
  bool failed_ = false;
  std::string reason_;
};

bool IsScore(double value) { return std::isfinite(value) && value > 0.0; }

// The checks both overall scores end with, in this order: a selected
// scenario failed (-1), a scenario that counts towards the overall score
// was not selected (-2), nothing counted (-3). 0 when the overall score
// may be taken.
double OverallFailure(bool scenario_failed, const std::vector<std::string>& selected, int counted) {
  if (scenario_failed) {
    wxLogVerbose("error in generating scenario performance");
    return -1.0;
  }
  for (const std::string& abbr : Scenario::GetOverallAbbrs()) {
    if (std::find(selected.begin(), selected.end(), abbr) == selected.end()) {
      wxLogVerbose("%s scenario is required because it is part of the overall score and was not selected", abbr);
      return -2.0;
    }
  }
  if (counted == 0) {
    wxLogVerbose("no scenarios selected for overall score");
    return -3.0;
  }
  return 0.0;
}

// What one computation reads, each part once: the measured runtimes and
// the scenarios' shapes.
class Inputs {
 public:
  explicit Inputs(int project_id) : runtimes_(project_id) {}
  Inputs(const Inputs&) = delete;
  Inputs& operator=(const Inputs&) = delete;

  MeasuredRuntimes& runtimes() { return runtimes_; }
  const ScenarioShape& Shape(int scenario_id) {
    auto known = shapes_.find(scenario_id);
    if (known == shapes_.end()) known = shapes_.emplace(scenario_id, ScenarioShape::Read(scenario_id)).first;
    return known->second;
  }

 private:
  MeasuredRuntimes runtimes_;
  std::map<int, ScenarioShape> shapes_;
};

// One iteration's score of a scenario.
using IterationScore = std::function<double(int iteration)>;

double ComputeMean(int project_id, int scenario_id, const IterationScore& iteration_score) {
  int iterations = Project::GetIterations(project_id);
  if (iterations < 1) {
    wxLogVerbose("invalid iterations count: %d for scn_id: %d", iterations, scenario_id);
    return -1.0;
  }
  double sum = 0.0;
  for (int iteration = 1; iteration <= iterations; ++iteration) {
    double score = iteration_score(iteration);
    if (score == kScoreNotStored) return kScoreNotStored;
    if (!IsScore(score)) return -2.0;
    sum += score;
  }
  double mean = sum / iterations;
  return IsScore(mean) ? mean : -3.0;
}

long long RuntimeOf(Inputs* inputs, int scenario_id, int subscenario_id, int iteration) {
  if (iteration < 1) {
    wxLogVerbose("invalid iteration specified: %d", iteration);
    return -1;
  }
  long long runtime = inputs->runtimes().Runtime(scenario_id, subscenario_id, iteration);
  if (runtime < 1) {
    wxLogVerbose("invalid runtime: %lld for scn_id: %d", runtime, scenario_id);
    return -7;
  }
  return runtime;
}

// The ratio score of one subscenario (0: the scenario as a whole) in one
// iteration; `no_calibration` without a positive calibration value and
// `no_runtime` without a measured runtime.
double RatioScoreOf(Inputs* inputs, int scenario_id, int subscenario_id, int iteration, double no_calibration,
                    double no_runtime) {
  int calibration = inputs->Shape(scenario_id).calibration.at(subscenario_id);
  if (calibration <= 0) {
    wxLogVerbose("invalid scenario calibration: %d for scn_id: %d", calibration, subscenario_id);
    return no_calibration;
  }
  long long runtime = RuntimeOf(inputs, scenario_id, subscenario_id, iteration);
  if (runtime <= 0) return no_runtime;
  return RatioScore(calibration, runtime);
}

double ScenarioPerformance(Inputs* inputs, ScoreWrites* writes, int project_id, int scenario_id, int iteration) {
  if (iteration < 1) {
    wxLogVerbose("invalid iteration specified: %d", iteration);
    return -1.0;
  }
  const ScenarioShape& shape = inputs->Shape(scenario_id);
  const std::vector<int>& subs = shape.subscenarios;
  int at_scenario = shape.opids_at_scenario;
  int at_subs = shape.opids_at_subscenarios;
  GeometricMean product;
  int opcount = 0;

  if (subs.size() == 1) {
    // A single subscenario is scored from its own operations, whatever else
    // is mapped.
    int sub = subs[0];
    opcount = shape.opcount.at(sub);
    double score = RatioScoreOf(inputs, scenario_id, sub, iteration, -2.0, -3.0);
    if (score < 0) return score;
    if (!writes->Store(
            [&] { return Scores::SetSubscenarioPerformance(project_id, scenario_id, sub, iteration, score); })) {
      return kScoreNotStored;
    }
    product.Add(score);
  } else if (at_scenario > 0 && at_subs > 0) {
    wxLogVerbose("invalid opid mapping, opids mapped to scenarios and subscnearios");
    return -4.0;
  } else if (at_scenario == 0) {
    if (at_subs <= 0) {
      wxLogVerbose("invalid op count: %d for scn_id: %d", 0, scenario_id);
      return -9.0;
    }
    for (int sub : subs) {
      opcount += shape.opcount.at(sub);
      double score = RatioScoreOf(inputs, scenario_id, sub, iteration, -5.0, -6.0);
      if (score < 0) return score;
      if (!writes->Store(
              [&] { return Scores::SetSubscenarioPerformance(project_id, scenario_id, sub, iteration, score); })) {
        return kScoreNotStored;
      }
      product.Add(score);
    }
  } else if (at_scenario > 0 && at_subs == 0) {
    opcount = at_scenario;
    double score = RatioScoreOf(inputs, scenario_id, 0, iteration, -7.0, -8.0);
    if (score < 0) return score;
    product.Add(score);
  } else {
    wxLogVerbose("invalid op count: %d for scn_id: %d", 0, scenario_id);
    return -9.0;
  }

  if (opcount <= 0) {
    wxLogVerbose("invalid op count: %d for scn_id: %d", opcount, scenario_id);
    return -9.0;
  }
  // The root is taken over the scenario's subscenario rows; without any (or
  // with a failed count) there is no root to take.
  int degree = shape.subscenario_rows;
  if (degree <= 0) {
    wxLogVerbose("invalid op count: %d for scn_id: %d", degree, scenario_id);
    return -9.0;
  }
  double score = product.Root(degree);
  if (!IsScore(score)) return -9.0;
  wxLogVerbose("overall score %lf", score);
  if (!writes->Store([&] { return Scores::SetSubscenarioPerformance(project_id, scenario_id, 0, iteration, score); })) {
    return kScoreNotStored;
  }
  return score;
}

double ScenarioMeanPerformance(Inputs* inputs, ScoreWrites* writes, int project_id, int scenario_id) {
  double mean = ComputeMean(project_id, scenario_id, [&](int iteration) {
    return ScenarioPerformance(inputs, writes, project_id, scenario_id, iteration);
  });
  if (mean > 0.0 && !writes->Store([&] { return Scores::SetScenarioPerformance(project_id, scenario_id, mean); })) {
    return kScoreNotStored;
  }
  return mean;
}

double IterationEnergy(ScoreWrites* writes, int project_id, int scenario_id, int iteration) {
  if (iteration < 1) {
    wxLogVerbose("invalid iteration specified: %d", iteration);
    return -1.0;
  }
  int retry = Measure::GetMaxRetryCount(project_id, scenario_id, iteration);
  if (retry < 0) {
    wxLogVerbose("invalid retry count: %d for scn_id: %d", retry, scenario_id);
    return -2.0;
  }
  double energy = Measure::GetEnergy(project_id, scenario_id, iteration, retry);
  if (!IsScore(energy)) {
    wxLogVerbose("invalid energy: %f for scn_id: %d", energy, scenario_id);
    return -3.0;
  }
  if (!writes->Store([&] { return Scores::SetIterationEnergy(project_id, scenario_id, iteration, energy); }))
    return kScoreNotStored;
  return energy;
}

double ScenarioMeanEnergy(ScoreWrites* writes, int project_id, int scenario_id) {
  double mean = ComputeMean(project_id, scenario_id,
                            [&](int iteration) { return IterationEnergy(writes, project_id, scenario_id, iteration); });
  if (mean > 0.0 && !writes->Store([&] { return Scores::SetScenarioEnergy(project_id, scenario_id, mean); }))
    return kScoreNotStored;
  return mean;
}

// The computation's answer once the database refused one of its writes.
double NotStored(const ScoreWrites& writes, std::string* not_stored) {
  if (not_stored != nullptr) *not_stored = writes.reason();
  return kScoreNotStored;
}

}  // namespace

long long ComputeRuntime(int project_id, int scenario_id, int subscenario_id, int iteration) {
  Inputs inputs(project_id);
  return RuntimeOf(&inputs, scenario_id, subscenario_id, iteration);
}

double ComputeScenarioPerformance(int project_id, int scenario_id, int iteration) {
  ScoreWrites writes;
  Inputs inputs(project_id);
  return ScenarioPerformance(&inputs, &writes, project_id, scenario_id, iteration);
}

double ComputeIterationEnergy(int project_id, int scenario_id, int iteration) {
  ScoreWrites writes;
  return IterationEnergy(&writes, project_id, scenario_id, iteration);
}

double ComputeScenarioMeanPerformance(int project_id, int scenario_id) {
  ScoreWrites writes;
  Inputs inputs(project_id);
  return ScenarioMeanPerformance(&inputs, &writes, project_id, scenario_id);
}

double ComputeScenarioMeanEnergy(int project_id, int scenario_id) {
  ScoreWrites writes;
  return ScenarioMeanEnergy(&writes, project_id, scenario_id);
}

double ComputeOverallPerformance(int project_id, std::string* not_stored) {
  ScoreWrites writes;
  Inputs inputs(project_id);
  std::vector<std::string> selected = Project::GetScenarioList(project_id);
  GeometricMean overall;
  bool failed = false;
  for (const std::string& abbr : selected) {
    int scenario_id = Scenario::GetIdByAbbr(abbr);
    bool counts = Scenario::UsesOverall(scenario_id, 0);
    const double scenario_mean = ScenarioMeanPerformance(&inputs, &writes, project_id, scenario_id);
    if (writes.failed()) return NotStored(writes, not_stored);
    if (scenario_mean <= 0.0) {
      failed = true;
      continue;
    }
    for (int sub : inputs.Shape(scenario_id).subscenarios) {
      std::vector<double> scores;
      double mean = -2.0;
      if (Scores::GetSubscenarioIterationScores(project_id, scenario_id, sub, &scores)) {
        double sum = 0.0;
        for (double score : scores) sum += score;
        // A subscenario without iteration rows (its scenario was scored as a
        // whole) has no mean; it must not enter the product as a factor.
        mean = scores.empty() ? -1.0 : sum / static_cast<double>(scores.size());
      }
      if (IsScore(mean)) {
        if (!writes.Store([&] { return Scores::SetSubscenarioMean(project_id, scenario_id, sub, mean); })) {
          return NotStored(writes, not_stored);
        }
        if (counts) overall.Add(mean);
      } else if (counts) {
        failed = true;
      }
    }
  }
  // A failure that comes from the database's is the database's.
  if (writes.failed()) return NotStored(writes, not_stored);
  const double failure = OverallFailure(failed, selected, overall.count());
  if (failure < 0.0) return failure;
  double score = overall.Root(overall.count());
  if (!IsScore(score)) return -1.0;
  wxLogVerbose("overall score %lf", score);
  if (!writes.Store([&] { return Scores::SetOverallPerformance(project_id, score); })) {
    return NotStored(writes, not_stored);
  }
  return score;
}

double ComputeOverallEnergy(int project_id, std::string* not_stored) {
  ScoreWrites writes;
  std::vector<std::string> selected = Project::GetScenarioList(project_id);
  double sum = 0.0;
  int count = 0;
  bool failed = false;
  for (const std::string& abbr : selected) {
    int scenario_id = Scenario::GetIdByAbbr(abbr);
    if (!Scenario::UsesOverall(scenario_id, 0) || !(Scenario::GetEnergyCalibration(scenario_id, 0) > 0.0)) continue;
    ++count;
    double energy = ScenarioMeanEnergy(&writes, project_id, scenario_id);
    if (writes.failed()) return NotStored(writes, not_stored);
    if (energy <= 0.0) {
      failed = true;
    } else {
      sum += energy;
    }
  }
  if (writes.failed()) return NotStored(writes, not_stored);
  const double failure = OverallFailure(failed, selected, count);
  if (failure < 0.0) return failure;
  if (!IsScore(sum)) return -1.0;
  if (!writes.Store([&] { return Scores::SetOverallEnergy(project_id, sum); })) return NotStored(writes, not_stored);
  return sum;
}

}  // namespace core
