/*
 * The special members are the compiler's defaults, and Initialize and UnInitialize pass to the one
 * process-wide dispatcher, so every DataComManager starts and stops the same shared state.
 */
#include "datacom/include/data_com_manager.h"

#include "datacom/plugin/qv_business_manager.h"

namespace zel {

DataComManager::DataComManager() = default;

DataComManager::DataComManager(const DataComManager& other) = default;

DataComManager& DataComManager::operator=(const DataComManager& other) = default;

DataComManager::~DataComManager() = default;

void DataComManager::Initialize() { QVBusinessManager::GetInstance().Init(); }

void DataComManager::UnInitialize() { QVBusinessManager::GetInstance().UnInit(); }

}  // namespace zel
