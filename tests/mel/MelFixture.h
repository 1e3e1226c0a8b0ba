/*
 * Wires an interpreter's output callback to the fixture, so a test can look at the text as well as
 * the result. Each message goes to log with its severity, and Print text is also joined into
 * printed. run() starts printed afresh and replaces last, while log keeps growing through the
 * whole test.
 */
#pragma once
// An interpreter whose output is captured, for the MEL tests.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mel/Interpreter.h"

class MelTest : public testing::Test {
 protected:
  MelTest() {
    mel.setOutput([this](mel::Severity s, const std::string& text) {
      log.emplace_back(s, text);
      if (s == mel::Severity::Print) printed += text;
    });
  }

  // Runs source and returns what it printed.
  std::string run(const std::string& source) {
    // Sources given directly to mel.eval skip this, so their output is added to what is already
    // there.
    printed.clear();
    last = mel.eval(source);
    return printed;
  }

  std::vector<std::string> errors() const { return of(mel::Severity::Error); }
  std::vector<std::string> warnings() const { return of(mel::Severity::Warning); }

  std::vector<std::string> of(mel::Severity s) const {
    std::vector<std::string> out;
    for (const auto& e : log) {
      if (e.first == s) out.push_back(e.second);
    }
    return out;
  }

  mel::Interpreter mel;
  std::string printed;
  std::vector<std::pair<mel::Severity, std::string>> log;
  mel::Interpreter::Result last;
};
