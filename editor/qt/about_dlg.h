#pragma once
// The About box: the tool's name, its version and the file layouts' versions.

#include <QDialog>

class QLabel;

namespace kvl {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    explicit CAboutDlg(QWidget* parent = nullptr);

  private:
    QLabel* kvtVersion_ = nullptr;
    QLabel* kvlVersion_ = nullptr;
};

}  // namespace kvl
