#pragma once
// A small set of enumeration values stored as a bit mask, bit n for ordinal n,
// the way the framework's stored sets are laid out.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace vcl {

template <class E, class Bits = std::uint8_t>
class TSet {
  static_assert(std::is_enum_v<E>);

 public:
  using Element = E;
  using Storage = Bits;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  static constexpr TSet FromBits(Bits bits) {
    TSet s;
    s.FBits = bits;
    return s;
  }

  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr Bits ToBits() const { return FBits; }

  constexpr TSet& Include(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    FBits &= static_cast<Bits>(~Bit(e));
    return *this;
  }
  constexpr TSet operator+(TSet o) const { return FromBits(static_cast<Bits>(FBits | o.FBits)); }
  constexpr TSet operator-(TSet o) const { return FromBits(static_cast<Bits>(FBits & ~o.FBits)); }
  constexpr TSet operator*(TSet o) const { return FromBits(static_cast<Bits>(FBits & o.FBits)); }
  constexpr bool operator==(const TSet&) const = default;

 private:
  static constexpr Bits Bit(E e) { return static_cast<Bits>(Bits{1} << static_cast<unsigned>(e)); }
  Bits FBits = 0;
};

}  // namespace vcl
