#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The whole content of a file; empty where it cannot be read.
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
