#pragma once
// Enums written by name in files ("solid_color", "spot"); a number is accepted too so older
// files that stored the index keep loading.
#include <array>
#include <string>
#include <utility>

#include "engine/core/content_reader.h"
#include "engine/core/reflect.h"

namespace sl {

// The members are templates over the JSON type so that headers declaring these codecs need only
// <nlohmann/json_fwd.hpp>; the bodies are compiled where a codec is used (with the library).
template <class E, size_t N>
struct NamedEnumCodec {
  // `names[i]` is the file name of E(i).
  template <class J>
  static bool load(E& v, const J& j, const std::array<const char*, N>& names, std::string& err) {
    if (j.is_string()) {
      const std::string s = j.template get<std::string>();
      for (size_t i = 0; i < N; ++i)
        if (s == names[i]) {
          v = E(i);
          return true;
        }
    } else if (j.is_number_integer()) {
      const auto i = j.template get<long long>();
      if (i >= 0 && size_t(i) < N) {
        v = E(i);
        return true;
      }
    }
    std::string list;
    for (size_t i = 0; i < N; ++i) list += fmt::format("{}\"{}\"", i ? ", " : "", names[i]);
    err = fmt::format("expected one of {}, got {}", list, ContentReader::quote_json(j));
    return false;
  }
  template <class J>
  static J save(const E& v, const std::array<const char*, N>& names) {
    const auto i = size_t(v);
    return i < N ? J(std::string(names[i])) : J(int(i));
  }
};

}  // namespace sl

// Declares Codec<E> (inside namespace sl) for an enum whose file names are the listed strings, in order.
#define SL_NAMED_ENUM_CODEC(E, ...)                                                                   \
  template <>                                                                                         \
  struct Codec<E> {                                                                               \
    static constexpr std::array names{__VA_ARGS__};                                                   \
    template <class J>                                                                                \
    static bool load(E& v, const J& j, LoadContext&, std::string& err) {                              \
      return NamedEnumCodec<E, names.size()>::load(v, j, names, err);                                 \
    }                                                                                                 \
    template <class Ctx, class J = Json>                                                              \
    static J save(const E& v, const Ctx&) { return NamedEnumCodec<E, names.size()>::template save<J>(v, names); } \
  };
