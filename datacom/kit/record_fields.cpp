/*
 * Each overload reads one member of an answer object into a field of its type by passing it to
 * that type's reading helper. Field chooses these overloads for rows whose type has one.
 */
#include "datacom/kit/record_fields.h"

namespace zel {

void ReadMember(const Json::Value& object, std::string_view name, int32_t& target) { target = ReadInt(object, name); }

void ReadMember(const Json::Value& object, std::string_view name, uint32_t& target) { target = ReadUInt(object, name); }

void ReadMember(const Json::Value& object, std::string_view name, int64_t& target) { target = ReadInt64(object, name); }

void ReadMember(const Json::Value& object, std::string_view name, uint64_t& target) {
  target = ReadUInt64(object, name);
}

void ReadMember(const Json::Value& object, std::string_view name, double& target) { target = ReadDouble(object, name); }

void ReadMember(const Json::Value& object, std::string_view name, float& target) { target = ReadFloat(object, name); }

void ReadMember(const Json::Value& object, std::string_view name, bool& target) { target = ReadBool(object, name); }

void ReadMember(const Json::Value& object, std::string_view name, std::string& target) {
  target = ReadString(object, name);
}

void ReadMember(const Json::Value& object, std::string_view name, std::wstring& target) {
  target = ReadWString(object, name);
}

// The helper writes the time into `target` itself and reads the member as milliseconds.
void ReadMember(const Json::Value& object, std::string_view name, QVTimeTD& target) {
  ReadMillisecondsTime(object, name, target);
}

// The code comes from member `name`, and the market comes from the object's "market" member.
void ReadMember(const Json::Value& object, std::string_view name, QVStockKey& target) {
  target = ReadStockKey(object, name);
}

}  // namespace zel
