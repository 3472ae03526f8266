// libFuzzer harness for the component layer: each input is read into
// components through the class registry, with the framework's classes and the
// link control registered, and written back. Beyond "no crash, no leak, no
// exception other than the framework's": what was read must write out as a
// form that reads again and writes out the same.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "urllabel/module.h"
#include "vcl/classes.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vcl::RegisterFrameworkClasses();
  urllabel::InitializeModule();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<vcl::TComponent> root;
  try {
    root.reset(vcl::ReadComponentFromText(text, nullptr));
  } catch (const vcl::Exception&) {
    return 0;
  }
  const std::string written = vcl::WriteComponentToText(*root);
  root.reset();
  std::unique_ptr<vcl::TComponent> again;
  try {
    again.reset(vcl::ReadComponentFromText(written, nullptr));
  } catch (const vcl::Exception&) {
    std::abort();  // the writer produced a form the reader refuses
  }
  if (vcl::WriteComponentToText(*again) != written) std::abort();
  return 0;
}
