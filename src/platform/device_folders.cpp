/*
 * Finds the cameras and phones that gvfs has mounted, and their storages, without letting a device
 * that hangs hold up the caller. List has one thread read the gvfs root, then one thread per
 * device read its storages, and waits for them all against a single deadline. Jobs that miss it
 * stay in jobs_, so the next call waits on the same thread instead of starting another. No lock
 * guards jobs_, so calls to List must not overlap. The naming functions work on the mount folder's
 * name alone.
 */
#include "platform/device_folders.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/folder_listing.h"

namespace lumidrop {
namespace {

std::vector<std::string> ListSubfoldersOf(const std::string& folder) {
  std::vector<std::string> names;
  FolderListing listing(folder);
  for (FolderListing::Entry entry; listing.Next(entry);) {
    if (entry.isFolder)
      names.push_back(entry.name);
  }
  return names;
}

// Other gvfs mounts are passed over: "smb-share:server=nas" is no device.
bool IsDeviceFolder(const std::string& name) {
  return name.rfind("mtp:host=", 0) == 0 || name.rfind("gphoto2:host=", 0) == 0;
}

std::string DecodeEscapes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must be there and be hexadecimal, or the percent sign is kept as it is and
    // std::stoi never sees the text. "a%20b" becomes "a b", while "50%2" stays unchanged.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Eight or more letters and digits with at least one digit: "0123ABCD" passes, "PowerShot" does
// not.
bool LooksLikeSerial(const std::string& word) {
  if (word.size() < 8)
    return false;
  bool digit = false;
  for (char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)))
      return false;
    digit = digit || std::isdigit(static_cast<unsigned char>(c));
  }
  return digit;
}

bool IsCompanyWord(const std::string& word) {
  static const char* const kForms[] = {"Inc.", "Inc", "Corp.", "Corporation", "Co.",  "Ltd.",
                                       "Co.,", "Ltd", "GmbH",  "AG",          "S.A.", "LLC"};
  for (const char* form : kForms)
    if (word == form)
      return true;
  return false;
}

}  // namespace

// "mtp:host=Canon_Inc._Canon_Digital_Camera_0123ABCD" loses the part up to the equals sign, then
// the serial, then "Canon Inc.", and gives "Canon Digital Camera".
std::string DeviceDisplayName(const std::string& deviceFolderName) {
  std::string id = deviceFolderName;
  if (const size_t equals = id.find('='); equals != std::string::npos)
    id = id.substr(equals + 1);
  id = DecodeEscapes(id);
  std::vector<std::string> words;
  std::string word;
  // The added underscore ends the last word, which would otherwise not be stored.
  for (char c : id + "_") {
    if (c == '_' || c == ' ') {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // A lone word stays even when it looks like a serial, as it is all the name there is.
  if (words.size() > 1 && LooksLikeSerial(words.back()))
    words.pop_back();
  // "Canon Inc. Canon Digital Camera": the product's name follows the company's.
  for (size_t i = words.size(); i-- > 1;) {
    // The search runs from the end and tests only words that have another after them, so a name
    // ending in "Inc." is not emptied.
    if (IsCompanyWord(words[i - 1]) && i < words.size()) {
      words.erase(words.begin(), words.begin() + static_cast<long>(i));
      break;
    }
  }
  std::string name;
  for (const std::string& w : words) name += (name.empty() ? "" : " ") + w;
  return name.empty() ? deviceFolderName : name;
}

bool DeviceFolderIsUsbDevice(const std::string& deviceFolderName, const std::string& serial,
                             const std::string& product) {
  std::string id = deviceFolderName;
  if (const size_t equals = id.find('='); equals != std::string::npos)
    id = id.substr(equals + 1);
  id = DecodeEscapes(id);
  // gvfs names a device by udev's vendor_model_serial, blanks as underscores.
  const auto underscored = [](std::string text) {
    for (char& c : text)
      if (c == ' ')
        c = '_';
    return text;
  };
  // A serial of four or more characters decides alone, and the product is not tried when it
  // differs. A shorter one could match the end of an id by chance.
  if (serial.size() >= 4)
    return id.size() >= serial.size() &&
           id.compare(id.size() - serial.size(), serial.size(), underscored(serial)) == 0;
  return !product.empty() && id.find(underscored(product)) != std::string::npos;
}

// One listing running on a thread of its own; it outlives the caller when it blocks.
struct DeviceFolders::Job {
  // Guards finished and result, which the job's thread sets together.
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  DeviceListing result;
};

// The list function runs on the job threads, several at once and perhaps after this object is
// gone, so whatever it captures must bear that.
DeviceFolders::DeviceFolders(std::string gvfsRoot, std::chrono::milliseconds bound,
                             ListSubfolders list)
    : root_(std::move(gvfsRoot)), bound_(bound), list_(list ? std::move(list) : ListSubfoldersOf) {}

DeviceFolders::~DeviceFolders() = default;

std::string DeviceFolders::SessionGvfsFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime)
    return std::string(runtime) + "/gvfs";
  return "/run/user/" + std::to_string(::getuid()) + "/gvfs";
}

std::shared_ptr<DeviceFolders::Job> DeviceFolders::Start(const std::string& key,
                                                         std::function<void(Job&)> work) {
  auto& job = jobs_[key];
  if (job)
    return job;  // on its way (never a second thread for one folder), or a late answer
  job = std::make_shared<Job>();
  std::thread([job, work = std::move(work)] {
    // The work fills a scratch job with no lock held. If it blocked while holding the mutex, a
    // waiting caller could not get the lock back at its deadline.
    Job scratch;
    work(scratch);
    {
      std::lock_guard<std::mutex> lock(job->mutex);
      job->result = std::move(scratch.result);
      job->finished = true;
    }
    // The thread's own reference keeps the job alive here, even when List has already dropped it.
    job->done.notify_all();
  }).detach();
  return job;
}

DeviceListing DeviceFolders::List() {
  DeviceListing listing;
  // One deadline covers the whole call: with a bound of 2000 ms and a root that takes 500, the
  // devices share the remaining 1500.
  const auto deadline = std::chrono::steady_clock::now() + bound_;
  const auto waitFor = [&deadline](Job& job) {
    std::unique_lock<std::mutex> lock(job.mutex);
    // The predicate is tested even when the deadline has passed, so a job already finished still
    // counts.
    return job.done.wait_until(lock, deadline, [&job] { return job.finished; });
  };

  // Copies for the threads to capture, since a blocked one may outlive this object.
  const ListSubfolders list = list_;
  const std::string root = root_;
  auto rootJob = Start(root, [list, root](Job& job) {
    for (const std::string& name : list(root))
      if (IsDeviceFolder(name))
        job.result.unansweredDevices.push_back(root + "/" + name);
  });
  if (!waitFor(*rootJob))
    return listing;
  listing.rootAnswered = true;
  std::vector<std::string> devices;
  {
    std::lock_guard<std::mutex> lock(rootJob->mutex);
    // The root's job only borrows this field to carry every device path it found.
    devices = rootJob->result.unansweredDevices;
    jobs_.erase(root);  // listed afresh at every poll
  }

  listing.deviceFolders = devices;
  std::vector<std::pair<std::string, std::shared_ptr<Job>>> deviceJobs;
  // All devices are started before any is waited for, so a slow one does not delay the others'
  // start.
  for (const std::string& device : devices) {
    deviceJobs.emplace_back(
        device, Start(device, [list, device](Job& job) {
          const std::vector<std::string> storages = list(device);
          const std::string deviceName = DeviceDisplayName(device.substr(device.rfind('/') + 1));
          for (const std::string& storage : storages) {
            DeviceStorage found;
            found.path = device + "/" + storage;
            found.deviceFolder = device;
            found.displayName =
                storages.size() > 1 ? deviceName + " (" + storage + ")" : deviceName;
            struct statvfs info;
            if (::statvfs(found.path.c_str(), &info) == 0)
              found.totalBytes = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
            struct stat st;
            found.hasDcim = ::stat((found.path + "/DCIM").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            job.result.storages.push_back(std::move(found));
          }
        }));
  }
  for (auto& [device, job] : deviceJobs) {
    if (!waitFor(*job)) {
      listing.unansweredDevices.push_back(device);
      continue;
    }
    std::lock_guard<std::mutex> lock(job->mutex);
    for (const DeviceStorage& storage : job->result.storages) listing.storages.push_back(storage);
  }
  // A finished device is listed afresh next time; one still blocking keeps its thread.
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    const std::shared_ptr<Job> job = it->second;
    bool finished;
    {
      std::lock_guard<std::mutex> lock(job->mutex);
      finished = job->finished;
    }
    // A device that finishes between its wait and this sweep was reported unanswered and is read
    // again next time. One that finishes later gives the next call that late answer.
    it = finished ? jobs_.erase(it) : std::next(it);
  }
  // Sorted by path, so the result does not depend on the order in which folders were listed.
  std::sort(listing.storages.begin(), listing.storages.end(),
            [](const DeviceStorage& a, const DeviceStorage& b) { return a.path < b.path; });
  return listing;
}

}  // namespace lumidrop
