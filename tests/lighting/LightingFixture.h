#pragma once
// The lighting tests' ground: the render-context fixture with readers of
// the renderer stand-in's objects, the translated objects by node name,
// scene files of V-Ray nodes (whose types the host takes as those of a
// plug-in that is not here), and a scratch folder.

#include <filesystem>
#include <string>
#include <vector>

#include <TolvanePelorin/qel_testing.h>

#include "ContextFixture.h"

class MarloxCamera;
class MarloxEnvLight;
class MarloxLight;
class MarloxMesh;
class MarloxSky;

class LightingTest : public ContextTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The stand-in's record of a renderer object (empty when it is gone).
  static qeltest::Object view(const void* handle);
  static std::vector<float> param(const void* handle, const std::string& name);

  MarloxLight* lightOf(const std::string& name) const;
  MarloxEnvLight* envLightOf(const std::string& name) const;
  MarloxSky* skyOf(const std::string& name) const;
  MarloxMesh* meshOf(const std::string& name) const;

  // The V-Ray node types, as generic types of the host.
  static void defineVRayTypes();
  // Opens a scene file of the statements (after its header).
  void openScene(const std::string& statements);
  std::filesystem::path scratch(const std::string& file);

  std::filesystem::path dir_;
};
