#pragma once
// Writes what was just drawn (the back buffer, before it is shown) to a PNG file.

#include <glm/vec2.hpp>

#include <filesystem>
#include <string>

namespace parklot::app {

// False with `error` naming the file and the cause when it cannot be written.
bool WriteScreenshot(const std::filesystem::path& file, glm::ivec2 size, std::string& error);

}  // namespace parklot::app
