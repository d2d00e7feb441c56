// Helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Quiets the debug log (no log file, no standard error) once per process, so
// that a fuzz run's speed is the parser's.
void FuzzQuietLog();

// Writes the input to a file in this process's own temporary folder and
// returns its path; the same path each call for the same name.
std::string FuzzWriteInput(const char* name, const uint8_t* data, size_t size);

// The folder FuzzWriteInput writes into.
const std::string& FuzzFolder();
