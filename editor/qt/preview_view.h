#pragma once
// The texture editor's picture: the preview drawn at a whole or fitted scale with nearest
// neighbour sampling, once or as 3 x 3 copies. It reports where the cursor is in picture
// pixels and passes Ctrl+wheel on as zoom steps; what those mean is the editor model's.

#include <QImage>
#include <QWidget>

#include "editor/library_editor.h"

namespace kvl {

// A picture of the editor as a QImage: the editor's 0x00RRGGBB words, opaque. Null for an
// empty picture.
QImage pictureImage(const PanePicture& picture);

class PreviewView : public QWidget {
    Q_OBJECT

  public:
    explicit PreviewView(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // `copies` 1 or 3 along each side; `scale` picture pixels to widget pixels.
    void setView(int copies, double scale);
    double scale() const { return scale_; }
    int copies() const { return copies_; }
    QSize sizeHint() const override;

  signals:
    // The cursor is over picture pixel (x, y) of the copies shown, or left the picture
    // (x and y -1).
    void hovered(int x, int y);
    // Ctrl+wheel: whole notches, up positive, with the cursor at `at` (widget pixels).
    void zoomSteps(int steps, QPointF at);
    // The left button moved the picture by `by` screen pixels while held.
    void dragged(QPoint by);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    QImage picture_;
    int copies_ = 1;
    double scale_ = 1.0;
    int wheelRest_ = 0;  // eighths of a degree not yet a whole notch
    bool dragging_ = false;
    QPoint dragFrom_;  // global position: the widget moves under the cursor as it scrolls
};

}  // namespace kvl
