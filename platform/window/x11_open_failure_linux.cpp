#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/window/display_backend.h"

namespace zel {

namespace {

// Connects to a local socket, `abstract` in the abstract namespace; 0, or the errno of the attempt.
int TryLocalSocket(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return errno;
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const int result = connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 ? 0 : errno;
  close(socket_fd);
  return result;
}

}  // namespace

std::string WhyX11DisplayCannotOpen(const std::string& display_name) {
  // Xlib answers a failed open with nothing but null; libxcb writes a refusing server's own words on standard error.
  // What is left to tell is whether a server listens there at all.
  const size_t colon = display_name.rfind(':');
  const std::string host = colon == std::string::npos ? "" : display_name.substr(0, colon);
  const size_t digits = colon == std::string::npos ? 0 : display_name.find_first_not_of("0123456789", colon + 1);
  const std::string number = colon == std::string::npos ? "" : display_name.substr(colon + 1, digits - colon - 1);
  if (number.empty()) return "not a display name";
  if (!host.empty() && host != "unix")
    return "the X server on " + host + " cannot be reached or refused the connection";
  // Where libxcb looks, in its order: the abstract name first, then the file.
  const std::string path = "/tmp/.X11-unix/X" + number;
  if (TryLocalSocket(path, true) == 0) return "the X server refused the connection";
  const int error = TryLocalSocket(path, false);
  if (error == 0) return "the X server refused the connection";
  return "no X server there: " + std::string(std::strerror(error));
}

}  // namespace zel
