/*
 * Defines the application object and the one instance built while the library loads.
 */
#include "datacom/plugin/data_com_app.h"

namespace zel {

DataComApp::DataComApp() { InitInstance(); }

bool DataComApp::InitInstance() { return true; }

namespace {

DataComApp the_app;

}  // namespace

}  // namespace zel
