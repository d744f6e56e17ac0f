// The user's desktop folder and the folder where menus find program entries (freedesktop base and user
// folders). Read from the environment on every call. Any thread.
#pragma once

#include <string>

namespace zel {

// $XDG_DESKTOP_DIR when set, else the XDG_DESKTOP_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (the name
// follows the user's language), else $HOME/Desktop. No trailing separator.
std::wstring DesktopFolder();

// $XDG_DATA_HOME/applications, $XDG_DATA_HOME defaulting to $HOME/.local/share. No trailing separator.
std::wstring ApplicationsFolder();

}  // namespace zel
