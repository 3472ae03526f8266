#pragma once
// Published-property type information and the class registry.
//
// Each class with published properties describes them once, in order, with
// TClassInfoBuilder. A write through the type information calls the class's
// (virtual) setter, so a descendant that overrides a setter sees every write,
// including those of the form reader.

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "vcl/classes.h"
#include "vcl/export.h"

namespace vcl {

enum class TTypeKind : std::uint8_t {
  tkInteger,
  tkBoolean,
  tkEnumeration,
  tkSet,
  tkString,
  tkColor,
  tkCursor,
  tkEvent,
  tkClass,
};

// An enumeration type: its identifiers by ordinal, from 0.
struct VCL_EXPORT TEnumTypeInfo {
  std::string Name;
  std::vector<std::string> Identifiers;

  // Ordinal of `ident`, letter case ignored; nullopt when unknown.
  std::optional<std::int64_t> ValueOf(std::string_view ident) const;
  // Identifier of `ordinal`; empty when out of range.
  std::string NameOf(std::int64_t ordinal) const;
};

class TComponent;

struct VCL_EXPORT TPropInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::tkInteger;
  std::string TypeName;  // "Integer", "Boolean", "TLinkType", "TColor", "TNotifyEvent", "TFont"...
  // The enumeration itself, or the element type of a set.
  const TEnumTypeInfo* EnumType = nullptr;
  // The recorded default; only ordinal kinds (integer, Boolean, enumeration,
  // set, colour, cursor) can record one.
  std::optional<std::int64_t> Default;
  // Integers: the values a form file may give; empty means the whole type.
  std::optional<std::pair<std::int64_t, std::int64_t>> Range;

  // Ordinal kinds (a set travels as its bit mask).
  std::function<std::int64_t(const TObject&)> GetOrd;
  std::function<void(TObject&, std::int64_t)> SetOrd;
  // Strings.
  std::function<std::string(const TObject&)> GetStr;
  std::function<void(TObject&, const std::string&)> SetStr;
  // Events: the signature they accept, whether one is assigned, its method
  // name, and binding from a method entry's std::any (TEvent<...>).
  std::type_index EventSignature = typeid(void);
  std::function<bool(const TObject&)> EventAssigned;
  std::function<std::string(const TObject&)> EventMethodName;
  std::function<void(TObject&, const std::any&)> SetEvent;
  // Objects: the sub-object whose own properties are stored with a dotted
  // name ("Font.Style"), to read (null while there is none) and to change
  // (made now where its holder makes it on first need; null or empty when it
  // cannot be changed).
  std::function<const TPersistent*(const TObject&)> GetObject;
  std::function<TPersistent*(TObject&)> EditObject;
  const TClassInfo* ObjectClass = nullptr;
  // Assigns a whole object (a copy is taken; null empties it). Empty when
  // the property has no setter: editors then assign to GetObject's object.
  std::function<void(TObject&, const TPersistent*)> SetObject;

  // The stored rule; empty means always stored (subject to the default).
  std::function<bool(const TObject&)> Stored;

  bool IsOrdinal() const {
    return Kind != TTypeKind::tkString && Kind != TTypeKind::tkEvent && Kind != TTypeKind::tkClass;
  }
  bool IsStored(const TObject& obj) const { return !Stored || Stored(obj); }
};

using TComponentFactory = TComponent* (*)(TComponent* owner);

class VCL_EXPORT TClassInfo {
 public:
  TClassInfo(std::string name, const TClassInfo* parent)
      : FName(std::move(name)), FParent(parent) {}

  const std::string& Name() const { return FName; }
  const TClassInfo* Parent() const { return FParent; }
  bool InheritsFrom(const TClassInfo& other) const;

  // The published properties of this class alone, in declared order.
  const std::vector<TPropInfo>& OwnProperties() const { return FProps; }
  // All published properties: the ancestors' first. A class that publishes a
  // property again (same name) replaces the ancestor's entry at the place where
  // the class lists it, so the order is the class's own.
  std::vector<const TPropInfo*> Properties() const;
  // Letter case ignored; nullptr when the class has no such property.
  const TPropInfo* FindProperty(std::string_view name) const;

  const std::vector<TMethodEntry>& Methods() const { return FMethods; }
  const TMethodEntry* FindMethod(std::string_view name) const;

  // Component classes can be constructed by name.
  TComponentFactory Factory() const { return FFactory; }
  TComponent* CreateInstance(TComponent* owner) const;

 private:
  template <class C>
  friend class TClassInfoBuilder;
  std::string FName;
  const TClassInfo* FParent;
  std::vector<TPropInfo> FProps;
  std::vector<TMethodEntry> FMethods;
  TComponentFactory FFactory = nullptr;
};

// Describes class C. Typical use inside C's StaticClassInfo():
//
//   static const TClassInfo info = TClassInfoBuilder<TFoo>("TFoo", &TBar::StaticClassInfo())
//       .Boolean("AutoSize", &TFoo::AutoSize, &TFoo::setAutoSize, TFoo::DefaultAutoSize)
//       .Build();
//   return info;
template <class C>
class TClassInfoBuilder {
 public:
  TClassInfoBuilder(std::string name, const TClassInfo* parent) : FInfo(std::move(name), parent) {
    if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                  std::is_constructible_v<C, TComponent*>) {
      FInfo.FFactory = [](TComponent* owner) -> TComponent* { return new C(owner); };
    }
  }

  template <class V, class G, class S>
  TClassInfoBuilder& Ordinal(std::string name, TTypeKind kind, std::string typeName, G getter,
                             S setter, std::optional<std::int64_t> def = std::nullopt,
                             const TEnumTypeInfo* enumType = nullptr) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    p.TypeName = std::move(typeName);
    p.Default = def;
    p.EnumType = enumType;
    p.GetOrd = [getter](const TObject& o) -> std::int64_t {
      return ToOrd(std::invoke(getter, static_cast<const C&>(o)));
    };
    p.SetOrd = [setter](TObject& o, std::int64_t v) {
      std::invoke(setter, static_cast<C&>(o), FromOrd<V>(v));
    };
    FInfo.FProps.push_back(std::move(p));
    return *this;
  }

  template <class G, class S>
  TClassInfoBuilder& Integer(std::string name, G getter, S setter,
                             std::optional<std::int64_t> def = std::nullopt) {
    return Ordinal<int>(std::move(name), TTypeKind::tkInteger, "Integer", getter, setter, def);
  }
  template <class G, class S>
  TClassInfoBuilder& Boolean(std::string name, G getter, S setter,
                             std::optional<bool> def = std::nullopt) {
    std::optional<std::int64_t> d;
    if (def) d = *def ? 1 : 0;
    return Ordinal<bool>(std::move(name), TTypeKind::tkBoolean, "Boolean", getter, setter, d);
  }
  template <class E, class G, class S>
  TClassInfoBuilder& Enum(std::string name, const TEnumTypeInfo& type, G getter, S setter,
                          std::optional<E> def = std::nullopt) {
    std::optional<std::int64_t> d;
    if (def) d = static_cast<std::int64_t>(*def);
    return Ordinal<E>(std::move(name), TTypeKind::tkEnumeration, type.Name, getter, setter, d,
                      &type);
  }
  // A set type S (TSet<E, Bits>) whose elements are described by `elementType`.
  template <class SetT, class G, class S>
  TClassInfoBuilder& Set(std::string name, std::string typeName, const TEnumTypeInfo& elementType,
                         G getter, S setter, std::optional<SetT> def = std::nullopt) {
    std::optional<std::int64_t> d;
    if (def) d = static_cast<std::int64_t>(def->ToBits());
    return Ordinal<SetT>(std::move(name), TTypeKind::tkSet, std::move(typeName), getter, setter, d,
                         &elementType);
  }
  template <class G, class S>
  TClassInfoBuilder& Color(std::string name, G getter, S setter,
                           std::optional<std::int32_t> def = std::nullopt) {
    std::optional<std::int64_t> d;
    if (def) d = *def;
    return Ordinal<std::int32_t>(std::move(name), TTypeKind::tkColor, "TColor", getter, setter, d);
  }
  template <class G, class S>
  TClassInfoBuilder& Cursor(std::string name, G getter, S setter,
                            std::optional<std::int16_t> def = std::nullopt) {
    std::optional<std::int64_t> d;
    if (def) d = *def;
    return Ordinal<std::int16_t>(std::move(name), TTypeKind::tkCursor, "TCursor", getter, setter,
                                 d);
  }
  template <class G, class S>
  TClassInfoBuilder& String(std::string name, G getter, S setter, std::string typeName = "string") {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::tkString;
    p.TypeName = std::move(typeName);
    p.GetStr = [getter](const TObject& o) -> std::string {
      return std::string(std::invoke(getter, static_cast<const C&>(o)));
    };
    p.SetStr = [setter](TObject& o, const std::string& v) {
      std::invoke(setter, static_cast<C&>(o), v);
    };
    FInfo.FProps.push_back(std::move(p));
    return *this;
  }
  // An event property of type EventT (a TEvent<...>).
  template <class EventT, class G, class S>
  TClassInfoBuilder& Event(std::string name, std::string typeName, G getter, S setter) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = TTypeKind::tkEvent;
    p.TypeName = std::move(typeName);
    p.EventSignature = typeid(typename EventT::Signature);
    p.EventAssigned = [getter](const TObject& o) {
      return std::invoke(getter, static_cast<const C&>(o)).Assigned();
    };
    p.EventMethodName = [getter](const TObject& o) {
      return std::invoke(getter, static_cast<const C&>(o)).MethodName();
    };
    p.SetEvent = [setter](TObject& o, const std::any& ev) {
      std::invoke(setter, static_cast<C&>(o),
                  EventT(std::any_cast<const typename EventT::Signature&>(ev)));
    };
    FInfo.FProps.push_back(std::move(p));
    return *this;
  }
  // A sub-object property (font, picture...). The getter returns the owned object.
  template <class G>
  TClassInfoBuilder& Object(std::string name, const TClassInfo& objectClass, G getter) {
    TPropInfo& p = AddObject(std::move(name), objectClass);
    p.GetObject = [getter](const TObject& o) -> const TPersistent* {
      return std::invoke(getter, static_cast<const C&>(o));
    };
    // A getter that hands out a changeable object from a const holder (one
    // kept behind a pointer) serves for changing it too.
    using R = std::invoke_result_t<G, const C&>;
    if constexpr (std::is_convertible_v<R, TPersistent*>)
      p.EditObject = [getter](TObject& o) -> TPersistent* {
        return std::invoke(getter, static_cast<const C&>(o));
      };
    return *this;
  }
  // A holder with a getter overloaded on const: the const one reads, the
  // other hands out the object to change, made where the holder makes it on
  // first need.
  template <class R, class B>
  TClassInfoBuilder& Object(std::string name, const TClassInfo& objectClass,
                            const R* (B::*get)() const, R* (B::*edit)()) {
    static_assert(std::is_base_of_v<B, C> && std::is_base_of_v<TPersistent, R>);
    TPropInfo& p = AddObject(std::move(name), objectClass);
    p.GetObject = [get](const TObject& o) -> const TPersistent* {
      return (static_cast<const C&>(o).*get)();
    };
    p.EditObject = [edit](TObject& o) -> TPersistent* { return (static_cast<C&>(o).*edit)(); };
    return *this;
  }
  // A sub-object property with a setter, which assigning a whole object (as
  // a picture editor does) goes through.
  template <class G, class T>
  TClassInfoBuilder& Object(std::string name, const TClassInfo& objectClass, G getter,
                            void (C::*setter)(const T*)) {
    Object(std::move(name), objectClass, getter);
    SetObjectThrough(setter, objectClass);
    return *this;
  }
  // The holder overloaded on const, with a setter too.
  template <class R, class B, class T>
  TClassInfoBuilder& Object(std::string name, const TClassInfo& objectClass,
                            const R* (B::*get)() const, R* (B::*edit)(),
                            void (C::*setter)(const T*)) {
    Object(std::move(name), objectClass, get, edit);
    SetObjectThrough(setter, objectClass);
    return *this;
  }
  // Limits the values a form file may give the integer property described last.
  TClassInfoBuilder& InRange(std::int64_t lo, std::int64_t hi) {
    FInfo.FProps.back().Range = std::pair{lo, hi};
    return *this;
  }
  // Applies a stored rule to the property described last.
  TClassInfoBuilder& StoredIf(std::function<bool(const C&)> rule) {
    FInfo.FProps.back().Stored = [rule](const TObject& o) {
      return rule(static_cast<const C&>(o));
    };
    return *this;
  }
  // A published method that form files may bind events to.
  template <class... Args>
  TClassInfoBuilder& Method(std::string name, void (C::*method)(Args...)) {
    TMethodEntry e;
    e.Name = name;
    e.Signature = typeid(TEvent<Args...>);
    e.Bind = [method, name](TObject* self) -> std::any {
      return TEvent<Args...>(static_cast<C*>(self), method, name);
    };
    FInfo.FMethods.push_back(std::move(e));
    return *this;
  }

  TClassInfo Build() { return std::move(FInfo); }

 private:
  template <class V>
  static std::int64_t ToOrd(const V& v) {
    if constexpr (requires { v.ToBits(); })
      return static_cast<std::int64_t>(v.ToBits());
    else
      return static_cast<std::int64_t>(v);
  }
  template <class V>
  static V FromOrd(std::int64_t v) {
    if constexpr (requires { V::FromBits(0); })
      return V::FromBits(static_cast<typename V::Storage>(v));
    else
      return static_cast<V>(v);
  }

  template <class T>
  void SetObjectThrough(void (C::*setter)(const T*), const TClassInfo& objectClass) {
    FInfo.FProps.back().SetObject = [setter, &objectClass](TObject& o, const TPersistent* value) {
      const T* typed = dynamic_cast<const T*>(value);
      if (value != nullptr && typed == nullptr)
        throw Exception("A " + value->ClassName() + " is not a " + objectClass.Name());
      std::invoke(setter, static_cast<C&>(o), typed);
    };
  }
  TPropInfo& AddObject(std::string name, const TClassInfo& objectClass) {
    TPropInfo& p = FInfo.FProps.emplace_back();
    p.Name = std::move(name);
    p.Kind = TTypeKind::tkClass;
    p.TypeName = objectClass.Name();
    p.ObjectClass = &objectClass;
    return p;
  }

  TClassInfo FInfo;
};

// The class registry: form files name classes, the reader constructs them.
VCL_EXPORT void RegisterClass(const TClassInfo& cls);
VCL_EXPORT void UnRegisterClass(const TClassInfo& cls);
// Letter case ignored; nullptr when absent.
VCL_EXPORT const TClassInfo* FindClass(std::string_view name);
// Every registered class, in the order of registration.
VCL_EXPORT std::vector<const TClassInfo*> RegisteredClasses();
// Registers the framework's own component classes (called once, lazily).
VCL_EXPORT void RegisterFrameworkClasses();

// Typed access through the type information (raise Exception on a kind mismatch
// or an unknown property).
VCL_EXPORT std::int64_t GetOrdProp(const TObject& obj, std::string_view name);
VCL_EXPORT void SetOrdProp(TObject& obj, std::string_view name, std::int64_t value);
VCL_EXPORT std::string GetStrProp(const TObject& obj, std::string_view name);
VCL_EXPORT void SetStrProp(TObject& obj, std::string_view name, const std::string& value);

}  // namespace vcl
