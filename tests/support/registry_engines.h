#pragma once
// The registry on either engine: the module's indexed one, or the literal
// model (literal_engine.cpp) that rescans every control and every address on
// each change. Tests and benchmarks run both and compare.

#include <cstdint>

#include "urllabel/registry/urlbase.h"

namespace testing_support {

enum TRegistryEngine : std::uint8_t { reFast, reLiteral };

class TTestUrlBase : public urllabel::TUrlBase {
 public:
  explicit TTestUrlBase(TRegistryEngine engine = reFast);
};

}  // namespace testing_support
