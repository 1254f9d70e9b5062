#pragma once
// A test installation with its pictures and database, in which the main
// window is built. Scores and scenarios are written with the sqlcipher
// shell, so what the window shows is read back from rows our code did not
// write.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/image_panel.h"
#include "app/widgets/static_text_transparent.h"
#include "app/windows/stand_alone_frame.h"
#include "core/database/database.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "support/test_environment.h"
#include "support/test_installation.h"
#include "tools/installation_pictures.h"

namespace main_frame_test {

using testing_support::ScopedEnv;

// The demo has one scenario; the window looks for these three.
constexpr const char* kScenarioRows =
    "INSERT INTO scenario (scenario_id, subscenario_id, abbr, name, enabled) VALUES "
    "(11, 0, 'PR', 'Productivity', 1), (12, 0, 'CR', 'Creativity', 1), (13, 0, 'RE', 'Responsiveness', 1);";

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    env_.push_back(std::make_unique<ScopedEnv>(core::kUiLanguageIdVariable, "1033"));
    ASSERT_TRUE(install::MakeInstallationPictures(installation_->benchmark_dir()).ok());
    Sql(kScenarioRows);
    OpenDatabase();
  }
  void TearDown() override {
    DestroyFrame();
    core::CloseDatabase();
    env_.clear();
    installation_.reset();
    core::Language::Initialize();
  }

  void OpenDatabase() {
    ASSERT_EQ(installation_->OpenDatabase(), 0);
    core::Language::Initialize();
  }

  // Runs SQL in the sqlcipher shell; the process's own connection is closed
  // meanwhile, as another program's would be.
  void Sql(const std::string& sql) {
    core::CloseDatabase();
    auto result = installation_->Sqlcipher(sql);
    ASSERT_EQ(result.exit_code, 0) << result.errors;
    OpenDatabase();
  }

  // Makes UI language id 1031 read as `language` (the demo's language table
  // is empty: everything is English).
  void UseLanguage(const std::string& language) {
    Sql("INSERT OR REPLACE INTO language (lcid, language) VALUES (1031, '" + language + "');");
    env_.push_back(std::make_unique<ScopedEnv>(core::kUiLanguageIdVariable, "1031"));
    core::Language::Initialize();
  }

  // A project with the given scenario list and energy flag; scores as
  // (scenario id or 0 for overall, energy?, score).
  struct Score {
    int scenario;  // 0: overall
    bool energy;
    double value;
  };
  void AddProject(const std::string& list, bool energy_test, const std::vector<Score>& scores) {
    std::string sql = "INSERT INTO project (id, name, iterations, scenario_list, energy_test) VALUES (1, 'P', 1, '" +
                      list + "', " + (energy_test ? "1" : "0") + ");";
    for (const Score& s : scores) {
      sql += "INSERT INTO scores (project_id, scenario_id, subscenario_id, iteration, score, performance, energy, "
             "scenario_score, overall_score) VALUES (1, " +
             (s.scenario == 0 ? std::string("NULL") : std::to_string(s.scenario)) + ", NULL, NULL, " +
             platform::FormatReal(s.value) + ", " + (s.energy ? "0, 1, " : "1, 0, ") +
             (s.scenario == 0 ? "0, 1" : "1, 0") + ");";
    }
    Sql(sql);
  }

  app::StandAloneFrame* MakeFrame() {
    DestroyFrame();
    frame_ = new app::StandAloneFrame(nullptr, wxID_ANY);
    return frame_;
  }

  void DestroyFrame() {
    if (frame_ == nullptr) return;
    frame_->Destroy();
    frame_ = nullptr;
    // Top-level windows go at the next idle time.
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
  }

  // The text of the face's label placed at `at` (panel coordinates); "<none>"
  // when no label stands there.
  std::string TextAt(const wxPoint& at) const {
    for (wxWindow* child : frame_->panel()->GetChildren()) {
      auto* label = dynamic_cast<app::wxStaticTextTransparent*>(child);
      if (label != nullptr && label->GetPosition() == at) return platform::ToUtf8(label->GetLabel());
    }
    return "<none>";
  }

  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  app::StandAloneFrame* frame_ = nullptr;
};

}  // namespace main_frame_test
