#ifndef PARLO_PLATFORM_LINUX_X11ERRORTRAP_HPP
#define PARLO_PLATFORM_LINUX_X11ERRORTRAP_HPP

struct _XDisplay;

namespace parlo {

// Collects the X protocol errors of one connection while it lives. Xlib reports errors through
// one handler for the whole process, and its default handler ends the process, which a grab that
// another application already holds, or a window that closed a moment ago, must never do. The
// handler installed here records each error in the trap of its connection and ignores errors of
// connections without a trap.
class X11ErrorTrap {
  public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far and returns the code of the
    // first error caught since the last call (0 when there was none).
    int sync();

    // Installs the process-wide handler; done by X11Display::open() before any connection.
    static void installHandler();

  private:
    friend class X11ErrorTrapRegistry;

    _XDisplay* display_;
    int firstError_ = 0;  // written by the handler under the registry's lock
};

}  // namespace parlo

#endif
