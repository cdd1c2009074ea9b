#include "editor/qt/preview_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace kvl {

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewView::setPicture(const QImage& picture) {
    picture_ = picture;
    updateGeometry();
    adjustSize();
    update();
}

void PreviewView::setView(int copies, double scale) {
    copies_ = copies;
    scale_ = scale > 0 ? scale : 1.0;
    updateGeometry();
    adjustSize();
    update();
}

QSize PreviewView::sizeHint() const {
    if (picture_.isNull()) return {64, 64};
    return {static_cast<int>(std::floor(picture_.width() * copies_ * scale_)),
            static_cast<int>(std::floor(picture_.height() * copies_ * scale_))};
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (picture_.isNull()) return;
    // Nearest neighbour: every texture pixel stays a sharp square at any scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double w = picture_.width() * scale_;
    const double h = picture_.height() * scale_;
    for (int row = 0; row < copies_; ++row) {
        for (int column = 0; column < copies_; ++column) {
            painter.drawImage(QRectF(column * w, row * h, w, h), picture_);
        }
    }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (picture_.isNull()) return;
    const QPointF at = event->position() / scale_;
    const int x = static_cast<int>(std::floor(at.x()));
    const int y = static_cast<int>(std::floor(at.y()));
    if (x < 0 || y < 0 || x >= picture_.width() * copies_ || y >= picture_.height() * copies_) {
        emit hovered(-1, -1);
    } else {
        emit hovered(x, y);
    }
}

void PreviewView::leaveEvent(QEvent*) { emit hovered(-1, -1); }

void PreviewView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();  // the scroll area scrolls
        return;
    }
    wheelRest_ += event->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps != 0) emit zoomSteps(steps);
    event->accept();
}

}  // namespace kvl
