#ifndef PARLO_APP_BUS_BUSINTERFACE_HPP
#define PARLO_APP_BUS_BUSINTERFACE_HPP

#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace parlo {

// The running application on the session bus: the remote control of `parlo toggle`, `parlo
// finish` and `parlo status`, and the hand-over of a second start. Calls arrive on the GUI
// thread. The session bus only admits the user's own processes, so no caller is checked further.
class BusInterface final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.parlo.Parlo")
    Q_PROPERTY(bool HotkeyActive READ hotkeyActive)
    Q_PROPERTY(bool ModelReady READ modelReady)

  public:
    static constexpr const char* service = "org.parlo.Parlo";
    static constexpr const char* path = "/org/parlo/Parlo";
    static constexpr const char* interface = "org.parlo.Parlo";

    struct Handlers {
        std::function<void()> toggle;  // a press of the dictation shortcut
        std::function<void()> finish;  // Esc while recording
        std::function<void()> reopen;  // the application was started again
        std::function<void()> quit;
        std::function<std::string()> status;
        std::function<bool()> hotkeyActive;
        std::function<bool()> modelReady;
    };

    explicit BusInterface(Handlers handlers);

    bool hotkeyActive() const;
    bool modelReady() const;

  public slots:
    void Toggle();
    void Finish();
    void Reopen();
    void Quit();
    QString Status() const;

  private:
    Handlers handlers_;
};

}  // namespace parlo

#endif
