#pragma once
// File > New from Example: the example textures built into the program, shown as pictures to
// choose from. The pictures are generated off the window's thread and appear as they are made.

#include <QDialog>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "engine/texture.h"

class QListWidget;
class QThread;

namespace kvl {

struct BuiltInExample {
    QString name;         // the file's name without its extension: "stone"
    Texture description;  // not generated
};

// The examples the program was built with, by name.
const std::vector<BuiltInExample>& builtInExamples();

class ExampleGallery : public QDialog {
    Q_OBJECT

  public:
    explicit ExampleGallery(QWidget* parent = nullptr);
    ~ExampleGallery() override;

    // The example chosen, or -1.
    int chosen() const;
    QListWidget* list() const { return list_; }

  private:
    void pictureMade(int example, const QImage& picture);

    QListWidget* list_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stop_;
    QThread* painter_ = nullptr;
};

}  // namespace kvl
