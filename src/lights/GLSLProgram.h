#pragma once
// A GLSL program of the legacy viewport's drawing: compiles and links a
// vertex, a fragment and an optional geometry shader, and binds the program
// around a draw. Every call needs the view's OpenGL context current.

#include <cstdint>
#include <string>

class GLSLProgram {
 public:
  GLSLProgram() = default;
  ~GLSLProgram();

  // Builds the program from the shader sources; the geometry source may be
  // empty. A failure is shown in the Script Editor and leaves no program.
  bool build(const std::string& vertexSource, const std::string& fragmentSource,
             const std::string& geometrySource);
  // Makes the program current, remembering the one in use; false with none.
  bool bind();
  // Makes the program that was in use before bind current again.
  void unbind();
  std::uint32_t programId() const { return program_; }

  GLSLProgram(const GLSLProgram&) = delete;
  GLSLProgram& operator=(const GLSLProgram&) = delete;

 private:
  bool compiled(std::uint32_t& shader);
  bool linked();
  void deleteShaders();

  std::uint32_t program_ = 0;
  std::uint32_t vertexShader_ = 0;
  std::uint32_t fragmentShader_ = 0;
  std::uint32_t geometryShader_ = 0;
  std::uint32_t previousProgram_ = 0;
  std::int32_t viewMatrixLocation_ = -1;
  std::int32_t projectionMatrixLocation_ = -1;
  std::int32_t normalMatrixLocation_ = -1;
};
