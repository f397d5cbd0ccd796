/*
 * A plain-text label that draws its text on one line, cut with an ellipsis to fit its width, and
 * carries the whole text as its tooltip only while it is cut. showText flattens newlines and
 * refreshes the tooltip, and resizeEvent refreshes it again because the room has changed.
 */
#include "ui/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zendrow::ui {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::showText(const QString& text) {
    // One line: the failures of a run come a line each.
    QString line = text;
    line.replace(u'\n', u' ');
    setText(line);
    updateToolTip();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const {
    // About twenty average characters wide whatever the text's length, so a long text never widens
    // the window.
    return {fontMetrics().averageCharWidth() * 20, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                          foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip() {
    const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    setToolTip(cut ? text() : QString());
}

} // namespace zendrow::ui
