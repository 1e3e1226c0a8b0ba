// Status checks, the report texts, the dialog and its rate rule.

#include <stdexcept>
#include <string>
#include <vector>

#include "WrapperTestSupport.h"
#include "mayahost/Session.h"
#include "wrapper/MarloxError.h"

namespace {

// One expected row of the status table. The critical column matters beyond wording: checkStatus
// returns false for a non-critical code and throws for a critical one.
struct StatusRow {
  int code;
  const char* text;
  bool critical;
};

}  // namespace

TEST_F(WrapperTest, StatusTable) {
  // The rows run from -1 to -23 without a gap, then step outside the range. Codes with no text of
  // their own, such as -22 or 77, fall back to the same critical "Unknown error" as -4. Zero does
  // too, so success has to be ruled out before these lookups are used.
  const std::vector<StatusRow> table = {
      {-1, "Compute API not supported", false},
      {-2, "Out of system memory", true},
      {-3, "Out of video memory", true},
      {-4, "Unknown error", true},
      {-5, "Invalid light path expression", false},
      {-6, "Invalid image", false},
      {-7, "Invalid AA method", false},
      {-8, "Unsupported image format", false},
      {-9, "Invalid GL texture", false},
      {-10, "Invalid CL image", false},
      {-11, "Invalid object", false},
      {-12, "Invalid parameter", false},
      {-13, "Invalid tag", false},
      {-14, "Invalid light", false},
      {-15, "Invalid context", true},
      {-16, "Unimplemented", false},
      {-17, "Invalid API version", true},
      {-18, "Internal error", true},
      {-19, "IO error", false},
      {-20, "Unsupported shader parameter type", false},
      {-21, "Material stack overflow", false},
      {-22, "Unknown error", true},
      {-23, "Unknown error", true},
      {0, "Unknown error", true},
      {1, "Unknown error", true},
      {77, "Unknown error", true},
  };
  for (const StatusRow& row : table) {
    // The code is streamed into the failure text because the loop would otherwise not tell which
    // row failed.
    EXPECT_EQ(errorCodeText(row.code), MString(row.text)) << row.code;
    EXPECT_EQ(isCriticalError(row.code), row.critical) << row.code;
  }
}

TEST_F(WrapperTest, CheckStatusPassesReportsOrThrows) {
  EXPECT_TRUE(checkStatus(0, "ignored"));
  EXPECT_TRUE(errorLines().empty());

  EXPECT_FALSE(checkStatus(-12));
  EXPECT_FALSE(checkStatus(-19, "Unable to load: /textures/oak.png"));
  // The exact list also proves that details are joined with a dash only when there are some.
  EXPECT_EQ(errorLines(), (std::vector<std::string>{"Tolvane Pelorin: Invalid parameter",
                                                    "Tolvane Pelorin: IO error - Unable to load: /textures/oak.png"}));
  EXPECT_EQ(queuedCommands(), 0u);  // not forced, not critical: no dialog

  try {
    // -2 is critical, so the same function that returned false for -12 now throws. FAIL returns
    // from the test body rather than throwing, so the catch below cannot swallow it.
    checkStatus(-2, "Unable to render");
    FAIL() << "no exception";
  } catch (const MarloxException& e) {
    EXPECT_EQ(e.code, -2);
    EXPECT_EQ(e.message, MString("Unable to render"));
  }
  try {
    // -12 was only reported by checkStatus above; this variant throws for it although it is not
    // critical.
    checkStatusThrow(-12, "Unable to create scene");
    FAIL() << "no exception";
  } catch (const MarloxException& e) {
    EXPECT_EQ(e.code, -12);
    EXPECT_EQ(e.message, MString("Unable to create scene"));
  }
  EXPECT_NO_THROW(checkStatusThrow(0, "fine"));
  // The two lines are those from the non-critical calls above. An exception carries its code and
  // message to the catcher, which decides whether to report it.
  EXPECT_EQ(errorLines().size(), 2u);  // throwing reports nothing
  EXPECT_EQ(queuedCommands(), 0u);
}

TEST_F(WrapperTest, CaughtExceptionsAreReported) {
  MarloxError reporter;
  EXPECT_FALSE(reporter.hadError());
  try {
    // A foreign exception has no status code, so it is reported as the critical "Unknown error",
    // and its own text "boom" reaches neither the line nor the dialog.
    throw std::runtime_error("boom");
  } catch (...) {
    // std::current_exception gives the exception only while a handler is active, so the call must
    // stay inside the catch block. Passing false does not hold back the dialog, because the report
    // is critical.
    reporter.reportException(std::current_exception(), false);
  }
  EXPECT_TRUE(reporter.hadError());
  try {
    checkStatusThrow(-19, "Unable to load: a.ies");
  } catch (...) {
    // Constructing the object is the whole report. The code -19 supplies "IO error" and the
    // exception's message becomes the details after the dash.
    MarloxError error(std::current_exception(), true);
  }
  EXPECT_EQ(errorLines(), (std::vector<std::string>{"Tolvane Pelorin (critical): Unknown error",
                                                    "Tolvane Pelorin: IO error - Unable to load: a.ies"}));
  // Dialogs are queued as commands and appear only when the idle queue runs, so both reports are
  // made before any dialog is seen.
  std::vector<DialogCall> dialogs = runIdle();
  ASSERT_EQ(dialogs.size(), 1u);  // the second falls within the same second
  EXPECT_EQ(dialogs[0].title, "Tolvane Pelorin Error");
  EXPECT_EQ(dialogs[0].buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(dialogs[0].message,
            "Tolvane Pelorin has encountered a critical error:\n\nUnknown error\n\n"
            "It is recommended that you save a copy of your work and restart Maya.");
}

TEST_F(WrapperTest, AtMostOneDialogPerSecondUnlessCriticalFollowsNonCritical) {
  // Reports fall at 0, 0.5, 0.6, 0.9, 1.2, 1.7 and 2.7 seconds, and dialogs at 0, 0.6, 1.7 and
  // 2.7. The interval counts from the last dialog shown, so suppressed reports do not extend the
  // wait.
  struct Step {
    double advance;  // seconds since the previous report
    bool critical;
    bool dialog;     // whether a dialog is shown
  };
  const std::vector<Step> steps = {
      {0.0, false, true},   // the first
      {0.5, false, false},  // within a second of it
      {0.1, true, true},    // critical after a non-critical dialog
      {0.3, true, false},   // critical within a second of a critical dialog
      {0.3, false, false},
      {0.5, false, true},   // 1.1 s after the last dialog shown
      {1.0, false, true},   // exactly one second later
  };
  int n = 0;
  for (const Step& s : steps) {
    advanceClock(s.advance);
    // The temporary does its work in the constructor. The step number keeps the texts distinct, so
    // no step depends on repeating a message.
    MarloxError("Report", MString("step ") + n, true, s.critical);
    // The queue is counted before it is drained. Without the runIdle that follows, a step without
    // a dialog would still see the command of an earlier one.
    EXPECT_EQ(queuedCommands(), s.dialog ? 1u : 0u) << "step " << n;
    runIdle();
    ++n;
  }
  EXPECT_EQ(errorLines().size(), steps.size());  // the line is printed in every case
}

TEST_F(WrapperTest, MessagesReachTheDialogAsOneWellFormedStatement) {
  // Quotes, backslashes and line breaks would each end or alter a quoted script string, so they
  // must be escaped on the way into the command and come back unchanged in the dialog.
  const MString message("Cannot open \"C:\\maps\\oak.png\"\nsecond line");
  MarloxError(message, MString(), true, false);
  std::vector<DialogCall> dialogs = runIdle();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Tolvane Pelorin Error");
  // Empty details: no dash in the line and no second blank line in the dialog.
  EXPECT_EQ(dialogs[0].message, std::string("Tolvane Pelorin has encountered an error:\n\n") + message.asChar());
  EXPECT_EQ(errorLines().back(), std::string("Tolvane Pelorin: ") + message.asChar());

  // Two seconds take the next report past the one-second limit; otherwise its dialog would be
  // withheld.
  advanceClock(2);
  // At run time this text has two backslashes before server and one before share. If a quote in it
  // closed the command's string early, the print would run as a statement of its own, which the
  // log check below would catch.
  const MString details("path \\\\server\\share \"quoted\"; print \"injected\";");
  MarloxError("Unable to load", details, true, false);
  dialogs = runIdle();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].message,
            std::string("Tolvane Pelorin has encountered an error:\n\nUnable to load\n\n") + details.asChar());
  // Nothing but the dialog ran.
  for (const auto& e : mayahost::Session::current().log()) EXPECT_NE(e.kind, mayahost::LogKind::Print) << e.text;
}

TEST_F(WrapperTest, LongAndShortTexts) {
  MarloxError::ErrorInfo info{"Invalid object", "Unable to set \"x\"", false};
  EXPECT_EQ(MarloxError::shortMessage(info), MString("Tolvane Pelorin: Invalid object - Unable to set \"x\""));
  // The long text is already escaped for a quoted script string: a line break is the two
  // characters backslash and n, and a quote gains a backslash. The short text stays raw because it
  // is printed directly.
  EXPECT_EQ(MarloxError::longMessage(info),
            MString("Tolvane Pelorin has encountered an error:\\n\\nInvalid object\\n\\nUnable to set \\\"x\\\""));
  info.critical = true;
  info.details = MString();
  // The flag selects the form: false gives the short line, true the long dialog text. With empty
  // details both drop the separator as well.
  EXPECT_EQ(MarloxError::formatMessage(info, false), MString("Tolvane Pelorin (critical): Invalid object"));
  EXPECT_EQ(MarloxError::formatMessage(info, true),
            MString("Tolvane Pelorin has encountered a critical error:\\n\\nInvalid object\\n\\n"
                    "It is recommended that you save a copy of your work and restart Maya."));
}
