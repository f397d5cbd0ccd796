/*
 * Draws one container as a bar whose width stands for its size in bytes. Each span is filled in
 * its format's hue, dotted when it lies in an archive, and the selected one gets a highlight
 * outline. showContainer stores the size, spans and selection and asks for a repaint, clear
 * empties them, and paintEvent draws from that stored state alone.
 */
#include "ui/container_strip.h"

#include <algorithm>

#include <QPainter>
#include <QPaintEvent>

#include "engine/formats/module_formats.h"

namespace zendrow::ui {

namespace {

constexpr int kHeight = 22;

} // namespace

ContainerStrip::ContainerStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ContainerStrip::showContainer(std::uint64_t size, std::vector<Span> spans, int selected) {
    m_size = size;
    m_spans = std::move(spans);
    m_selected = selected;
    update();
}

void ContainerStrip::clear() {
    showContainer(0, {}, -1);
}

QColor ContainerStrip::kindColour(zendrow::ModuleKind kind) {
    // Each format's row keeps a hue of its own, so that a format added changes no other's colour.
    return QColor::fromHsv(zendrow::moduleFormat(kind).stripHue, 150, 225);
}

QSize ContainerStrip::sizeHint() const {
    return {300, kHeight};
}

QSize ContainerStrip::minimumSizeHint() const {
    return {60, kHeight};
}

void ContainerStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(bar, palette().color(QPalette::Base));
    if (m_size > 0) {
        // Pixels per byte: a 600-pixel bar over 1200 bytes gives 0.5, so a span at offset 300
        // starts 150 pixels in.
        const double scale = bar.width() / static_cast<double>(m_size);
        auto spanRect = [&](const Span& span) {
            const double left = bar.left() + static_cast<double>(std::min(span.offset, m_size)) * scale;
            // Offset and length are clamped to the container: with size 1000, a span at 900 of
            // length 500 is drawn as 100 bytes. Two pixels is the least width, so a tiny module
            // still shows, and the result is cut at the bar's right edge.
            const double width = std::max(2.0, static_cast<double>(std::min(span.length, m_size - std::min(span.offset, m_size))) * scale);
            return QRectF(left, bar.top(), std::min(width, bar.right() - left), bar.height());
        };
        for (const Span& span : m_spans) {
            QColor colour = kindColour(span.kind);
            if (span.inArchive)
                painter.fillRect(spanRect(span), QBrush(colour, Qt::Dense4Pattern));
            else
                painter.fillRect(spanRect(span), colour);
        }
        // A selection of -1 or one past the last span draws no outline.
        if (m_selected >= 0 && m_selected < static_cast<int>(m_spans.size())) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(spanRect(m_spans[static_cast<std::size_t>(m_selected)]).adjusted(1, 1, -1, -1));
        }
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(bar);
}

} // namespace zendrow::ui
