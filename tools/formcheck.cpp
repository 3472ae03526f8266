// formcheck FILE...: checks the syntax of text form files.
// Prints "FILE: ok" or "FILE:LINE:COLUMN: message" for each file; the exit
// status is 1 when any file failed or could not be read, 2 on bad usage.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "vcl/textform.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: formcheck FILE...\n";
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      std::cout << path << ": cannot read file: is a directory\n";
      status = 1;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    if (in) buf << in.rdbuf();
    if (!in || in.bad()) {
      std::cout << path << ": cannot read file: " << std::strerror(errno) << '\n';
      status = 1;
      continue;
    }
    try {
      vcl::ParseTextForm(buf.str());
      std::cout << path << ": ok\n";
    } catch (const vcl::EFormError& e) {
      std::cout << path << ':' << e.Message() << '\n';
      status = 1;
    }
  }
  return status;
}
