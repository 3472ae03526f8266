// formcheck FILE...: checks the syntax of text form files, within the limits
// the component reader applies (size, components, values, nesting).
// Prints "FILE: ok", "FILE:LINE:COLUMN: message", or a message naming the
// file that could not be read, for each file; the exit status is 1 when any file failed or could
// not be read, 2 on bad usage.

#include <iostream>
#include <new>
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
    try {
      vcl::ParseTextForm(vcl::ReadFormText(path));
      std::cout << path << ": ok\n";
    } catch (const vcl::EFormError& e) {
      std::cout << path << ':' << e.Message() << '\n';
      status = 1;
    } catch (const vcl::Exception& e) {
      std::cout << e.Message() << '\n';
      status = 1;
    } catch (const std::bad_alloc&) {
      std::cout << path << ": out of memory\n";
      status = 1;
    }
  }
  return status;
}
