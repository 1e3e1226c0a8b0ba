#pragma once
// A fresh host session for each test.

#include <gtest/gtest.h>

#include <string>

#include <mayahost/Session.h>

#include "mel/Interpreter.h"

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { session().reset(); }
  void TearDown() override { session().reset(); }
  static mayahost::Session& session() { return mayahost::Session::current(); }

  // Runs MEL that must succeed; returns its value.
  mel::Value mel(const std::string& source) {
    mayahost::MelResult r = session().runMel(source);
    EXPECT_TRUE(r.ok) << source << "\n" << r.error;
    return r.value;
  }
  // Runs MEL that must fail; returns the error ("line N: message").
  std::string melError(const std::string& source) {
    mayahost::MelResult r = session().runMel(source);
    EXPECT_FALSE(r.ok) << source;
    return r.error;
  }
};
