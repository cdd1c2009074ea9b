#include "editor/qt/preview_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kvl {

QImage pictureImage(const PanePicture& picture) {
    const std::size_t needed =
        std::size_t(std::max(picture.width, 0)) * std::size_t(std::max(picture.height, 0));
    if (picture.empty() || needed == 0 || picture.pixels.size() < needed) return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint32_t* source = picture.pixels.data() + std::size_t(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) line[x] = 0xff000000u | (source[x] & 0xffffffu);
    }
    return image;
}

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

void PreviewView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    dragFrom_ = event->globalPosition().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
    }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        const QPoint now = event->globalPosition().toPoint();
        const QPoint by = now - dragFrom_;
        dragFrom_ = now;
        if (!by.isNull()) emit dragged(by);
    } else if (const QWidget* view = parentWidget()) {
        // An open hand says that the picture, larger than the view, can be dragged.
        const bool larger = width() > view->width() || height() > view->height();
        if (larger) {
            setCursor(Qt::OpenHandCursor);
        } else {
            unsetCursor();
        }
    }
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
    if (steps != 0) emit zoomSteps(steps, event->position());
    event->accept();
}

}  // namespace kvl
