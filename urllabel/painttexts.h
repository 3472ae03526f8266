#pragma once
// What painting a text link works out once and keeps with the control: the
// URL that the hint shows, where the text goes, and the drawn texts laid out
// and prepared by the backend. The setters mark what they change; a paint
// that finds nothing marked measures nothing and compares no text.

#include <cstdint>
#include <string>

#include "urllabel/linkgeometry.h"
#include "vcl/graphics.h"

namespace urllabel {

struct TPaintTexts {
  // The caption, alias, link kind or a prefix changed: the URL, the geometry
  // and the kept texts are made again. Prefixes belong to the process, so a
  // change of one shows in their generation rather than in a mark.
  bool TextsChanged = true;
  std::uint64_t PrefixGeneration = 0;
  // The font changed, or the texts did.
  bool GeometryChanged = true;
  // Someone other than the paint set the hint, or the URL changed: the paint
  // sets its choice again.
  bool HintChanged = true;
  // The paint's last choice: the designer's hint (true) or the URL.
  bool HintIsUser = false;

  // The prefix followed by the caption.
  std::string Url;

  // Measured in the link font under one backend.
  TLinkGeometry Geometry;
  std::uint64_t GeometryBackend = 0;

  // The prefix (or the alias, which is drawn instead of it) and the caption.
  vcl::TKeptText First;
  vcl::TKeptText Second;
};

}  // namespace urllabel
