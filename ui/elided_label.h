#pragma once

#include <QLabel>

namespace zendrow::ui {

/// A one-line label that never widens its window: a text longer than its room is drawn cut short
/// with "...", and the whole text is its tooltip. The accessibility tree reads the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void showText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();
};

} // namespace zendrow::ui
