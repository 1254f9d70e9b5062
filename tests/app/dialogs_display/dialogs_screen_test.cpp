// The dialogs on a bare X server: no window manager draws a caption or a
// close box, so the keyboard's Escape is the way out of each.

#include <gtest/gtest.h>

#include "dialog_keyboard_checks.h"
#include "dialog_screen_checks.h"
#include "window_keyboard_checks.h"

namespace {

// Runs the shared dialog checks one per test, each a single call into the check headers, where the
// windows are built, the keys pressed and the expectations made. A test here keeps no state of its
// own, so a change to a check's behaviour belongs in its header and reaches every suite that calls
// it.
TEST(DialogsOnBareScreenTest, SubmitFormWholeOverItsParentAndEscapeCancels) {
  dialogs_display::CheckSubmitFormFirstOpening();
}

TEST(DialogsOnBareScreenTest, AboutBoxClosedByEscape) {
  dialogs_display::CheckAboutBoxClosedByEscape();
}

TEST(DialogsOnBareScreenTest, UploadProgressShownAndFailureInsideTheWindow) {
  dialogs_display::CheckUploadProgressShownAndFailureInside();
}

TEST(DialogsOnBareScreenTest, CountDownTitleOnOneLineAndTheDialogCentred) {
  dialogs_display::CheckCountDownTitleOneLineAndCentred(/*centred=*/true);
}

TEST(DialogsOnBareScreenTest, ResultWindowAboveTheMainWindowAfterAMessageBox) {
  dialogs_display::CheckResultWindowAboveAfterABox();
}

TEST(DialogsOnBareScreenTest, CountDownTakesTheKeyboardAndAnswersReturnAndEscape) {
  dialogs_display::CheckCountDownAnswersTheKeyboard();
}

TEST(DialogsOnBareScreenTest, ResultWindowTakesTheKeyboardAndAnswersReturnAndEscape) {
  dialogs_display::CheckResultWindowAnswersTheKeyboard();
}

TEST(DialogsOnBareScreenTest, BoxOpenedOverTheResultWindowStandsAboveItAndLeavesItOnTop) {
  dialogs_display::CheckBoxAboveTheResultWindow();
}

// A key that goes unanswered yields wxID_NONE from a modal dialog, -1 from a modeless one and 0
// from the result window, so the case fails instead of hanging.
TEST(DialogsOnBareScreenTest, EveryWindowTakesTheKeyboardAndGivesItBackToTheMainWindow) {
  dialogs_display::CheckEveryWindowTakesTheKeyboardAndGivesItBack();
}

TEST(DialogsOnBareScreenTest, TheKeyboardComesBackToTheResultWindowKeptOnTop) {
  dialogs_display::CheckKeyboardBackToTheWindowKeptOnTop();
}

// Typing "Co" after the warning is the proof: it must land in the company field while the name
// still reads "Ann".
TEST(DialogsOnBareScreenTest, SubmitWarningLeavesTheKeyboardInTheCompanyField) {
  dialogs_display::CheckSubmitWarningLeavesTheKeyboardInTheCompanyField();
}

TEST(DialogsOnBareScreenTest, SubmissionOutcomeStandsAboveTheResultWindowWithTheKeyboard) {
  dialogs_display::CheckSubmissionOutcomeAboveTheResultWindow();
}

// Where Return must leave the form open, Escape ends it afterwards, so the expected wxID_NONE is
// compared as kCancelId.
TEST(DialogsOnBareScreenTest, ReturnInTheSubmitFormsFieldsSubmitsAndInTheNotesIsANewLine) {
  dialogs_display::CheckReturnInTheSubmitForm();
}

TEST(DialogsOnBareScreenTest, BatteryWindowShowsItsWholeTextAndTheVerificationWindowIsPlaced) {
  dialogs_display::CheckBatteryAndVerificationWindowsWholeAndCentred(/*centred=*/true);
}

// Without a frame to report extents the bar height stays 0, so the box need only be as wide as the
// bold caption; a bar 30 high would add 120.
TEST(DialogsOnBareScreenTest, AWarningsBoxIsWideEnoughForItsCaption) {
  dialogs_display::CheckWarningBoxWideEnoughForItsTitle();
}

}  // namespace
