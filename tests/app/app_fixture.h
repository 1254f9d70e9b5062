#pragma once
// A test installation and an application object started in this process,
// with its boxes answered by a recording prompter. The object is not the
// toolkit's application instance (the test program's stays that): it gets
// its own events, timers and the controller's reports, and the test calls
// its handlers as the toolkit would.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>

#include <memory>
#include <string>
#include <vector>

#include "app/stand_alone_app.h"
#include "core/database/database.h"
#include "recording_prompter.h"
#include "support/test_installation.h"
#include "tools/installation_builder.h"

namespace app_test {

class AppFixture : public ::testing::Test {
 public:
  void SetUp() override { Install(); }

  // The installation with its scenarios, as a made one has them.
  void Install() {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    ASSERT_TRUE(install::AddScenarios(testing_support::SourceDir() + "/install", installation_->benchmark_dir()).ok());
  }

  void TearDown() override {
    Finish();
    installation_.reset();
  }

  // Makes the application object and runs its start-up with the arguments
  // after the program's own path.
  bool Start(const std::vector<std::string>& arguments = {}) {
    arguments_ = {testing_support::BinDir() + "/Vantrel25"};
    arguments_.insert(arguments_.end(), arguments.begin(), arguments.end());
    wxAppConsole* toolkit_app = wxAppConsole::GetInstance();
    app_ = std::make_unique<app::StandAloneApp>();
    // Making an application object claims the toolkit's instance: give it back.
    wxAppConsole::SetInstance(toolkit_app);
    pointers_.clear();
    for (std::string& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    app_->argc = static_cast<int>(arguments_.size());
    app_->argv.Init(app_->argc, pointers_.data());
    started_ = app_->OnInit();
    return started_;
  }

  // Shuts the object down as the toolkit would after its main loop (only
  // after a start-up that succeeded), then destroys its windows.
  void Finish() {
    if (!app_) return;
    // Nothing it queued for itself may run after it is gone.
    app_->DeletePendingEvents();
    if (started_) app_->OnExit();
    for (wxWindow* window : std::vector<wxWindow*>{app_->GetMainWindow(), app_->GetSettingsWindow(), app_->GetHud(),
                                                   app_->GetResultDialog()}) {
      if (window != nullptr) window->Destroy();
    }
    wxAppConsole* toolkit_app = wxAppConsole::GetInstance();
    // Its own end cannot reach the toolkit's instance (it takes it away
    // first): its events leave the instance's lists here.
    app_->DeletePendingEvents();
    wxTheApp->RemovePendingEventHandler(app_.get());
    app_.reset();
    // Its end takes the toolkit's instance with it: give it back.
    wxAppConsole::SetInstance(toolkit_app);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    core::CloseDatabase();
    started_ = false;
  }

  std::string Query(const std::string& sql) { return installation_->Sqlcipher(sql).output; }

  // A fresh installation for the next case of a table (the old one's
  // variables go first, so that the new one's stay set).
  void Reinstall() {
    Finish();
    installation_.reset();
    Install();
  }

  std::unique_ptr<testing_support::TestInstallation> installation_;
  RecordingPrompter prompter_;
  std::unique_ptr<app::StandAloneApp> app_;
  bool started_ = false;

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> pointers_;
};

}  // namespace app_test
