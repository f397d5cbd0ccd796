#pragma once

#include <cstdint>
#include <vector>

#include <QWidget>

#include "engine/module_locator.h"

namespace zendrow::ui {

/// One container drawn as a bar: each module found in it as a span in its format's colour, the
/// selected one outlined, so that modules glued inside other data and the bytes between songs
/// show at a glance. A module inside an archive member is drawn where the member starts.
class ContainerStrip : public QWidget {
    Q_OBJECT
public:
    struct Span {
        zendrow::ModuleKind kind{};
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool inArchive = false;
    };

    explicit ContainerStrip(QWidget* parent = nullptr);

    /// The container of size bytes and the modules found in it; selected indexes spans, -1 for none.
    void showContainer(std::uint64_t size, std::vector<Span> spans, int selected);
    void clear();

    std::uint64_t containerSize() const { return m_size; }
    const std::vector<Span>& spans() const { return m_spans; }
    int selectedSpan() const { return m_selected; }

    /// The colour a format's spans are drawn in.
    static QColor kindColour(zendrow::ModuleKind kind);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint64_t m_size = 0;
    std::vector<Span> m_spans;
    int m_selected = -1;
};

} // namespace zendrow::ui
