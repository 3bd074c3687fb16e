#include "pty/commands.hpp"

namespace app_lib::pty {

Reply pty_create(PtyManager&, std::uint16_t, std::uint16_t, std::optional<std::string>, std::optional<std::string>,
                 Channel) {
  return not_implemented("pty_create");
}
Reply pty_write(PtyManager&, std::uint32_t, std::string) { return not_implemented("pty_write"); }
Reply pty_resize(PtyManager&, std::uint32_t, std::uint16_t, std::uint16_t) { return not_implemented("pty_resize"); }
Reply pty_kill(PtyManager&, std::uint32_t) { return not_implemented("pty_kill"); }
Reply pty_list(PtyManager&) { return not_implemented("pty_list"); }

}  // namespace app_lib::pty
