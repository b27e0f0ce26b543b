#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace lumidrop {

// A camera or phone reached through libgphoto2 (PTP, MTP, vendor protocols, or a folder through
// its "Directory Browse" driver on a disk: port). One thread at a time.

// The errors of libgphoto2, by its own result codes.
const std::error_category& CameraErrorCategory();
[[nodiscard]] std::error_code MakeCameraError(int gpResult);
// The camera is held by another program (gvfs, a second importer).
bool IsCameraBusy(const std::error_code& error);
// The camera is not there (no camera on the port, unplugged, an unknown port).
bool IsCameraMissing(const std::error_code& error);
// The file is not (or no longer) on the camera.
bool IsCameraFileMissing(const std::error_code& error);

// A camera that autodetection found: its model name and its port string.
struct DetectedCamera {
  std::string model;
  std::string port;
};
// The cameras on the machine's ports now (USB and the like; a disk: port only where a mounted
// folder looks like a camera's). Empty when there is none or libgphoto2 cannot look.
std::vector<DetectedCamera> DetectCameras();

// One file as the camera lists it.
struct CameraFileEntry {
  std::string folder;  // the camera's folder path: "/", "/DCIM/100CANON"
  std::string name;
  std::uint64_t size = 0;
  std::time_t modified = 0;  // 0 when the camera does not say
};

class CameraDevice {
 public:
  // Opens the camera on port ("usb:BUS,DEV", "ptpip:HOST", "disk:/path", or "auto" for the only
  // camera found). model names its driver; empty: the model autodetection finds on that port
  // ("Directory Browse" for a disk: port).
  static std::unique_ptr<CameraDevice> Open(const std::string& port, const std::string& model,
                                            std::error_code& error);
  ~CameraDevice();
  CameraDevice(const CameraDevice&) = delete;
  CameraDevice& operator=(const CameraDevice&) = delete;

  const std::string& Model() const { return model_; }
  const std::string& Port() const { return port_; }

  // Every file in every folder, folders in the camera's order and files in name order. Names
  // that could leave a folder ("..", a '/') are left out and counted in unsafeNames.
  [[nodiscard]] std::error_code ListFiles(std::vector<CameraFileEntry>& files, int& unsafeNames);
  // Writes the file's bytes to fd (from its current offset).
  [[nodiscard]] std::error_code Download(const CameraFileEntry& file, int fd);
  // The camera's own small picture of the file (its EXIF thumbnail, a movie's frame), as the
  // camera gives it, without reading the file; an error where the camera has none.
  [[nodiscard]] std::error_code Preview(const CameraFileEntry& file,
                                        std::vector<std::uint8_t>& bytes);
  // The camera's size and time of the file now.
  [[nodiscard]] std::error_code Describe(const std::string& folder, const std::string& name,
                                         CameraFileEntry& now);
  [[nodiscard]] std::error_code Delete(const CameraFileEntry& file);
  // Forgets what the camera said so far (libgphoto2 keeps listings and file facts): the next
  // question reaches the camera.
  [[nodiscard]] std::error_code Refresh();

 private:
  struct Handles;
  explicit CameraDevice(std::unique_ptr<Handles> handles);
  [[nodiscard]] std::error_code ListFolder(const std::string& folder, int depth,
                                           std::vector<CameraFileEntry>& files, int& unsafeNames);

  std::unique_ptr<Handles> handles_;
  std::string model_;
  std::string port_;
};

// A name the camera gives that may stand as one path component here.
bool IsSafeCameraName(const std::string& name);

}  // namespace lumidrop
