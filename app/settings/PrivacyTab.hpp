#ifndef PARLO_APP_SETTINGS_PRIVACYTAB_HPP
#define PARLO_APP_SETTINGS_PRIVACYTAB_HPP

#include <QLabel>
#include <QShowEvent>
#include <QWidget>

#include "app/StateSignals.hpp"
#include "core/app/AppState.hpp"

namespace parlo {

// What each dictation carries besides the audio's text, what is kept in memory, and a button
// that forgets the kept texts. The counts are read from the stores each time the tab is shown;
// the shape and the list follow the state while it is open.
class PrivacyTab final : public QWidget {
  public:
    PrivacyTab(AppState& state, StateSignals& stateSignals, QWidget* parent = nullptr);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refreshCounts();
    void refreshFromState();
    void clearHistory();

    AppState& state_;
    QLabel* terms_;
    QLabel* snippets_;
    QLabel* shape_;
    QLabel* historyCaption_;
};

}  // namespace parlo

#endif
