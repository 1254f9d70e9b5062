#pragma once
// A settings window over a test installation of its own (database, pictures,
// machine root), with a recording prompter; the window is destroyed and the
// installation removed after each test.

#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/windows/settings_frame.h"
#include "core/database/database.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "harness/event_loop.h"
#include "platform/registry.h"
#include "recording_prompter.h"
#include "support/test_environment.h"
#include "support/test_installation.h"
#include "system/windows_version.h"
#include "tools/installation_builder.h"
#include "tools/installation_pictures.h"

namespace app_test {

class SettingsFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    env_.push_back(std::make_unique<testing_support::ScopedEnv>(core::kUiLanguageIdVariable, "1033"));
    ASSERT_TRUE(install::MakeInstallationPictures(installation_->benchmark_dir()).ok());
    ASSERT_EQ(installation_->OpenDatabase(), 0);
    // The demo's configuration templates (the test installation has no scenarios).
    ASSERT_TRUE(install::RunSqlFile(testing_support::SourceDir() + "/install/scenarios/50-sysconfig-templates.sql").ok());
    core::Language::Initialize();
  }
  void TearDown() override {
    if (frame_ != nullptr) {
      frame_->Destroy();
      harness_test::RunFor(20);
    }
    core::CloseDatabase();
    env_.clear();
    installation_.reset();
    core::Language::Initialize();
  }

  app::SettingsFrame* MakeFrame() {
    frame_ = new app::SettingsFrame(nullptr, wxID_ANY);
    return frame_;
  }

  // A click on one of the window's controls, as the control raises it.
  void Click(int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(frame_->FindWindow(id));
    frame_->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
  }
  wxTextCtrl* IterationsField() const {
    return static_cast<wxTextCtrl*>(frame_->FindWindow(app::SettingsFrame::kIterationsFieldId));
  }
  // The project name field: the one editable text field besides the
  // iterations field.
  wxTextCtrl* ProjectNameField() const {
    for (wxWindow* child : frame_->GetChildren().front()->GetChildren()) {
      auto* text = dynamic_cast<wxTextCtrl*>(child);
      if (text != nullptr && text->GetId() != app::SettingsFrame::kIterationsFieldId && text->IsEditable()) return text;
    }
    return nullptr;
  }
  wxSlider* Slider() const { return static_cast<wxSlider*>(frame_->FindWindow(app::SettingsFrame::kIterationsSliderId)); }

  // One value of the database as the sqlcipher shell reads it.
  std::string ShellValue(const std::string& select) const {
    testing_support::ProcessResult result = installation_->Sqlcipher(select + ";");
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    std::string value = result.output;
    // The shell answers the key pragma with "ok" on some versions.
    if (value.rfind("ok\n", 0) == 0) value.erase(0, 3);
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  void Shell(const std::string& sql) const {
    testing_support::ProcessResult result = installation_->Sqlcipher(sql);
    ASSERT_EQ(result.exit_code, 0) << result.errors;
  }
  std::string GlobalSetting(const std::string& name) const {
    return ShellValue("SELECT value FROM settings WHERE project_id IS NULL AND name = '" + name + "'");
  }
  std::string TemplateStatus(int id) const {
    return ShellValue("SELECT status FROM sysconfig WHERE project_id IS NULL AND id = " + std::to_string(id));
  }

  // The Windows release the emulated machine reports.
  void SetRelease(const std::string& release_id) const {
    platform::Registry registry;
    ASSERT_TRUE(platform::Registry::OpenDefault(&registry).ok());
    ASSERT_TRUE(registry.SetValue(sys::kCurrentVersionKey, "ReleaseId", platform::RegValue::String(release_id)).ok());
  }

  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
  RecordingPrompter prompter_;
  app::SettingsFrame* frame_ = nullptr;
};

}  // namespace app_test
