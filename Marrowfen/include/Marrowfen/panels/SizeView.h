#pragma once
// The view of the size panel: a header with the title, a spinner while
// measuring, Copy and Close; one row per item (the first eight) with its
// icon, name, contents and size on disk; "and n more" for the rest; and the
// total when there are two or more items.
//
// It redraws from the state: a row only when its own result changed, the
// total from the state's running sum, so storing a result costs the same
// however many items are measured.
//
// A row's icon is looked up on the reading executor (the item's type may
// need a read of the disk): the row shows its name at once and its icon
// when the lookup comes back.

// moc cannot read <concepts>, which the observable values include, and
// needs none of these to see the class.
#ifndef Q_MOC_RUN
#include "Marrowfen/Desktop/Executor.h"
#include "Marrowfen/panels/SizeState.h"
#endif

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace Marrowfen {

class SizeView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> copy;
        std::function<void()> close;
    };

    static constexpr int width = 420;
    static constexpr int shownRows = 8;

    // `reading` looks up the icons and outlives the view.
    SizeView(SizeState& state, Executor& reading, Actions actions, QWidget* parent = nullptr);
    ~SizeView() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The tests and benchmarks reach the parts through SizeViewParts (the
    // test doubles' ViewParts.h).
    friend struct SizeViewParts;
    struct Row;
    // The rows shown, top to bottom: their name, contents and size texts.
    struct RowTexts {
        QString name, summary, size;
    };
    std::vector<RowTexts> rowTexts() const;

    void showResults();
    void showRow(std::size_t index);

    SizeState& state_;
    Executor& reading_;
    QLabel* title_;
    QWidget* spinner_;
    QPushButton* copy_;
    QPushButton* close_;
    std::vector<std::unique_ptr<Row>> rows_;
    QLabel* more_;
    QWidget* totalSection_;
    QLabel* total_;
    std::vector<Subscription> subscriptions_;
    long long rowRedraws_ = 0;  // rows redrawn since the view was made
};

}  // namespace Marrowfen
