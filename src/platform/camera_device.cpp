/*
 * Wraps libgphoto2 so that its handles are owned by C++ objects and its result codes come out as
 * std::error_code. CameraDevice::Open resolves a port and a model name, loads the library's driver
 * and port lists, and hands out a device only after the camera has been initialised. The other
 * methods use that one connection and its context, which Handles closes in the right order. Paths
 * are passed as a folder and a name, and names from the camera are checked before they enter a
 * listing.
 */
#include "platform/camera_device.h"

#include <gphoto2/gphoto2-abilities-list.h>
#include <gphoto2/gphoto2-camera.h>
#include <gphoto2/gphoto2-context.h>
#include <gphoto2/gphoto2-file.h>
#include <gphoto2/gphoto2-list.h>
#include <gphoto2/gphoto2-port-info-list.h>
#include <gphoto2/gphoto2-port-result.h>
#include <gphoto2/gphoto2-result.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cerrno>

namespace lumidrop {

namespace {

// Deeper than any camera's folder tree; a device that claims more (a loop) is cut off here.
constexpr int kMaxFolderDepth = 32;

// libgphoto2's port drivers each keep a small allocation made while their list is loaded, once
// per load and never freed: the leak checker of the sanitized builds is told to pass over it.
class LibraryOwnAllocations {
 public:
#if defined(__SANITIZE_ADDRESS__)
  // The pair works by scope: leak checking is off only while the object lives, so it is kept in
  // small blocks around the library calls concerned.
  LibraryOwnAllocations() {
    __lsan_disable();
  }
  ~LibraryOwnAllocations() {
    __lsan_enable();
  }
#else
  LibraryOwnAllocations() {}
  ~LibraryOwnAllocations() {}
#endif
  // A copy would run the destructor's enable once more than the matching disable.
  LibraryOwnAllocations(const LibraryOwnAllocations&) = delete;
  LibraryOwnAllocations& operator=(const LibraryOwnAllocations&) = delete;
};

// Lets a libgphoto2 result travel in a std::error_code with the library's own text as its message.
class GphotoCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "gphoto2"; }
  std::string message(int code) const override { return gp_result_as_string(code); }
};

// The deleters below let each library object be released by a unique_ptr on every return path;
// counted objects are unreferenced, plain lists are freed.
struct ContextDeleter {
  void operator()(GPContext* context) const { gp_context_unref(context); }
};
struct ListDeleter {
  void operator()(CameraList* list) const { gp_list_free(list); }
};
struct AbilitiesDeleter {
  void operator()(CameraAbilitiesList* list) const { gp_abilities_list_free(list); }
};
struct PortsDeleter {
  void operator()(GPPortInfoList* list) const { gp_port_info_list_free(list); }
};
struct FileDeleter {
  void operator()(CameraFile* file) const { gp_file_unref(file); }
};

using ContextPtr = std::unique_ptr<GPContext, ContextDeleter>;
using ListPtr = std::unique_ptr<CameraList, ListDeleter>;
using AbilitiesPtr = std::unique_ptr<CameraAbilitiesList, AbilitiesDeleter>;
using PortsPtr = std::unique_ptr<GPPortInfoList, PortsDeleter>;
using FilePtr = std::unique_ptr<CameraFile, FileDeleter>;

// Gives an empty pointer when the library cannot make the list, so callers test it before use.
ListPtr NewList() {
  CameraList* list = nullptr;
  return ListPtr(gp_list_new(&list) >= GP_OK ? list : nullptr);
}

// Results from GP_OK upward are successes, as some calls return a count or an index; negative ones
// are errors.
std::error_code Check(int result) {
  return result >= GP_OK ? std::error_code() : MakeCameraError(result);
}

// The names and values of a list (names and ports for autodetection, names for files).
std::vector<std::pair<std::string, std::string>> Entries(CameraList* list) {
  std::vector<std::pair<std::string, std::string>> entries;
  const int count = gp_list_count(list);
  for (int i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    gp_list_get_name(list, i, &name);
    gp_list_get_value(list, i, &value);
    // The strings are copied, so the entries stay valid after the list is reset or freed. A
    // missing name or value becomes an empty string.
    entries.emplace_back(name ? name : "", value ? value : "");
  }
  return entries;
}

std::string ChildFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

const std::error_category& CameraErrorCategory() {
  // Error categories compare by address, so there has to be exactly one object for the comparisons
  // below to hold.
  static const GphotoCategory category;
  return category;
}

std::error_code MakeCameraError(int gpResult) {
  return std::error_code(gpResult, CameraErrorCategory());
}

bool IsCameraBusy(const std::error_code& error) {
  // The category comes first, because the same number means something else in another category,
  // such as errno.
  if (error.category() != CameraErrorCategory())
    return false;
  return error.value() == GP_ERROR_IO_USB_CLAIM || error.value() == GP_ERROR_CAMERA_BUSY ||
         error.value() == GP_ERROR_IO_LOCK;
}

// Read, write and timeout errors count as missing too, since a camera unplugged in the middle of a
// transfer shows itself that way.
bool IsCameraMissing(const std::error_code& error) {
  if (error.category() != CameraErrorCategory())
    return false;
  switch (error.value()) {
    case GP_ERROR_UNKNOWN_PORT:
    case GP_ERROR_MODEL_NOT_FOUND:
    case GP_ERROR_IO_USB_FIND:
    case GP_ERROR_IO:
    case GP_ERROR_IO_READ:
    case GP_ERROR_IO_WRITE:
    case GP_ERROR_IO_INIT:
    case GP_ERROR_TIMEOUT:
      return true;
    default:
      return false;
  }
}

bool IsCameraFileMissing(const std::error_code& error) {
  return error.category() == CameraErrorCategory() &&
         (error.value() == GP_ERROR_FILE_NOT_FOUND ||
          error.value() == GP_ERROR_DIRECTORY_NOT_FOUND);
}

bool IsSafeCameraName(const std::string& name) {
  // The length 2 is needed to take in the NUL: without it the string would end after the '/' and a
  // name with a NUL would pass.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::vector<DetectedCamera> DetectCameras() {
  std::vector<DetectedCamera> cameras;
  ContextPtr context(gp_context_new());
  ListPtr list = NewList();
  {
    LibraryOwnAllocations libraryOwn;
    // A failed search returns the empty vector, the same answer as no camera at all.
    if (!context || !list || gp_camera_autodetect(list.get(), context.get()) < GP_OK)
      return cameras;
  }
  for (auto& [model, port] : Entries(list.get()))
    cameras.push_back({std::move(model), std::move(port)});
  return cameras;
}

// Owns the connection. The destructor body runs before the members are destroyed, so the context
// is still alive for gp_camera_exit. camera stays null until Open has initialised it, so a device
// that never opened is not closed here.
struct CameraDevice::Handles {
  ContextPtr context;
  Camera* camera = nullptr;
  ~Handles() {
    if (camera) {
      gp_camera_exit(camera, context.get());
      gp_camera_unref(camera);
    }
  }
};

CameraDevice::CameraDevice(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

// Defined here because Handles is an incomplete type in the header, and unique_ptr needs the full
// type to delete it.
CameraDevice::~CameraDevice() = default;

// Settles the port and model first, then looks both up in the library's lists, then connects. Each
// failure returns null with error set; the local owners release whatever was made up to that
// point.
std::unique_ptr<CameraDevice> CameraDevice::Open(const std::string& port, const std::string& model,
                                                 std::error_code& error) {
  std::string portPath = port;
  std::string modelName = model;
  if (port == "auto") {
    const std::vector<DetectedCamera> found = DetectCameras();
    // "auto" must be unambiguous: no camera gives a model error, several give a parameter error,
    // and neither case picks one.
    if (found.size() != 1) {
      error = MakeCameraError(found.empty() ? GP_ERROR_MODEL_NOT_FOUND : GP_ERROR_BAD_PARAMETERS);
      return nullptr;
    }
    portPath = found[0].port;
    if (modelName.empty())
      modelName = found[0].model;
  } else if (port.rfind("disk:", 0) == 0) {
    // The driver takes any path; a folder that is not there is no camera.
    struct stat folder {};
    // The offset 5 skips "disk:", so "disk:/media/card" is tested as "/media/card".
    if (::stat(port.c_str() + 5, &folder) != 0 || !S_ISDIR(folder.st_mode)) {
      error = MakeCameraError(GP_ERROR_UNKNOWN_PORT);
      return nullptr;
    }
    if (modelName.empty())
      modelName = "Directory Browse";
  } else if (modelName.empty()) {
    // Without a model name the port must match one that autodetection reports, letter for letter.
    for (const DetectedCamera& camera : DetectCameras())
      if (camera.port == port)
        modelName = camera.model;
    if (modelName.empty()) {
      error = MakeCameraError(GP_ERROR_MODEL_NOT_FOUND);
      return nullptr;
    }
  }

  // The context goes into Handles at once, so it is released on an early return and otherwise
  // lives as long as the camera that uses it.
  auto handles = std::make_unique<Handles>();
  handles->context.reset(gp_context_new());
  AbilitiesPtr abilitiesList;
  PortsPtr ports;
  {
    CameraAbilitiesList* list = nullptr;
    if (gp_abilities_list_new(&list) >= GP_OK)
      abilitiesList.reset(list);
    GPPortInfoList* portList = nullptr;
    if (gp_port_info_list_new(&portList) >= GP_OK)
      ports.reset(portList);
  }
  if (!handles->context || !abilitiesList || !ports) {
    error = MakeCameraError(GP_ERROR_NO_MEMORY);
    return nullptr;
  }
  {
    LibraryOwnAllocations libraryOwn;
    // Each assignment is also the test: an error_code is true when it holds an error, and the
    // second load is not tried after a failed first one.
    if ((error = Check(gp_abilities_list_load(abilitiesList.get(), handles->context.get()))) ||
        (error = Check(gp_port_info_list_load(ports.get()))))
      return nullptr;
  }

  const int modelIndex = gp_abilities_list_lookup_model(abilitiesList.get(), modelName.c_str());
  // Index 0 is a valid entry; only negative results mean that the model is unknown.
  if (modelIndex < GP_OK) {
    error = MakeCameraError(GP_ERROR_MODEL_NOT_FOUND);
    return nullptr;
  }
  CameraAbilities abilities;
  if ((error = Check(gp_abilities_list_get_abilities(abilitiesList.get(), modelIndex, &abilities))))
    return nullptr;
  const int portIndex = gp_port_info_list_lookup_path(ports.get(), portPath.c_str());
  if (portIndex < GP_OK) {
    error = MakeCameraError(GP_ERROR_UNKNOWN_PORT);
    return nullptr;
  }
  GPPortInfo portInfo;
  if ((error = Check(gp_port_info_list_get_info(ports.get(), portIndex, &portInfo))))
    return nullptr;

  // Until initialisation succeeds the camera is a raw pointer outside Handles, so each failure
  // below has to unreference it by hand. It is not closed there, because it was never opened.
  Camera* camera = nullptr;
  if ((error = Check(gp_camera_new(&camera))))
    return nullptr;
  if ((error = Check(gp_camera_set_abilities(camera, abilities))) ||
      (error = Check(gp_camera_set_port_info(camera, portInfo)))) {
    gp_camera_unref(camera);
    return nullptr;
  }
  if ((error = Check(gp_camera_init(camera, handles->context.get())))) {
    gp_camera_unref(camera);
    return nullptr;
  }
  // From here on Handles closes and releases the camera.
  handles->camera = camera;
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<CameraDevice> device(new CameraDevice(std::move(handles)));
  // These hold what was resolved, so after "auto" Port() gives the real port.
  device->model_ = modelName;
  device->port_ = portPath;
  return device;
}

std::error_code CameraDevice::ListFiles(std::vector<CameraFileEntry>& files, int& unsafeNames) {
  // Both results start afresh, as ListFolder only adds to them while it goes down the tree.
  files.clear();
  unsafeNames = 0;
  return ListFolder("/", 0, files, unsafeNames);
}

// Lists a folder's own files first and then recurses into its subfolders, so a parent's files come
// before its children's. An error ends the whole walk and leaves in files what was gathered so
// far.
std::error_code CameraDevice::ListFolder(const std::string& folder, int depth,
                                         std::vector<CameraFileEntry>& files, int& unsafeNames) {
  GPContext* context = handles_->context.get();
  ListPtr names = NewList();
  if (!names)
    return MakeCameraError(GP_ERROR_NO_MEMORY);
  if (auto error = Check(
          gp_camera_folder_list_files(handles_->camera, folder.c_str(), names.get(), context)))
    return error;
  std::vector<std::string> fileNames;
  for (auto& entry : Entries(names.get())) fileNames.push_back(std::move(entry.first));
  std::sort(fileNames.begin(), fileNames.end());
  for (const std::string& name : fileNames) {
    // Names that cannot stand as one path component are counted and never described, so they reach
    // neither the listing nor a path built from it.
    if (!IsSafeCameraName(name)) {
      ++unsafeNames;
      continue;
    }
    CameraFileEntry entry;
    if (auto error = Describe(folder, name, entry)) {
      if (IsCameraFileMissing(error))
        continue;  // gone since the listing
      // Any other error ends the listing: going on would pass off an incomplete list as the whole
      // camera.
      return error;
    }
    files.push_back(std::move(entry));
  }

  // The same list is used again for the folders; the file names were copied out before.
  gp_list_reset(names.get());
  if (auto error = Check(
          gp_camera_folder_list_folders(handles_->camera, folder.c_str(), names.get(), context)))
    return error;
  for (const auto& [name, value] : Entries(names.get())) {
    // The root has depth 0, so folders down to depth 31 are listed. One that lies deeper is
    // skipped and adds to the same count as an unsafe name.
    if (!IsSafeCameraName(name) || depth + 1 >= kMaxFolderDepth) {
      ++unsafeNames;
      continue;
    }
    if (auto error = ListFolder(ChildFolder(folder, name), depth + 1, files, unsafeNames))
      return error;
  }
  return {};
}

// Fills now only after the camera has answered, so on an error the caller's entry is unchanged.
std::error_code CameraDevice::Describe(const std::string& folder, const std::string& name,
                                       CameraFileEntry& now) {
  CameraFileInfo info{};
  if (auto error = Check(gp_camera_file_get_info(handles_->camera, folder.c_str(), name.c_str(),
                                                 &info, handles_->context.get())))
    return error;
  now.folder = folder;
  now.name = name;
  // The fields mask says which facts the camera supplied. A size or time it left out becomes 0, so
  // a size of 0 can also mean unknown.
  now.size = (info.file.fields & GP_FILE_INFO_SIZE) ? info.file.size : 0;
  now.modified = (info.file.fields & GP_FILE_INFO_MTIME) ? info.file.mtime : 0;
  return {};
}

// The caller's fd stays open, but the duplicate shares its file offset, so the offset moves on
// with the bytes written. After a failed transfer, what was already written is left for the caller
// to deal with.
std::error_code CameraDevice::Download(const CameraFileEntry& file, int fd) {
  // The library takes its own descriptor and closes it when the file object goes.
  const int own = ::dup(fd);
  if (own < 0)
    return std::error_code(errno, std::generic_category());
  CameraFile* raw = nullptr;
  // Without a file object nobody has taken over the duplicate, so it is closed here.
  if (gp_file_new_from_fd(&raw, own) < GP_OK) {
    ::close(own);
    return MakeCameraError(GP_ERROR_NO_MEMORY);
  }
  FilePtr target(raw);
  return Check(gp_camera_file_get(handles_->camera, file.folder.c_str(), file.name.c_str(),
                                  GP_FILE_TYPE_NORMAL, target.get(), handles_->context.get()));
}

// Asks for the preview type into a file object held in memory; bytes is changed only on success.
std::error_code CameraDevice::Preview(const CameraFileEntry& file,
                                      std::vector<std::uint8_t>& bytes) {
  // A camera's preview is small (a thumbnail); one larger than this is no preview.
  constexpr unsigned long kMaxPreviewBytes = 8ul << 20;
  CameraFile* raw = nullptr;
  if (gp_file_new(&raw) < GP_OK)
    return MakeCameraError(GP_ERROR_NO_MEMORY);
  FilePtr preview(raw);
  if (auto error =
          Check(gp_camera_file_get(handles_->camera, file.folder.c_str(), file.name.c_str(),
                                   GP_FILE_TYPE_PREVIEW, preview.get(), handles_->context.get())))
    return error;
  const char* data = nullptr;
  unsigned long size = 0;
  if (auto error = Check(gp_file_get_data_and_size(preview.get(), &data, &size)))
    return error;
  // An empty answer counts as an error, so a caller that gets success has at least one byte to
  // decode.
  if (!data || size == 0 || size > kMaxPreviewBytes)
    return MakeCameraError(GP_ERROR_CORRUPTED_DATA);
  // The data belongs to the file object and goes with it at the end of this method, hence the
  // copy.
  bytes.assign(reinterpret_cast<const std::uint8_t*>(data),
               reinterpret_cast<const std::uint8_t*>(data) + size);
  return {};
}

// Listings handed out earlier still hold the deleted entry; they are plain copies.
std::error_code CameraDevice::Delete(const CameraFileEntry& file) {
  return Check(gp_camera_file_delete(handles_->camera, file.folder.c_str(), file.name.c_str(),
                                     handles_->context.get()));
}

std::error_code CameraDevice::Refresh() {
  // Closing the connection drops the library's cache; the next call opens it again.
  gp_camera_exit(handles_->camera, handles_->context.get());
  // The camera object keeps its driver and port, so nothing is looked up again. When this fails
  // the device has no open connection, and the error is the caller's sign of it.
  return Check(gp_camera_init(handles_->camera, handles_->context.get()));
}

}  // namespace lumidrop
