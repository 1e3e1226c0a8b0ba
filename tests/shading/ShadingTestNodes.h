#pragma once
// Shading node types of the tests' own on the plug-in's bases, registered
// under the stand-in plug-in object "TolvanePelorin":
// - "testValue" (ValueNode): the value of its "input" colour; counts calls;
// - "testShadowCatcher" (ShaderNode): an uber material marked as the shadow
//   catcher;
// - "testLayer" (ShaderNode): a blend of a diffuse material and the shader
//   that feeds "inShader"; a plain volume material; its displacement node
//   is what feeds "displacement";
// - "testHook" (Node): counts its file-loaded hooks;
// - "QELDisplacement": the plug-in's own displacement node type, from its
//   registration row.
// Each has an "outColor" output.

struct TestNodes {
  static int valueCalls;
  static int fileLoadedCalls;
  static void resetCounts() { valueCalls = fileLoadedCalls = 0; }
};

// Loads the do-nothing host plug-in when needed and registers the types;
// false (with a test failure) when that fails.
bool registerTestNodeTypes(const char* hostPlugin);
