// The loader's window (ZK_DISPLAY=sdl): one window for the whole session, in which the
// programs the loader starts draw in turn.
#pragma once

#include <memory>
#include <string>

#include "host.h"
#include "window_channel.h"
#include "window_display.h"

class LoaderWindow {
  public:
    // The channel to the window when ZK_DISPLAY asks for one, else null. failed says that
    // one was asked for and cannot be had (the reason is on stderr). The window itself opens
    // as the first child starts.
    static std::unique_ptr<LoaderWindow> make(bool& failed);

    // The child keeps the channel's descriptors; ZK_WINDOW, in the loader's environment,
    // names them to it.
    void lend(host::ChildSetup& setup) const;

    // Serves the window until the child ends: frames and sounds from the program drawing,
    // keys to it. The child's status, as host::child_wait gives it; 1 when the window cannot
    // be opened (the reason is on stderr), and the child has been ended.
    int serve_until_ended(int pid);

    // The text (Shift-JIS) over the last picture until RETURN is pressed in the window.
    void tell(const std::string& text);

  private:
    explicit LoaderWindow(pc98::LoaderChannel channel);

    void wait_once(int pidfd);
    void serve_program();
    void forward(const pc98::WindowInput& in);
    void forget_program();

    pc98::LoaderChannel channel_;
    std::unique_ptr<pc98::WindowDisplay> display_;
    bool program_drawing_ = false;
};
