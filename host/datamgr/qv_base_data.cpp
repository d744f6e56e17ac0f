/*
 * Each getter calls CurrentHostProfile anew and copies one field out of it; nothing is cached
 * here, so every call is a separate read.
 */
#include "host/datamgr/qv_base_data.h"

#include "host/datamgr/host_session.h"

namespace zel {

std::string QVBaseData::GetUserID() { return CurrentHostProfile()->userId; }

std::string QVBaseData::GetUserToken() { return CurrentHostProfile()->userToken; }

std::string QVBaseData::GetVersion() { return CurrentHostProfile()->version; }

std::string QVBaseData::GetSysProductID() { return CurrentHostProfile()->productId; }

bool QVBaseData::IsTZQV() { return CurrentHostProfile()->tzqv; }

}  // namespace zel
