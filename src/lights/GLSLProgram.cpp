/*
 * Turns shader sources into a linked program in one pass: build creates the shader objects,
 * compiles them, links them and looks up three matrix uniforms. A failed compile or link reports
 * its log and frees what was made so far before build returns false. The shader objects are needed
 * just during build, while the program lives until the next build or the destructor. bind and
 * unbind then bracket a draw, holding the displaced program in between.
 */
#include "lights/GLSLProgram.h"

#include <GL/glew.h>

#include <maya/MGlobal.h>
#include <maya/MString.h>

namespace {

constexpr GLsizei kLogSize = 1024;

// The shader entry points come from GLEW, which needs a current context to
// find them; a context made after the plug-in loaded finds them here.
bool shaderEntryPoints() {
  // GLEW's entry points are null pointers until it has loaded them, so they are tested themselves
  // and the result of glewInit is not consulted.
  if (glCreateShader && glCreateProgram) return true;
  glewInit();
  return glCreateShader && glCreateProgram;
}

}  // namespace

GLSLProgram::~GLSLProgram() {
  // The pointer test covers a GLEW that was never initialised, where the call would jump to null.
  if (program_ && glDeleteProgram) glDeleteProgram(program_);
}

bool GLSLProgram::build(const std::string& vertexSource, const std::string& fragmentSource,
                        const std::string& geometrySource) {
  if (!shaderEntryPoints()) {
    MGlobal::displayError("OpenGL shaders are not available.");
    return false;
  }
  // The old program goes before the new sources are looked at, so a failed rebuild cannot leave a
  // stale one bound to later draws.
  if (program_) {
    glDeleteProgram(program_);
    program_ = 0;
  }
  if (vertexShader_) glDeleteShader(vertexShader_);
  vertexShader_ = glCreateShader(GL_VERTEX_SHADER);
  if (fragmentShader_) glDeleteShader(fragmentShader_);
  fragmentShader_ = glCreateShader(GL_FRAGMENT_SHADER);
  if (geometryShader_) glDeleteShader(geometryShader_);
  geometryShader_ = 0;

  // Two shader objects exist by now, so even this early exit has to delete them.
  if (vertexSource.empty() || fragmentSource.empty()) {
    MGlobal::displayError("Either vertex shader or fragment shader file not found.");
    deleteShaders();
    return false;
  }
  if (!geometrySource.empty()) geometryShader_ = glCreateShader(GL_GEOMETRY_SHADER);

  const char* vertexText = vertexSource.c_str();
  const char* fragmentText = fragmentSource.c_str();
  const char* geometryText = geometrySource.c_str();
  glShaderSource(vertexShader_, 1, &vertexText, nullptr);
  glShaderSource(fragmentShader_, 1, &fragmentText, nullptr);
  if (geometryShader_) glShaderSource(geometryShader_, 1, &geometryText, nullptr);

  glCompileShader(vertexShader_);
  if (!compiled(vertexShader_)) return false;
  glCompileShader(fragmentShader_);
  if (!compiled(fragmentShader_)) return false;
  if (geometryShader_) {
    glCompileShader(geometryShader_);
    if (!compiled(geometryShader_)) return false;
  }

  program_ = glCreateProgram();
  glAttachShader(program_, fragmentShader_);
  glAttachShader(program_, vertexShader_);
  if (geometryShader_) glAttachShader(program_, geometryShader_);
  // An output binding takes effect at the next link, so this must stay ahead of glLinkProgram.
  if (glBindFragDataLocation) glBindFragDataLocation(program_, 0, "fragColor");
  glLinkProgram(program_);
  if (!linked()) return false;

  // The linked program no longer needs its shaders. OpenGL only marks attached ones for deletion
  // and frees them together with the program.
  deleteShaders();
  projectionMatrixLocation_ = glGetUniformLocation(program_, "projMatrix");
  viewMatrixLocation_ = glGetUniformLocation(program_, "viewMatrix");
  normalMatrixLocation_ = glGetUniformLocation(program_, "normalMatrix");
  return true;
}

bool GLSLProgram::compiled(std::uint32_t& shader) {
  char log[kLogSize] = {0};
  GLsizei length = 0;
  glGetShaderInfoLog(shader, kLogSize, &length, log);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // Warnings count as failures too: any log at all fails the shader.
  if (length < 1 && ok == GL_TRUE) return true;
  // The message is put together before deleteShaders, because shader refers to a member which that
  // call sets to 0.
  MString message("Shader ");
  message += static_cast<unsigned int>(shader);
  message += " compile error: \n";
  message += log;
  MGlobal::displayError(message);
  deleteShaders();
  return false;
}

bool GLSLProgram::linked() {
  char log[kLogSize] = {0};
  GLsizei length = 0;
  glGetProgramInfoLog(program_, kLogSize, &length, log);
  GLint ok = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (length > 0 || ok != GL_TRUE) {
    MString message("Program ");
    message += static_cast<unsigned int>(program_);
    message += " link error: \n";
    message += log;
    MGlobal::displayError(message);
  } else {
    // Validation tests the program against the OpenGL state of the moment, so one that linked
    // without a log can still be rejected here.
    glValidateProgram(program_);
    GLint valid = GL_FALSE;
    glGetProgramiv(program_, GL_VALIDATE_STATUS, &valid);
    if (valid == GL_TRUE) return true;
    MString message("Error validating program ");
    message += static_cast<unsigned int>(program_);
    MGlobal::displayError(message);
  }
  glDeleteProgram(program_);
  program_ = 0;
  deleteShaders();
  return false;
}

void GLSLProgram::deleteShaders() {
  if (fragmentShader_) glDeleteShader(fragmentShader_);
  if (vertexShader_) glDeleteShader(vertexShader_);
  if (geometryShader_) glDeleteShader(geometryShader_);
  fragmentShader_ = vertexShader_ = geometryShader_ = 0;
}

bool GLSLProgram::bind() {
  if (!program_) return false;
  // There is one slot for the previous program, so bind calls on the same object must not nest: a
  // second would record this program itself.
  GLint current = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  previousProgram_ = static_cast<std::uint32_t>(current);
  glUseProgram(program_);
  return true;
}

void GLSLProgram::unbind() { glUseProgram(previousProgram_); }
