// ZelHost's display of the banner plug-in's windows: the background window, and the banner at the bottom right of
// its screen, shown until standard input ends or the host is interrupted, then their threads ended as the client
// ends them. The host's thread; the adverts' events are printed from the windows' threads.
#pragma once

#include <string>
#include <vector>

#include "host/program/plugin_host.h"

namespace zel {

// Asks `plugin` for the background window of `background_gif` (none when empty) and for one banner with an advert
// for each of `banner_gifs` (none when empty), and says on standard output what came. kNoWindowExitCode when a window
// function gave no window, kSetupFailedExitCode when the plug-in lacks the window functions.
int ShowPluginWindows(const PluginHost& plugin, const std::vector<std::string>& banner_gifs,
                      const std::string& background_gif);

}  // namespace zel
