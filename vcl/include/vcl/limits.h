#pragma once
// What a form file may ask of the process. Every limit is far above anything a
// real form needs, and low enough that no file within them makes reading or
// rendering take more than a few hundred megabytes or a couple of seconds.

#include <cstdint>
#include <string>

#include "vcl/export.h"
#include "vcl/sysutils.h"

namespace vcl {

// A form file is read whole; the largest real forms are a few hundred KB.
inline constexpr std::uint64_t MaxFormFileSize = std::uint64_t{8} * 1024 * 1024;

// Components in one form: each costs a few KB once loaded and some tens of
// microseconds to lay out and paint its text, so a file within the size limit
// could otherwise ask for gigabytes and seconds. The largest real forms hold a
// few hundred.
inline constexpr int MaxFormComponents = 16 * 1024;

// Text in one form: the bytes (UTF-8) of all its string values. Text shown is
// measured, shaped and drawn at up to about a microsecond a byte, whatever its
// script, so text filling a file at the size limit would take seconds to
// show. The largest real forms hold a few tens of KB.
inline constexpr std::int64_t MaxFormText = std::int64_t{512} * 1024;

// Values in one form: each property's value and each item of a list, set or
// collection. A value costs about 150 bytes once parsed, so two-byte values
// filling a file at the size limit would cost 600 MB; real forms hold a few
// thousand.
inline constexpr int MaxFormValues = 1024 * 1024;

// Positions and sizes of controls. Sums along a chain of nested controls
// (at most MaxFormNesting deep) stay far inside an int.
inline constexpr int MaxCoordinate = 4 * 1024 * 1024;

// Font heights in pixels, either sign: taller than any screen.
inline constexpr int MaxFontHeight = 4096;

// Transparent controls drawn over one spot of a window, counted in area:
// where those stacked on a square of the window add up to more than this many
// times its area, the ones deepest in the stack are not drawn there. Each
// layer costs its area to draw, so a form within the other limits could ask
// for a hundred thousand layers; real forms stack two or three.
inline constexpr int MaxStackedLayers = 32;

// A picture: 4096 x 4096 pixels at 4 bytes each is 64 MB.
inline constexpr std::int64_t MaxPicturePixels = std::int64_t{4096} * 4096;

// A form rendered to an image: an 8K screen (7680 x 4320) fits, at most 128 MB.
inline constexpr std::int64_t MaxRenderPixels = std::int64_t{32} * 1024 * 1024;
inline constexpr int MaxRenderSide = 32768;

// Raised when reading runs out of memory, so that a host can tell it from a
// malformed file.
class VCL_EXPORT EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

// Raises Exception naming the size when a form of this client size may not be
// rendered to an image.
VCL_EXPORT void CheckRenderSize(std::int64_t width, std::int64_t height);

// Clamps a position or size to +-MaxCoordinate; sums and products of
// coordinates are computed in 64 bits and clamped with this.
VCL_EXPORT int ClampCoordinate(std::int64_t value);

}  // namespace vcl
