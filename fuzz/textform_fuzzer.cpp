// libFuzzer harness for the text form parser. Beyond "no crash": whatever
// parses must survive a write and a second parse unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vcl/textform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  vcl::TFormObject tree;
  try {
    tree = vcl::ParseTextForm(text);
  } catch (const vcl::EFormError& e) {
    if (e.Line() < 1 || e.Column() < 1) std::abort();
    return 0;
  }
  const std::string written = vcl::WriteTextForm(tree);
  vcl::TFormObject again;
  try {
    again = vcl::ParseTextForm(written);
  } catch (const vcl::EFormError&) {
    std::abort();  // the writer produced something the parser refuses
  }
  if (!vcl::SameFormContent(tree, again)) std::abort();
  if (vcl::WriteTextForm(again) != written) std::abort();
  return 0;
}
