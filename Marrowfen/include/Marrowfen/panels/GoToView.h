#pragma once
// The content of the go-to panel: the path field, the error line, the list
// of completions and a line of key hints. It turns keys and clicks into the
// state's operations and the panel's Go and Close, and holds no logic of its
// own beyond choosing which one runs.
//
// Keys in the field: Return accepts the highlighted match and stays open
// when it is a folder, else goes; Tab completes (it never leaves the
// field); Down and Up move the highlight; Escape closes; every other key
// marks the state as typed and reaches the field. A click on a row accepts
// that row and goes nowhere.

#include <QWidget>

#include <functional>
#include <vector>

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Marrowfen/base/Observable.h"
#endif

class QLabel;
class QLineEdit;
class QListView;

namespace Marrowfen {

class GoToState;
class CompletionListModel;

class GoToView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> go;
        std::function<void()> close;
    };

    GoToView(GoToState& state, Actions actions, QWidget* parent = nullptr);
    ~GoToView() override;

    QLineEdit* field() const { return field_; }
    QListView* list() const { return list_; }
    QLabel* errorLabel() const { return errorText_; }
    QWidget* errorSection() const { return errorSection_; }
    QWidget* listSection() const { return listSection_; }

    static constexpr int width = 620;
    static constexpr int rowHeight = 26;
    static constexpr int maxListHeight = 216;
    // The list's height for `matches` rows: at most eight show unscrolled.
    static int listHeight(int matches);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void submit();
    void showCompletion();
    void showSelection();
    void showError();

    GoToState& state_;
    Actions actions_;
    QLineEdit* field_;
    QWidget* errorSection_;
    QLabel* errorText_;
    QWidget* listSection_;
    QListView* list_;
    CompletionListModel* model_;
    std::vector<Subscription> subscriptions_;
};

}  // namespace Marrowfen
