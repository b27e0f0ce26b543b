#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TransferResultDialog;
}

namespace lumidrop {

// Shows the log of a finished transfer: read-only, not wrapped, scrollable and copyable.
class TransferResultDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TransferResultDialog(QWidget* parent = nullptr);
  ~TransferResultDialog() override;

  // Every line of the log followed by "\r\n".
  std::string LogText;
  void AppendLog(const std::vector<std::string>& lines);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TransferResultDialog> ui_;
  bool filled_ = false;
};

}  // namespace lumidrop
