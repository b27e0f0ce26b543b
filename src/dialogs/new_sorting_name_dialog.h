#pragma once

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class NewSortingNameDialog;
}

namespace lumidrop {

// Asks for the sorting name of a maker or camera model seen for the first time, proposing the
// name found in the picture. OK refuses the characters that cannot stand in a file name; Escape
// keeps the proposal.
class NewSortingNameDialog : public QDialog {
  Q_OBJECT

 public:
  explicit NewSortingNameDialog(QWidget* parent = nullptr);
  ~NewSortingNameDialog() override;

  std::string SortName;
  std::string FilePath;
  std::string ExifName;
  std::string SortLabel;
  std::string ExifLabel;
  std::string Caption;

 protected:
  void showEvent(QShowEvent* event) override;
  void accept() override;

 private:
  std::unique_ptr<Ui::NewSortingNameDialog> ui_;
  bool filled_ = false;
};

}  // namespace lumidrop
