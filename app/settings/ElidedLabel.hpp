#ifndef PARLO_APP_SETTINGS_ELIDEDLABEL_HPP
#define PARLO_APP_SETTINGS_ELIDEDLABEL_HPP

#include <QLabel>

namespace parlo {

// A one-line label that shortens its text with "…" to the width it gets, instead of asking for
// the width of the whole text; the whole text is its tooltip.
class ElidedLabel final : public QLabel {
  public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent);
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Qt::TextElideMode mode_;
};

}  // namespace parlo

#endif
