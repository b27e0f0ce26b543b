#include "platform/qt_settings_store.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>

namespace lumidrop {
namespace {

std::unique_ptr<QSettings> OpenStore() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("Quillet"), QStringLiteral("Lumidrop"));
}

QString Key(const std::string& name) {
  return QString::fromStdString(name);
}

}  // namespace

QtSettingsStore::QtSettingsStore() = default;
QtSettingsStore::~QtSettingsStore() = default;

QString QtSettingsStore::FilePath() {
  return OpenStore()->fileName();
}

bool QtSettingsStore::OpenForReading() {
  writing_ = false;
  settings_ = OpenStore();
  // The store exists once its file exists and could be parsed. A file that cannot be parsed
  // (a hand edit gone wrong) reads as missing, after its bytes have been kept.
  if (!QFileInfo::exists(settings_->fileName()))
    return false;
  if (settings_->status() == QSettings::NoError)
    return true;
  KeepBrokenFile(settings_->fileName());
  return false;
}

void QtSettingsStore::KeepBrokenFile(const QString& path) {
  if (!keptBrokenCopy_.empty())
    return;
  // Never over an earlier kept copy: that one may be the only one of its kind.
  for (int number = 0; number < 1000; ++number) {
    const QString copy = path + QStringLiteral(".broken") +
                         (number == 0 ? QString() : QStringLiteral(".%1").arg(number));
    if (QFileInfo::exists(copy))
      continue;
    if (QFile::copy(path, copy))
      keptBrokenCopy_ = copy.toStdString();
    return;
  }
}

bool QtSettingsStore::OpenForWriting() {
  writing_ = false;
  settings_ = OpenStore();
  if (!settings_->isWritable()) {
    settings_.reset();
    return false;
  }
  writing_ = true;
  return true;
}

void QtSettingsStore::ReadNumber(const std::string& name, int& value) {
  if (!settings_)
    return;
  const QVariant stored = settings_->value(Key(name));
  if (!stored.isValid() || stored.typeId() == QMetaType::QStringList)
    return;
  bool ok = false;
  const int number = stored.toInt(&ok);
  if (ok)
    value = number;
}

void QtSettingsStore::ReadText(const std::string& name, std::string& value) {
  if (!settings_)
    return;
  const QVariant stored = settings_->value(Key(name));
  // An unquoted text with commas reads as a list: not a text, so it counts as missing.
  if (!stored.isValid() || !stored.canConvert<QString>() ||
      stored.typeId() == QMetaType::QStringList)
    return;
  value = stored.toString().toStdString();
}

void QtSettingsStore::WriteNumber(const std::string& name, int value) {
  if (writing_)
    settings_->setValue(Key(name), value);
}

void QtSettingsStore::WriteText(const std::string& name, const std::string& value) {
  if (writing_)
    settings_->setValue(Key(name), QString::fromStdString(value));
}

bool QtSettingsStore::Close() {
  if (!settings_)
    return false;
  settings_->sync();
  const bool ok = settings_->status() == QSettings::NoError;
  settings_.reset();
  writing_ = false;
  return ok;
}

bool QtSettingsStore::ReadPicturesFolderValue(std::string& value) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty())
    return false;
  value = folder.toStdString();
  return true;
}

bool QtSettingsStore::ReadEnvironment(const std::string& name, std::string& value) {
  const char* text = std::getenv(name.c_str());
  if (!text)
    return false;
  value = text;
  return true;
}

}  // namespace lumidrop
