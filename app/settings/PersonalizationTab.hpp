#ifndef PARLO_APP_SETTINGS_PERSONALIZATIONTAB_HPP
#define PARLO_APP_SETTINGS_PERSONALIZATIONTAB_HPP

#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/personalization/PersonalizationStore.hpp"

namespace parlo {

// The Personalization tab: the glossary (add, remove, import from a text or CSV file or from a
// vCard file, export, remove what was imported) and the snippets (cue → body). It reads the
// store each time it is shown and after every change; what it does lives in
// PersonalizationTabModel.
class PersonalizationTab final : public QWidget {
  public:
    // The dialogs, replaceable so that tests can answer them. An empty answer means the user
    // cancelled; an empty function means the desktop's own dialog.
    struct Dialogs {
        std::function<QString()> chooseTermsFile;
        std::function<QString()> chooseVCardFile;
        std::function<QString(const QString& proposedName)> chooseExportPath;
        std::function<void(const QString& message)> showMessage;
    };

    // The store must outlive the tab and the contacts import it may have started on Qt's thread
    // pool (the application waits for the pool before it takes itself apart).
    explicit PersonalizationTab(PersonalizationStore& store, Dialogs dialogs = {},
                                QWidget* parent = nullptr);

    // True while a contacts import runs.
    bool importing() const { return importing_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void reload();
    void addTerm();
    void addSnippet();
    void importFile();
    void importContacts();
    void exportTerms();
    void setImporting(bool importing);
    void showMessage(const QString& message);
    QString askForFile(const QString& title, const QString& filters);
    QString askForExportPath(const QString& proposedName);

    PersonalizationStore& store_;
    Dialogs dialogs_;
    bool importing_ = false;

    // Owned by this widget through Qt's parent chain.
    QLineEdit* termField_;
    QListWidget* terms_;
    QPushButton* import_;
    QPushButton* export_;
    QPushButton* removeImported_;
    QProgressBar* progress_;
    QLineEdit* cueField_;
    QLineEdit* bodyField_;
    QListWidget* snippets_;
};

}  // namespace parlo

#endif
