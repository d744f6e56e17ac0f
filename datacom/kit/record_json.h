// How the values of the records that reach the host's windows print as JSON and fill from JSON: texts as UTF-8,
// a missing double (NaN) as null, times as their seconds with their validity, stock keys as market and code,
// lists as arrays, pairs as arrays of two, shared records as objects or null, and records with a field table
// (record_fields.h) as objects of their fields by name. Any thread.
//
// A new kind of value is one ToJson and one FromJson overload here, declared before the templates.
#pragma once

#include <json/json.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

Json::Value ToJson(bool value);
Json::Value ToJson(uint8_t value);
Json::Value ToJson(int32_t value);
Json::Value ToJson(uint32_t value);
Json::Value ToJson(int64_t value);
Json::Value ToJson(uint64_t value);
Json::Value ToJson(float value);
Json::Value ToJson(double value);
Json::Value ToJson(const std::string& value);
Json::Value ToJson(const std::wstring& value);
// {"seconds": ..., "valid": ...}; a time that is not valid has seconds 0.
Json::Value ToJson(const QVTimeTD& value);
// {"market": ..., "code": ...}, the code up to its NUL or its field's end.
Json::Value ToJson(const QVStockKey& value);

// Each fills `target` from `value` and says whether `value` had a fitting type; otherwise `target` keeps what
// it held. Numbers fill numeric fields when they fit, texts are UTF-8.
bool FromJson(const Json::Value& value, bool& target);
bool FromJson(const Json::Value& value, uint8_t& target);
bool FromJson(const Json::Value& value, int32_t& target);
bool FromJson(const Json::Value& value, uint32_t& target);
bool FromJson(const Json::Value& value, int64_t& target);
bool FromJson(const Json::Value& value, uint64_t& target);
bool FromJson(const Json::Value& value, float& target);
// null gives the missing double.
bool FromJson(const Json::Value& value, double& target);
bool FromJson(const Json::Value& value, std::string& target);
bool FromJson(const Json::Value& value, std::wstring& target);
// {"seconds": N} (or the number N) sets the time; {"valid": false} or null clears it.
bool FromJson(const Json::Value& value, QVTimeTD& target);
// {"market": M, "code": "..."}; a code of 20 or more characters is refused.
bool FromJson(const Json::Value& value, QVStockKey& target);

// [first, second].
template <class First, class Second>
Json::Value ToJson(const std::pair<First, Second>& value) {
  Json::Value array(Json::arrayValue);
  array.append(ToJson(value.first));
  array.append(ToJson(value.second));
  return array;
}

template <class First, class Second>
bool FromJson(const Json::Value& value, std::pair<First, Second>& target) {
  if (!value.isArray() || value.size() != 2) return false;
  std::pair<First, Second> filled;
  if (!FromJson(value[0], filled.first) || !FromJson(value[1], filled.second)) return false;
  target = std::move(filled);
  return true;
}

// Pairs of texts as an object of keys and values.
Json::Value ToJson(const std::map<std::wstring, std::wstring>& value);
bool FromJson(const Json::Value& value, std::map<std::wstring, std::wstring>& target);

// A wide text in a fixed buffer of `size` characters: up to its NUL or the buffer's end; a text without room for
// its terminator is refused.
Json::Value FixedTextToJson(const wchar_t* text, size_t size);
bool FixedTextFromJson(const Json::Value& value, wchar_t* buffer, size_t size);

template <size_t N>
Json::Value ToJson(const wchar_t (&value)[N]) {
  return FixedTextToJson(value, N);
}

template <size_t N>
bool FromJson(const Json::Value& value, wchar_t (&target)[N]) {
  return FixedTextFromJson(value, target, N);
}

template <class T>
Json::Value ToJson(const std::vector<T>& values) {
  Json::Value array(Json::arrayValue);
  for (const T& value : values) array.append(ToJson(value));
  return array;
}

template <class T, size_t Size>
Json::Value ToJson(const std::array<T, Size>& values) {
  Json::Value array(Json::arrayValue);
  for (const T& value : values) array.append(ToJson(value));
  return array;
}

// An array of {"key": ..., "value": ...} objects in key order.
template <class Key, class Value>
Json::Value ToJson(const std::map<Key, Value>& entries) {
  Json::Value array(Json::arrayValue);
  for (const auto& [key, value] : entries) {
    Json::Value entry(Json::objectValue);
    entry["key"] = ToJson(key);
    entry["value"] = ToJson(value);
    array.append(entry);
  }
  return array;
}

template <class T>
Json::Value ToJson(const std::shared_ptr<T>& value) {
  return value ? ToJson(*value) : Json::Value();
}

template <class T>
bool FromJson(const Json::Value& value, std::vector<T>& target) {
  if (!value.isArray()) return false;
  std::vector<T> items(value.size());
  for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
    if (!FromJson(value[i], items[i])) return false;
  }
  target = std::move(items);
  return true;
}

// An array of exactly Size values.
template <class T, size_t Size>
bool FromJson(const Json::Value& value, std::array<T, Size>& target) {
  if (!value.isArray() || value.size() != Size) return false;
  std::array<T, Size> items{};
  for (Json::ArrayIndex i = 0; i < Size; ++i) {
    if (!FromJson(value[i], items[i])) return false;
  }
  target = items;
  return true;
}

// An array of {"key": ..., "value": ...} objects; a later entry of the same key wins.
template <class Key, class Value>
bool FromJson(const Json::Value& value, std::map<Key, Value>& target) {
  if (!value.isArray()) return false;
  std::map<Key, Value> entries;
  for (const Json::Value& entry : value) {
    Key key{};
    Value mapped{};
    if (!entry.isObject() || !FromJson(entry["key"], key) || !FromJson(entry["value"], mapped)) return false;
    entries.insert_or_assign(key, mapped);
  }
  target = std::move(entries);
  return true;
}

template <class T>
bool FromJson(const Json::Value& value, std::shared_ptr<T>& target) {
  if (value.isNull()) {
    target.reset();
    return true;
  }
  auto filled = std::make_shared<T>();
  if (!FromJson(value, *filled)) return false;
  target = std::move(filled);
  return true;
}

}  // namespace zel
