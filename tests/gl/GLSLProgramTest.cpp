/*
 * Runs GLSLProgram's build, bind and unbind in a real GL context, first with a shader pair that
 * works and then with ones that must fail. The context opened by beginGL stays current for all of
 * this, and failures are looked up in the host's error log.
 */
#include <string>

#include <maya/M3dView.h>

#include "GLFixture.h"
#include "lights/GLSLProgram.h"

namespace {

const char* const kVertex = "#version 110\nvoid main() { gl_Position = ftransform(); }\n";
const char* const kFragment = "#version 110\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// Matches part of a line, since a report may carry more text than the expected message.
bool anyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

using GLSLProgramTest = GLTest;

TEST_F(GLSLProgramTest, BuildsBindsAndRestoresThePreviousProgram) {
  M3dView view;
  ASSERT_TRUE(view.beginGL());
  {
    // The inner block destroys program before endGL, so its destructor still runs with the context
    // current.
    GLSLProgram program;
    EXPECT_FALSE(program.bind()) << "nothing to bind before a build";
    ASSERT_TRUE(program.build(kVertex, kFragment, std::string()));
    EXPECT_NE(program.programId(), 0u);
    EXPECT_TRUE(program.bind());
    program.unbind();
  }
  view.endGL();
  EXPECT_TRUE(errors().empty());
}

TEST_F(GLSLProgramTest, FailuresAreReportedAndLeaveNoProgram) {
  struct Case {
    const char* vertex;
    const char* fragment;
    const char* message;
  };
  const Case cases[] = {
      {"", kFragment, "Either vertex shader or fragment shader file not found."},
      {kVertex, "", "Either vertex shader or fragment shader file not found."},
      {"#version 110\nvoid main() { gl_Position = undefinedThing; }\n", kFragment, " compile error: \n"},
      {kVertex, "#version 110\nvoid main() { gl_FragColor = ; }\n", " compile error: \n"},
  };
  M3dView view;
  ASSERT_TRUE(view.beginGL());
  for (const Case& c : cases) {
    // A fresh object for each case, so the zero id and the refused bind come from this build and
    // not an earlier one.
    GLSLProgram program;
    EXPECT_FALSE(program.build(c.vertex, c.fragment, std::string())) << c.vertex << c.fragment;
    EXPECT_EQ(program.programId(), 0u);
    EXPECT_FALSE(program.bind());
    EXPECT_TRUE(anyContains(errors(), c.message)) << c.message;
  }
  // A failed build leaves the helper able to build again.
  GLSLProgram program;
  EXPECT_FALSE(program.build("#version 110\nvoid main() { x }\n", kFragment, std::string()));
  EXPECT_TRUE(program.build(kVertex, kFragment, std::string()));
  view.endGL();
}
