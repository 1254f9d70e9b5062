#pragma once
// A heads-up display on the test's own X screen, over an installation with
// its pictures and fonts, in English, with the clock sped up. The display's
// own tests and those of what feeds it share it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "core/translation/language.h"
#include "core/translation/ui_language.h"
#include "support/screen_support.h"
#include "support/test_environment.h"
#include "support/test_installation.h"
#include "tools/installation_pictures.h"
#include "ui/hud.h"

namespace ui_test {

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installation_ = std::make_unique<testing_support::TestInstallation>();
    env_.push_back(std::make_unique<testing_support::ScopedEnv>("VANTREL_TIME_SCALE", "100"));
    env_.push_back(std::make_unique<testing_support::ScopedEnv>(core::kUiLanguageIdVariable, "1033"));
    ASSERT_TRUE(install::MakeInstallationPictures(installation_->benchmark_dir()).ok());
    ASSERT_EQ(installation_->OpenDatabase(), 0);
    core::Language::Initialize();
  }
  void TearDown() override {
    if (hud_ != nullptr) {
      hud_->Destroy();
      display_test::Pump(20);
    }
    core::CloseDatabase();
    env_.clear();
    installation_.reset();
    core::Language::Initialize();
  }

  ui::HUD* MakeHud() {
    hud_ = new ui::HUD(nullptr);
    return hud_;
  }
  // Shows the HUD and waits until the slide-in has ended.
  void ShowResting() {
    hud_->Show(true);
    ASSERT_TRUE(display_test::WaitUntil([this] { return !hud_->IsSliding(); }, 30000));
    ASSERT_TRUE(display_test::WaitUntil([] { return display_test::FindWindow("HUD").mapped; }, 10000));
    display_test::Pump(50);
  }
  std::string Images() const { return installation_->benchmark_dir() + "/Images"; }

  std::unique_ptr<testing_support::TestInstallation> installation_;
  std::vector<std::unique_ptr<testing_support::ScopedEnv>> env_;
  ui::HUD* hud_ = nullptr;
};

}  // namespace ui_test
