#ifndef PARLO_APP_SETTINGS_FORMSTYLE_HPP
#define PARLO_APP_SETTINGS_FORMSTYLE_HPP

#include <QLabel>
#include <QString>
#include <QWidget>

namespace parlo {

// The few text styles the settings tabs share, so every tab looks the same.
class FormStyle {
  public:
    // A small note under a control, in the secondary colour; wraps.
    static QLabel* caption(const QString& text, QWidget* parent = nullptr);
    // The captions' font, from the font of the widget it is for.
    static QFont captionFont(const QFont& base);
    // A section heading, bold.
    static QLabel* heading(const QString& text, QWidget* parent = nullptr);
    // Wraps `content` (owned by the result) so that it is at most `cappedWidth` wide, centred,
    // pinned to the top, and scrolls when the window is shorter than it.
    static QWidget* capped(QWidget* content);

    static constexpr int cappedWidth = 680;
};

}  // namespace parlo

#endif
