// The scratch run directory of the test process.
#pragma once

#include <filesystem>

// Holds area/ (the working directory during tests) and data/.
const std::filesystem::path& scratch_directory();
