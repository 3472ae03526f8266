/*
 * Builds a form error whose message reads "line:column: what", with the text passed through
 * PrintableText.
 */
#include "vcl/textform.h"

namespace vcl {

EFormError::EFormError(int line, int column, const std::string& what)
    : Exception(std::to_string(line) + ":" + std::to_string(column) + ": " + PrintableText(what)),
      FLine(line),
      FColumn(column),
      FWhat(PrintableText(what)) {}

EFormError::~EFormError() = default;

}  // namespace vcl
