#ifndef PARLO_TESTS_CLIENT_CLIENTWINDOW_HPP
#define PARLO_TESTS_CLIENT_CLIENTWINDOW_HPP

#include <QLineEdit>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>

namespace parlo::test {

// The window of the test client. Reports on standard output, one line each:
//   ready <window id>          once shown
//   focus                      when the line edit has the keyboard focus
//   key <key> <modifiers> <text>   every key press the line edit receives (Qt key and
//                                  modifier values in hex, text as hex UTF-8, "x" + hex)
//   text <hex>                 every change of the line edit's text
//   text-is <hex>, clipboard <type> <hex>..., ok    answers to commands
// Reads commands from standard input: activate, set-text <hex>, get-text, get-clipboard,
// set-clipboard [<type> <hex>]..., clear-clipboard, paste-late <milliseconds> (the next paste
// key reads the clipboard that much later), quit.
class ClientWindow : public QWidget {
  public:
    ClientWindow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void readCommand();
    void run(const QString& line);

    QLineEdit* edit_;
    QSocketNotifier input_;
    int pasteDelay_ = 0;  // milliseconds, for the next paste key only
};

}  // namespace parlo::test

#endif
