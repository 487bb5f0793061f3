#ifndef PARLO_APP_UPDATE_UPDATEWINDOW_HPP
#define PARLO_APP_UPDATE_UPDATEWINDOW_HPP

#include <QLabel>
#include <QProgressBar>
#include <QTextBrowser>
#include <QWidget>
#include <functional>

#include "core/view/UpdateWindowModel.hpp"

class QHBoxLayout;

namespace parlo {

// The window of the updater: shows one UpdateWindowModel and reports the button the user chose.
// Closing the window counts as "Later" (or "OK").
class UpdateWindow final : public QWidget {
  public:
    using Chosen = std::function<void(UpdateWindowModel::Button)>;

    explicit UpdateWindow(Chosen chosen, QWidget* parent = nullptr);

    // Shows the model, raising the window when it was hidden.
    void present(const UpdateWindowModel& model);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void setButtons(const UpdateWindowModel& model);

    Chosen chosen_;
    UpdateWindowModel shown_;
    QLabel* title_;
    QLabel* message_;
    QTextBrowser* notes_;
    QLabel* notesLink_;
    QProgressBar* progress_;
    QLabel* problem_;
    QHBoxLayout* buttons_;
};

}  // namespace parlo

#endif
