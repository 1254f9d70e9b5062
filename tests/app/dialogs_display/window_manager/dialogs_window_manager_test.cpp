// The dialogs under a window manager (openbox), which frames, places and
// focuses them: each test is a process of its own, so the submit form's
// check is its first opening, before the toolkit knew the manager's frame.

#include <gtest/gtest.h>

#include "dialog_keyboard_checks.h"
#include "dialog_screen_checks.h"
#include "window_keyboard_checks.h"

namespace {

// Each case hands over to one shared check from the included headers and asserts nothing itself,
// so what passes or fails is decided there, and a change to a check reaches every other caller of
// it. A fatal googletest assertion returns only from the function it stands in; with a single call
// per body, nothing runs on after a failed check. Within one process googletest runs a suite's
// tests in the order they are declared unless told to shuffle, so this case stays first.
TEST(DialogsUnderWindowManagerTest, SubmitFormWholeOverItsParentAndEscapeCancels) {
  dialogs_display::CheckSubmitFormFirstOpening();
}

TEST(DialogsUnderWindowManagerTest, AboutBoxClosedByEscape) {
  dialogs_display::CheckAboutBoxClosedByEscape();
}

TEST(DialogsUnderWindowManagerTest, UploadProgressShownAndFailureInsideTheWindow) {
  dialogs_display::CheckUploadProgressShownAndFailureInside();
}

// The check takes the expected placement as an argument: false here, since under openbox the
// manager has its say in where a window goes.
TEST(DialogsUnderWindowManagerTest, CountDownTitleOnOneLineAndTheDialogCentred) {
  dialogs_display::CheckCountDownTitleOneLineAndCentred(/*centred=*/false);
}

TEST(DialogsUnderWindowManagerTest, ResultWindowAboveTheMainWindowAfterAMessageBox) {
  dialogs_display::CheckResultWindowAboveAfterABox();
}

TEST(DialogsUnderWindowManagerTest, CountDownTakesTheKeyboardAndAnswersReturnAndEscape) {
  dialogs_display::CheckCountDownAnswersTheKeyboard();
}

TEST(DialogsUnderWindowManagerTest, ResultWindowTakesTheKeyboardAndAnswersReturnAndEscape) {
  dialogs_display::CheckResultWindowAnswersTheKeyboard();
}

TEST(DialogsUnderWindowManagerTest, BoxOpenedOverTheResultWindowStandsAboveItAndLeavesItOnTop) {
  dialogs_display::CheckBoxAboveTheResultWindow();
}

TEST(DialogsUnderWindowManagerTest, UploadOutcomeShownAfterAFailedCloseRequest) {
  dialogs_display::CheckUploadOutcomeShownAfterACloseRequest();
}

TEST(DialogsUnderWindowManagerTest, EveryWindowTakesTheKeyboardAndGivesItBackToTheMainWindow) {
  dialogs_display::CheckEveryWindowTakesTheKeyboardAndGivesItBack();
}

TEST(DialogsUnderWindowManagerTest, TheKeyboardComesBackToTheResultWindowKeptOnTop) {
  dialogs_display::CheckKeyboardBackToTheWindowKeptOnTop();
}

TEST(DialogsUnderWindowManagerTest, SubmitWarningLeavesTheKeyboardInTheCompanyField) {
  dialogs_display::CheckSubmitWarningLeavesTheKeyboardInTheCompanyField();
}

TEST(DialogsUnderWindowManagerTest, SubmissionOutcomeStandsAboveTheResultWindowWithTheKeyboard) {
  dialogs_display::CheckSubmissionOutcomeAboveTheResultWindow();
}

TEST(DialogsUnderWindowManagerTest, ReturnInTheSubmitFormsFieldsSubmitsAndInTheNotesIsANewLine) {
  dialogs_display::CheckReturnInTheSubmitForm();
}

// Passes false for the same reason as the count-down case above; the two arguments describe the
// same manager and should change together.
TEST(DialogsUnderWindowManagerTest, BatteryWindowShowsItsWholeTextAndTheVerificationWindowIsPlaced) {
  dialogs_display::CheckBatteryAndVerificationWindowsWholeAndCentred(/*centred=*/false);
}

TEST(DialogsUnderWindowManagerTest, AWarningsBoxIsWideEnoughForItsCaption) {
  dialogs_display::CheckWarningBoxWideEnoughForItsTitle();
}

}  // namespace
