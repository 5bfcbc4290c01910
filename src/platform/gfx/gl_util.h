#pragma once

// Small helpers over GL objects; only the renderer includes this.

#include <epoxy/gl.h>
#include <string>

namespace platform::gfx {

// Compiles and links a program; 0 with a message on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

} // namespace platform::gfx
